#pragma once

#include <boost/noncopyable.hpp>

#include "XException.h"

// Marks one kind of image lock as in place for its own lifetime: making it while
// another is in place fails an assertion, and the mark goes with it, also when
// the lock's construction fails afterwards.
class XPSLockInPlaceFlag : private boost::noncopyable
{
public:
	explicit XPSLockInPlaceFlag(bool& lockIsInPlace) : _lockIsInPlace(lockIsInPlace)
	{
		XASSERT(!_lockIsInPlace);
		_lockIsInPlace = true;
	}
	~XPSLockInPlaceFlag() { _lockIsInPlace = false; }

private:
	bool& _lockIsInPlace;
};
