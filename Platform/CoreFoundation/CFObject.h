#pragma once

#include <atomic>

#include "CoreFoundation.h"

// The common base of every object behind a Core Foundation reference: a
// thread-safe reference count, starting at one for the creator.
struct CFObject
{
	CFObject() : retainCount(1) {}
	CFObject(CFObject const&) = delete;
	CFObject& operator=(CFObject const&) = delete;
	virtual ~CFObject() = default;

	mutable std::atomic<long> retainCount;
};
