#pragma once

// A small filter built on the host layer's plug-in and algorithm bases, for
// end-to-end tests: it blends each pixel towards its negative by an amount,
// tile by tile, and can be told to fail in each of the ways a filter can.
#include <cstdint>

#include "XPSAlgorithm.h"
#include "XPSPlugin.h"
#include "XSelfDescriber.h"

class XNegativeParameters : public XSelfDescriber
{
public:
	enum XFailure {
		kNoFailure = 0,
		kFailedAssertion = 1,
		kPlainError = 2,
		kStandardException = 3,
		kErrorWithFileAndLine = 4,
		kEmptyPointer = 5,
		kHostCancel = 6
	};

	float amount = 1.0f;
	std::int32_t failure = kNoFailure;

	boost::shared_ptr<XDataHolder> GetDataHolder() const override;
	boost::shared_ptr<XSelfDescriber> GetClone() const override;
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override;
};

class XNegativeAlgorithm : public XPSAlgorithm
{
public:
	static int const kTileSide = 256;

	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool quick) const override;
	XTilingHelper<2> GetTilingHelper(XMathRectInt<2, int> const& area, XSelfDescriber const& parameters) const override;
};

class XNegativePlugin : public XPSPlugin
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
