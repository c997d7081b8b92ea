/*
 * Substitutes the product's name and version for their tokens in a text. Both values come from the
 * single process-wide XProductInfo that the host layer manufactures on first use.
 */
#include "XProductInfo.h"

#include <boost/regex.hpp>

namespace
{
	// Every occurrence, case-sensitive, no word boundaries; unmatched text is kept.
	void ReplaceAll(std::string& text, boost::regex const& token, std::string const& replacement)
	{
		text = boost::regex_replace(text, token, replacement, boost::format_all);
	}
}

XProductInfo::~XProductInfo() = default;

void XProductInfo::DoSubstitutionsOnString(std::string& text) const
{
	// The patterns are compiled once, on the first call, and reused afterwards.
	static boost::regex const nameToken("(PRODUCT_NAME)", boost::regex::perl);
	static boost::regex const versionToken("(PRODUCT_VERSION)", boost::regex::perl);
	ReplaceAll(text, nameToken, GetProductName());
	ReplaceAll(text, versionToken, GetProductVersion());
}

std::string XProductInfo::GetSubstitutionForString(std::string const& text) const
{
	std::string result(text);
	DoSubstitutionsOnString(result);
	return result;
}

XProductInfo const& XProductInfo::GetProductInfo()
{
	// If ManufactureProductInfo throws, the static stays uninitialised and the next call tries
	// again.
	static boost::shared_ptr<XProductInfo> const info = ManufactureProductInfo();
	return *info;
}

std::string GetSubstitutedString(std::string const& text)
{
	return XProductInfo::GetProductInfo().GetSubstitutionForString(text);
}
