/*
 * Implements the negative filter: its parameters, its processing and its plug-in identity. The
 * amount is written to data-holder key 0 by GetDataHolder and read back from the same key when
 * parameters are rebuilt. ProcessInToDstSelf copies the locked input into the destination map,
 * then blends each sample toward its negative by the clamped amount. Processing works on 256-pixel
 * square tiles, and the plug-in returns a new algorithm or dialog on each call.
 */
#include "NegativeFilter.h"

#include "NegativeDialog.h"
#include "ProductVersion.h"
#include "XPSInputImageLock.h"
#include "XPSPixelMapFunctions.h"

boost::shared_ptr<XDataHolder> NegativeParameters::GetDataHolder() const
{
	boost::shared_ptr<XDataHolder> holder = ManufacturerDefaultDataHolder();
	// Key 0 must match the key ManufactureFromHolderSelf reads.
	holder->SetFloat(0, amount);
	return holder;
}

boost::shared_ptr<XSelfDescriber> NegativeParameters::GetClone() const
{
	return GetSharedClone(*this);
}

boost::shared_ptr<XSelfDescriber> NegativeParameters::ManufactureFromHolderSelf(XDataHolder const& holder) const
{
	boost::shared_ptr<NegativeParameters> made(new NegativeParameters);
	made->amount = holder.GetFloat(0);
	return made;
}

boost::shared_ptr<XSelfDescriber>
NegativeAlgorithm::ManufactureParameters(XPersistantDataReaderWriter const& storage) const
{
	// A default instance serves only as the prototype to read from.
	return NegativeParameters().ManufactureFromReader(&storage);
}

namespace
{
	template <class T>
	void Negate(XRasterSpace<3, T> const& view, float amount, float full)
	{
		// Every result lies within 0..full: adding a half and truncating rounds it.
		ApplyInPlaceRSFunc(view, [amount, full](T& v) {
			float const x = static_cast<float>(v);
			// The result is x + amount·(full − 2x): 0 keeps x and 1 gives full − x. For example,
			// 8-bit x = 55 at amount 0.5 gives 55 + 72.5 + 0.5 = 128.
			v = static_cast<T>(x + amount * (full - 2.0f * x) + 0.5f);
		});
	}
}

void NegativeAlgorithm::ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool) const
{
	NegativeParameters const& p = dynamic_cast<NegativeParameters const&>(parameters);
	// An empty map returns before any input lock is taken.
	if (map.GetBounds().IsEmpty())
		return;
	XPSInputImageLock input(map.GetBounds(), level);
	// The result starts as a copy of the input, so an amount of 0 simply returns the input.
	CopyPixelMap(input.GetImagePixelMap(), map);
	float const amount = XClamp(p.amount, 0.0f, 1.0f);
	if (amount == 0.0f)
		return;
	if (map.Is8Bit())
		Negate(map.GetRasterSpace8(), amount, 255.0f);
	else
		Negate(map.GetRasterSpace16(), amount, 32768.0f);
}

XTilingHelper<2> NegativeAlgorithm::GetTilingHelper(XMathRectInt<2, int> const&, XSelfDescriber const&) const
{
	// The tile size depends on neither the area nor the parameters.
	return XTilingHelper<2>(MakeVector<int>(kTileSide, kTileSide));
}

std::uint32_t NegativePlugin::GetPluginPSKey(int key) const
{
	// Adds key to the character '0', so keys 0 through 9 give the digit characters '0' through
	// '9'.
	return WP_FOURCC('n', 'e', 'G', '0' + key);
}

std::string NegativePlugin::GetProductName() const
{
	return "Negative V2";
}

std::string NegativePlugin::GetVersionString() const
{
	return WENDALE_PRODUCT_VERSION;
}

int NegativePlugin::GetMajorVersion() const
{
	return 2;
}

bool NegativePlugin::PluginIsBeta() const
{
	return false;
}

boost::shared_ptr<XPSAlgorithm> NegativePlugin::ManufactureAlgorithm()
{
	return boost::shared_ptr<XPSAlgorithm>(new NegativeAlgorithm);
}

boost::shared_ptr<XPSPluginDialog> NegativePlugin::ManufacturePluginDialog()
{
	return boost::shared_ptr<XPSPluginDialog>(new NegativeDialog);
}
