#pragma once

#include "XException.h"
#include "XStringMap.h"

// An error reading a settings file: 1 a line that cannot be read back.
class XFileIOException : public XExceptionWithFileAndLine
{
public:
	explicit XFileIOException(unsigned int code);

	std::string GetErrorStringSelf() const override;
	boost::shared_ptr<XException> GetClone() const override;
	unsigned int GetCode() const { return _code; }

	static std::string GetErrorStringFromMap(short code);
	static void MyStringMapInitialiser(XStringMap& map);

private:
	unsigned int _code;
};
