#pragma once

#include "XException.h"
#include "XStringMap.h"

// An error of the host layer, with a code from the table below. Thrown
// directly, so it never counts as a bug.
class XPSException : public XExceptionWithFileAndLine
{
public:
	enum { kUserCancel = 1, kUnsupportedImageMode = 2, kMissingHostInformation = 3, kOutOfHostMemory = 4 };

	explicit XPSException(short code);

	short GetErrorCode() const { return _code; }
	std::string GetErrorStringSelf() const override;
	boost::shared_ptr<XException> GetClone() const override;

	static std::string GetErrorStringFromMap(short code);
	static void MyStringMapInitialiser(XStringMap& map);

private:
	short _code;
};

// True when the exception, or the exception a holder carries, is the user's cancel.
bool IsUserCancel(XException const& exception);

// True when the exception, or the exception a holder carries, says that memory could
// not be had: the host refused a block (code 4) or answered a request with its
// out-of-memory status. Allocates nothing.
bool IsOutOfMemory(XException const& exception);
