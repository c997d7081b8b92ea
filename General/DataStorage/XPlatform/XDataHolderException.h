#pragma once

#include "XException.h"
#include "XStringMap.h"

// An error of the settings store: 1 a missing key, 2 a value of another type,
// 3 an unsupported value type. Always raised with its file and line.
class XDataHolderException : public XExceptionWithFileAndLine
{
public:
	explicit XDataHolderException(unsigned int code);

	std::string GetErrorStringSelf() const override;
	boost::shared_ptr<XException> GetClone() const override;
	unsigned int GetCode() const { return _code; }

	static std::string GetErrorStringFromMap(unsigned int code);
	static void MyStringMapInitialiser(XStringMap& map);

private:
	unsigned int _code;
};
