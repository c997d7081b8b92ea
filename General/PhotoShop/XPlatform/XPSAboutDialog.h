#pragma once

#include <string>

#include "XDialog.h"

// The plug-in's about box: window "About" of the description "General", with
// the about text in control 3 and the title line (the product name,
// " - version ", the version and the beta suffix) in control 6. 'WEBL' and
// 'USEG' open the maker's site and the product's user guide through the host
// and leave the box open; 'OK  ' closes it. At most one exists at a time.
class XPSAboutDialog : public XDialog
{
public:
	XPSAboutDialog(std::string aboutText, std::string productName);
	~XPSAboutDialog() override;

	bool DoUISelf() override;
	OSStatus DialogEventHandler(EventHandlerCallRef callRef, EventRef event) override;
	virtual void FinishInitialisation(OpaqueWindowPtr* window);

	std::string const& GetTitle() const;
	// The product's user guide on the maker's site.
	std::string GetUserGuideAddress() const;

	static XPSAboutDialog* aboutDialogPtr;

private:
	std::string _aboutText;
	std::string _titleLine;
	std::string _productName;
};
