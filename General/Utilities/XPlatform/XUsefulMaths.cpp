#include "XUsefulMaths.h"

#include <boost/regex.hpp>

#include "XException.h"

bool IsPowerOf2(int x)
{
	XASSERT(x >= 0);
	return IsPowerOf2(static_cast<unsigned int>(x));
}

std::string GetStripWhiteSpace(std::string const& text)
{
	// The optional group keeps a single non-blank character, which a pattern
	// demanding distinct first and last characters would drop.
	static boost::regex const pattern("^\\s*(\\S(?:.*\\S)?)\\s*$", boost::regex::perl);
	boost::smatch match;
	if (boost::regex_match(text, match, pattern))
		return match[1];
	return std::string();
}
