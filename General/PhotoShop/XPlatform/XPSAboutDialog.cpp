#include "XPSAboutDialog.h"

#include "XDialogPresenter.h"
#include "XPSPlugin.h"

XPSAboutDialog::XPSAboutDialog(std::string const& aboutText, std::string const& productName)
	: _aboutText(aboutText), _productName(productName)
{
}

bool XPSAboutDialog::DoUI()
{
	XDialogPresenter::GetPresenter().ShowAbout(GetTitle(), _aboutText);
	return true;
}

std::string XPSAboutDialog::GetTitle() const
{
	XPSPlugin const& plugin = XPSPlugin::GetPlugin();
	return _productName + " - version " + plugin.GetVersionString() + plugin.GetVersionSuffix();
}
