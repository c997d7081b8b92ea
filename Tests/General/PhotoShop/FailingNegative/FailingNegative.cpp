/*
 * Extends the negative filter with an integer failure code that is raised just before processing.
 * The code travels with the amount through the data holder: GetDataHolder adds it in slot 1, and
 * ManufactureFromHolderSelf reads slot 0 as the amount and slot 1 as the code.
 * ManufactureParameters reads stored parameters through a default-constructed prototype. The
 * plug-in factory returns FailingNegativePlugin, whose algorithm is FailingNegativeAlgorithm and
 * whose dialog is answered by the installed presenter.
 */
#include "FailingNegative.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "XDialogPresenter.h"
#include "XException.h"
#include "XPSException.h"

boost::shared_ptr<XDataHolder> FailingNegativeParameters::GetDataHolder() const
{
	boost::shared_ptr<XDataHolder> holder = NegativeParameters::GetDataHolder();
	// Slot 1 must match the index ManufactureFromHolderSelf reads back; slot 0 holds the amount.
	holder->SetSInt32(1, failure);
	return holder;
}

boost::shared_ptr<XSelfDescriber> FailingNegativeParameters::GetClone() const
{
	return GetSharedClone(*this);
}

boost::shared_ptr<XSelfDescriber> FailingNegativeParameters::ManufactureFromHolderSelf(XDataHolder const& holder) const
{
	boost::shared_ptr<FailingNegativeParameters> made(new FailingNegativeParameters);
	made->amount = holder.GetFloat(0);
	made->failure = holder.GetSInt32(1);
	return made;
}

boost::shared_ptr<XSelfDescriber>
FailingNegativeAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	return FailingNegativeParameters().ManufactureFromReader(&storage);
}

namespace
{
	void Fail(std::int32_t failure)
	{
		switch (failure)
		{
			case FailingNegativeParameters::kFailedAssertion:
				// failure is 1 in this case, so the asserted condition is always false.
				XASSERT(failure == 0);
				break;
			case FailingNegativeParameters::kPlainError:
				throw XExceptionWithString("the test asked for a failure");
			case FailingNegativeParameters::kStandardException:
				throw std::runtime_error("a standard failure");
			case FailingNegativeParameters::kErrorWithFileAndLine:
				XTHROW_WITH_FILE_AND_LINE(XExceptionWithString("the test asked for a bug"));
			case FailingNegativeParameters::kEmptyPointer:
			{
				boost::shared_ptr<int> empty;
				(void)*empty;
				break;
			}
			case FailingNegativeParameters::kHostCancel:
				throw XPSException(XPSException::kUserCancel);
			case FailingNegativeParameters::kOutOfMemory:
				throw std::bad_alloc();
			case FailingNegativeParameters::kThreadNotStarted:
				throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
			// kNoFailure and unknown codes return, and the negative then runs normally.
			default:
				break;
		}
	}
}

void FailingNegativeAlgorithm::ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters,
												  bool quick) const
{
	// Fail runs before any pixel is touched, so a throwing failure leaves the map unprocessed; the
	// reference dynamic_cast throws std::bad_cast for any other parameter type.
	Fail(dynamic_cast<FailingNegativeParameters const&>(parameters).failure);
	NegativeAlgorithm::ProcessInToDstSelf(map, level, parameters, quick);
}

boost::shared_ptr<XPSAlgorithm> FailingNegativePlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new FailingNegativeAlgorithm);
}

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new FailingNegativePlugin);
}

boost::shared_ptr<XPSPluginDialog> FailingNegativePlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new XPresentedPluginDialog);
}
