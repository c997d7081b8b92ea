/*
 * Implements the negative test filter. Its parameters hold an amount and a failure code, kept in
 * data-holder slots 0 and 1. For each tile, the algorithm first raises any requested failure, then
 * copies the input image over the map and blends each sample towards its negative. Tiles are fixed
 * squares of kTileSide. The plug-in class supplies the product details and builds the algorithm
 * and a plain dialog, and ManufacturePlugin returns this plug-in.
 */
#include "NegativeFilter.h"

#include <stdexcept>

#include "XException.h"
#include "XPSException.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"
#include "XPSPluginDialog.h"

boost::shared_ptr<XDataHolder> XNegativeParameters::GetDataHolder() const
{
	boost::shared_ptr<XDataHolder> holder = ManufacturerDefaultDataHolder();
	// The slot numbers here must match those read back in ManufactureFromHolderSelf.
	holder->SetFloat(0, amount);
	holder->SetSInt32(1, failure);
	return holder;
}

boost::shared_ptr<XSelfDescriber> XNegativeParameters::GetClone() const
{
	return GetSharedClone(*this);
}

boost::shared_ptr<XSelfDescriber> XNegativeParameters::ManufactureFromHolderSelf(XDataHolder const& holder) const
{
	boost::shared_ptr<XNegativeParameters> made(new XNegativeParameters);
	made->amount = holder.GetFloat(0);
	made->failure = holder.GetSInt32(1);
	return made;
}

boost::shared_ptr<XSelfDescriber>
XNegativeAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	// A default-constructed prototype reads the stored parameters back.
	return XNegativeParameters().ManufactureFromReader(&storage);
}

namespace
{
	void Fail(std::int32_t failure)
	{
		// Each code raises a different kind of failure; kNoFailure and unknown codes reach the
		// default case and do nothing.
		switch (failure)
		{
			case XNegativeParameters::kFailedAssertion:
				// Reached only when failure is 1, so this assertion always fails.
				XASSERT(failure == 0);
				break;
			case XNegativeParameters::kPlainError:
				throw XExceptionWithString("the test asked for a failure");
			case XNegativeParameters::kStandardException:
				throw std::runtime_error("a standard failure");
			case XNegativeParameters::kErrorWithFileAndLine:
				XTHROW_WITH_FILE_AND_LINE(XExceptionWithString("the test asked for a bug"));
			case XNegativeParameters::kEmptyPointer:
			{
				boost::shared_ptr<int> empty;
				(void)*empty;
				break;
			}
			case XNegativeParameters::kHostCancel:
				// kHostCancel is reported as the user cancelling rather than as an error.
				throw XPSException(XPSException::kUserCancel);
			default:
				break;
		}
	}

	template <class T>
	void Negate(XRasterSpace<3, T> const& view, float amount, float full)
	{
		// Every result lies within 0..full: adding a half and truncating rounds it.
		ApplyInPlaceRSFunc(view, [amount, full](T& v) {
			float const x = static_cast<float>(v);
			// Amount 1 gives full - x, and amount 0.5 gives full / 2 for any x. For example, in 8
			// bits x 55 at 0.5 gives 127.5 + 0.5, truncated to 128.
			v = static_cast<T>(x + amount * (full - 2.0f * x) + 0.5f);
		});
	}
}

void XNegativeAlgorithm::ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool) const
{
	XNegativeParameters const& p = dynamic_cast<XNegativeParameters const&>(parameters);
	// The failure is raised before the bounds are checked, so even an empty tile fails.
	Fail(p.failure);
	if (map.GetBounds().IsEmpty())
		return;
	XPSInputImageLock input(map.GetBounds(), level);
	// The map is filled from the input at this level, so amount 0 leaves a plain copy.
	CopyPixelMap(input.GetImagePixelMap(), map);
	// Amounts outside 0..1 are clamped, so 2.0 acts as a full negative.
	float const amount = XClamp(p.amount, 0.0f, 1.0f);
	if (amount == 0.0f)
		return;
	if (map.Is8Bit())
		Negate(map.GetRasterSpace8(), amount, 255.0f);
	else
		Negate(map.GetRasterSpace16(), amount, 32768.0f);
}

XTilingHelper<2> XNegativeAlgorithm::GetTilingHelper(XMathRectInt<2, int> const&, XSelfDescriber const&) const
{
	// The tile size ignores both the area and the parameters.
	return XTilingHelper<2>(MakeVector<int>(kTileSide, kTileSide));
}

std::uint32_t XNegativePlugin::GetPluginPSKey(int key) const
{
	// The key appends '0' + key to 'neG', so key 2 gives 'neG2'.
	return WP_FOURCC('n', 'e', 'G', '0' + key);
}

std::string XNegativePlugin::GetProductName() const
{
	return "Negative V2";
}

std::string XNegativePlugin::GetVersionString() const
{
	return "2.1.0.009";
}

int XNegativePlugin::GetMajorVersion() const
{
	return 2;
}

bool XNegativePlugin::PluginIsBeta() const
{
	return false;
}

boost::shared_ptr<XPSAlgorithm> XNegativePlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new XNegativeAlgorithm);
}

boost::shared_ptr<XPSPluginDialog> XNegativePlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new XPSPluginDialog);
}

boost::shared_ptr<XPSPlugin> XPSPlugin::ManufacturePlugin()
{
	return boost::shared_ptr<XPSPlugin>(new XNegativePlugin);
}
