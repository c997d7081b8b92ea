#pragma once

// The example filter, "Negative V2": a small filter on the host layer's plug-in
// and algorithm bases that blends each pixel towards its negative by an
// amount, tile by tile. Its classes may be extended (the tests derive a
// fixture that can fail on purpose); the bundle's plug-in factory lives apart,
// in NegativeFilterMain.cpp.
#include <cstdint>

#include "XPSAlgorithm.h"
#include "XPSPlugin.h"
#include "XSelfDescriber.h"

class NegativeParameters : public XSelfDescriber
{
public:
	// 0 leaves the image alone, 1 turns it into its negative; values outside
	// are clamped when the image is processed.
	float amount = 1.0f;

	boost::shared_ptr<XDataHolder> GetDataHolder() const override;
	boost::shared_ptr<XSelfDescriber> GetClone() const override;
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override;
};

class NegativeAlgorithm : public XPSAlgorithm
{
public:
	static int const kTileSide = 256;

	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool quick) const override;
	XTilingHelper<2> GetTilingHelper(XMathRectInt<2, int> const& area, XSelfDescriber const& parameters) const override;
};

class NegativePlugin : public XPSPlugin
{
public:
	std::uint32_t GetPluginPSKey(int key) const override;
	std::string GetProductName() const override;
	std::string GetVersionString() const override;
	int GetMajorVersion() const override;
	bool PluginIsBeta() const override;
	boost::shared_ptr<XPSAlgorithm> ManufactureAlgorithm() override;
	boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() override;
};
