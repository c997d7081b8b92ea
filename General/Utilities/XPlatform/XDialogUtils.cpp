#include "XDialogUtils.h"

#include <iostream>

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

XDialogUtils::XErrorMessageHandler XDialogUtils::SetErrorMessageHandler(XErrorMessageHandler handler)
{
	XErrorMessageHandler previous = GetHandler();
	GetHandler() = handler != nullptr ? handler : &WriteToStandardError;
	return previous;
}
