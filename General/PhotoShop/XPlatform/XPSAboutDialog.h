#pragma once

#include <string>

#include "XDialog.h"

// The plug-in's about box: its title is the product name, " - version ", the
// version and the beta suffix.
class XPSAboutDialog : public XDialog
{
public:
	XPSAboutDialog(std::string const& aboutText, std::string const& productName);
	bool DoUI() override;
	std::string GetTitle() const;

private:
	std::string _aboutText;
	std::string _productName;
};
