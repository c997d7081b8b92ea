#pragma once

#include "XException.h"

// Carries an exception across a boundary it cannot be thrown through (out of a
// modal event loop, off a worker thread) and raises it again on the far side.
class XExceptionHolder : public XException
{
public:
	XExceptionHolder();
	// Clones the other holder's exception; an empty holder copies as empty.
	XExceptionHolder(XExceptionHolder const& other);
	// Takes a clone of the other holder's exception; assigning an empty holder
	// leaves this one unchanged.
	XExceptionHolder& operator=(XExceptionHolder const& other);

	std::string GetErrorString() const override;
	bool IsABugIfItReachesTopLevelHandler() const override;
	boost::shared_ptr<XException> GetClone() const override;

	// Keeps a clone of the exception, replacing what was held.
	void SetException(XException const& exception);
	bool HasException() const;
	// Lets go of the held exception.
	void Clear();
	// The held exception; fails an assertion when nothing is held.
	XException const& GetPayload() const;
	// Throws a copy of this holder (not of the held exception) when it holds one.
	void RethrowIfHasException() const;

private:
	boost::shared_ptr<XException> _exception;
};
