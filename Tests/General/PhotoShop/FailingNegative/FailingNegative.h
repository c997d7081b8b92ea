#pragma once

// The example filter with one more parameter, for end-to-end tests of the host
// layer: it can be told to fail in each of the ways a filter can.
#include <cstdint>

#include "NegativeFilter.h"

class FailingNegativeParameters : public NegativeParameters
{
public:
	enum Failure {
		kNoFailure = 0,
		kFailedAssertion = 1,
		kPlainError = 2,
		kStandardException = 3,
		kErrorWithFileAndLine = 4,
		kEmptyPointer = 5,
		kHostCancel = 6,
		kOutOfMemory = 7,
		kThreadNotStarted = 8
	};

	std::int32_t failure = kNoFailure;

	boost::shared_ptr<XDataHolder> GetDataHolder() const override;
	boost::shared_ptr<XSelfDescriber> GetClone() const override;
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override;
};

class FailingNegativeAlgorithm : public NegativeAlgorithm
{
public:
	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	void ProcessInToDstSelf(XPSPixelMap& map, int level, XSelfDescriber const& parameters, bool quick) const override;
};

class FailingNegativePlugin : public NegativePlugin
{
public:
	boost::shared_ptr<XPSAlgorithm> ManufactureAlgorithm() override;
	// The tests' presenter answers the dialog.
	boost::shared_ptr<XPSPluginDialog> ManufacturePluginDialog() override;
};
