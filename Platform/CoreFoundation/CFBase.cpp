/*
 * Reference counting for every Core Foundation object: retain and release adjust the object's
 * atomic count, and the release that drops it from one to zero deletes the object. Null is ignored
 * and counts as zero.
 */
#include "CFObject.h"

CFAllocatorRef const kCFAllocatorDefault = nullptr;

namespace
{
	CFObject const* AsObject(CFTypeRef object)
	{
		return static_cast<CFObject const*>(object);
	}
}

CFTypeRef CFRetain(CFTypeRef object)
{
	if (object != nullptr)
		AsObject(object)->retainCount.fetch_add(1, std::memory_order_relaxed);
	return object;
}

void CFRelease(CFTypeRef object)
{
	if (object == nullptr)
		return;
	CFObject const* counted = AsObject(object);
	if (counted->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
		delete counted;
}

CFIndex CFGetRetainCount(CFTypeRef object)
{
	return object == nullptr ? 0 : AsObject(object)->retainCount.load(std::memory_order_relaxed);
}
