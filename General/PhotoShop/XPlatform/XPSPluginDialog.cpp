#include "XPSPluginDialog.h"

#include "XDialogPresenter.h"
#include "XException.h"

XPSPluginDialog::~XPSPluginDialog() = default;

bool XPSPluginDialog::DoUI(boost::shared_ptr<XPSAlgorithm> algorithm, boost::shared_ptr<XSelfDescriber> parameters)
{
	XASSERT(algorithm && parameters);
	_algorithm = algorithm;
	_parameters = parameters->GetClone();
	return RunModal();
}

boost::shared_ptr<XSelfDescriber>& XPSPluginDialog::GetParameters()
{
	return _parameters;
}

boost::shared_ptr<XPSAlgorithm> const& XPSPluginDialog::GetAlgorithm() const
{
	return _algorithm;
}

bool XPSPluginDialog::RunModal()
{
	return XDialogPresenter::GetPresenter().RunPluginDialog(*this);
}
