#include "XDialogUtils.h"

#include <iostream>

#include "XDialogPresenter.h"

namespace
{
	void WriteToStandardError(std::string const& first, std::string const& second)
	{
		if (!second.empty())
			std::cerr << second << ": ";
		std::cerr << first << std::endl;
	}

	XDialogUtils::XErrorMessageHandler& GetHandler()
	{
		static XDialogUtils::XErrorMessageHandler handler = &WriteToStandardError;
		return handler;
	}
}

void XDialogUtils::ShowErrorMessageBox(std::string const& first, std::string const& second)
{
	GetHandler()(first, second);
}

void XDialogUtils::ShowInformationMessageBox(std::string const& message, std::string const& title)
{
	XDialogPresenter::GetPresenter().ShowInformationMessageBox(message, title);
}

bool XDialogUtils::ShowWarningYesNoBox(std::string const& message, std::string const& title)
{
	return XDialogPresenter::GetPresenter().ShowWarningYesNoBox(message, title);
}

XDialogUtils::XErrorMessageHandler XDialogUtils::SetErrorMessageHandler(XErrorMessageHandler handler)
{
	XErrorMessageHandler previous = GetHandler();
	GetHandler() = handler != nullptr ? handler : &WriteToStandardError;
	return previous;
}
