#pragma once

#include "XException.h"
#include "XStringMap.h"

// An error made from a failed platform status code. Never counts as a bug: the
// user is told what went wrong and the code.
class MOSStatusException : public XException
{
public:
	explicit MOSStatusException(long status);

	std::string GetErrorString() const override;
	boost::shared_ptr<XException> GetClone() const override;
	long GetStatus() const { return _status; }

	// Throws when the status is not 0.
	static void ThrowIfOSStatusError(long status);
	static std::string GetErrorStringFromMap(long status);
	static void MyStringMapInitialiser(XStringMap& map);

private:
	static XStringMap const& GetStringMap();

	long _status;
};
