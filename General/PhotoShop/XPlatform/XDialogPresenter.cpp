#include "XDialogPresenter.h"

namespace
{
	class XAcceptingPresenter : public XDialogPresenter
	{
	public:
		bool RunPluginDialog(XPSPluginDialog&) override { return true; }
	};

	XDialogPresenter*& GetInstalled()
	{
		static XDialogPresenter* installed = nullptr;
		return installed;
	}
}

XDialogPresenter::~XDialogPresenter() = default;

void XDialogPresenter::ShowInformationMessageBox(std::string const& message, std::string const& title)
{
	std::cerr << title << "\n\n" << message << std::endl;
}

bool XDialogPresenter::ShowWarningYesNoBox(std::string const& message, std::string const& title)
{
	std::cerr << title << "\n\n" << message << "\n(No)" << std::endl;
	return false;
}

XDialogPresenter& XDialogPresenter::GetPresenter()
{
	static XAcceptingPresenter terminal;
	XDialogPresenter* installed = GetInstalled();
	return installed != nullptr ? *installed : terminal;
}

XDialogPresenter* XDialogPresenter::SetPresenter(XDialogPresenter* presenter)
{
	XDialogPresenter* previous = GetInstalled();
	GetInstalled() = presenter;
	return previous;
}
