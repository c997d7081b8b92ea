/*
 * Wraps a cloned exception so it can be stored now and raised later: SetException clones one in,
 * RethrowIfHasException throws a copy of the holder, and the holder's own XException answers
 * forward to the payload. Copying a holder clones the payload, so two holders never share one
 * exception object.
 */
#include "XExceptionHolder.h"

XExceptionHolder::XExceptionHolder() = default;

XExceptionHolder::XExceptionHolder(XExceptionHolder const& other) : XException(other)
{
	if (other._exception)
		_exception = other._exception->GetClone();
}

XExceptionHolder& XExceptionHolder::operator=(XExceptionHolder const& other)
{
	if (this != &other && other._exception)
		_exception = other._exception->GetClone();
	return *this;
}

std::string XExceptionHolder::GetErrorString() const
{
	return _exception ? _exception->GetErrorString() : std::string();
}

bool XExceptionHolder::IsABugIfItReachesTopLevelHandler() const
{
	// An empty holder never counts as a bug.
	return _exception && _exception->IsABugIfItReachesTopLevelHandler();
}

boost::shared_ptr<XException> XExceptionHolder::GetClone() const
{
	// This goes through the copy constructor, so the clone gets its own clone of the payload.
	return GetSharedClone(*this);
}

void XExceptionHolder::SetException(XException const& exception)
{
	_exception = exception.GetClone();
}

bool XExceptionHolder::HasException() const
{
	return static_cast<bool>(_exception);
}

XException const& XExceptionHolder::GetPayload() const
{
	XASSERT(_exception);
	return *_exception;
}

void XExceptionHolder::RethrowIfHasException() const
{
	if (_exception)
		throw XExceptionHolder(*this);
}

void XExceptionHolder::Clear()
{
	_exception.reset();
}
