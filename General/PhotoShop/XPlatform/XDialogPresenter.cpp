/*
 * Keeps the installed presenter in a function-local static. When none is installed, it falls back
 * to a presenter that accepts the dialog without showing anything.
 */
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

XDialogPresenter& XDialogPresenter::GetPresenter()
{
	static XAcceptingPresenter terminal;
	XDialogPresenter* installed = GetInstalled();
	// Null, the starting state, yields the accepting presenter.
	return installed != nullptr ? *installed : terminal;
}

XDialogPresenter* XDialogPresenter::SetPresenter(XDialogPresenter* presenter)
{
	XDialogPresenter* previous = GetInstalled();
	GetInstalled() = presenter;
	return previous;
}
