#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

// The running product's name and version, and their substitution for the
// tokens "PRODUCT_NAME" and "PRODUCT_VERSION" in user texts, so that one
// library serves every product.
class XProductInfo
{
public:
	virtual ~XProductInfo();
	virtual std::string GetProductName() const = 0;
	virtual std::string GetProductVersion() const = 0;

	// Replaces every "PRODUCT_NAME", then every "PRODUCT_VERSION", in place.
	void DoSubstitutionsOnString(std::string& text) const;
	std::string GetSubstitutionForString(std::string const& text) const;

	// The process-wide identity, made on first use. A failed first attempt is
	// tried again at the next call.
	static XProductInfo const& GetProductInfo();
	// Defined by the host layer of each bundle.
	static boost::shared_ptr<XProductInfo> ManufactureProductInfo();
};

std::string GetSubstitutedString(std::string const& text);
