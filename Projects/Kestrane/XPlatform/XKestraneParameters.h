#pragma once

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "XDataHolder.h"
#include "XExponentialParameterMap.h"
#include "XParametersThatCanProvideOTFInformation.h"

// The parameters of the focus-correction filter, which the lens-blur filter
// shares: the focus amount (the base's), the edge threshold of the deblur
// blend, the grain amount ("Gaussian variance", stored as the user's
// normalised value divided by 9), a pixel size recorded for replays and the
// automatic-focus mode.
//
// Store layout (settings file lines and scripting keys 'keS0'..'keS4' or
// 'doV0'..'doV4'):
//   0 float  focus adjustment
//   1 float  threshold
//   2 float  Gaussian variance (the stored, divided value)
//   3 float  pixel size in metres wherever it currently comes from, 0 for none
//   4 sint32 auto-focus state: 0 off, 1 from the preview area, 2 centre-weighted
//
// In automation (a replay without the dialog) the pixel size comes from EXIF,
// else from the recorded key 3, and the f-number from EXIF only; the user's
// camera choice is not consulted. In a dialog run both come from EXIF and the
// user's camera, as in the base.
//
// Values read from a holder (a settings file, a script) are made safe: a
// non-finite value takes its default, the focus amount is kept within
// 0.1..40, a negative threshold or grain becomes 0, any non-zero auto-focus
// state other than 1 reads as 2, and a recorded pixel size outside the
// plausible range of camera pixels counts as none.
class XKestraneParameters : public XParametersThatCanProvideOTFInformation
{
public:
	XKestraneParameters();
	// Throws the holder's error for a missing key or a value of another type.
	explicit XKestraneParameters(XDataHolder const& holder);
	XKestraneParameters(XKestraneParameters const& other);
	~XKestraneParameters() override;

	float GetThresholdVariable() const { return _threshold; }
	void SetThresholdVariable(float threshold) { _threshold = threshold; }
	float GetGaussianVariance() const { return _gaussianVariance; }
	int GetAutoFocusCheckBoxState() const { return _autoFocusState; }
	void SetAutoFocusCheckBoxState(int state) { _autoFocusState = state; }
	bool GetIsAutoFocusSet() const { return _autoFocusState != 0; }
	void SetIsAutomation(bool automation) const { _automation = automation; }
	bool GetIsAutomation() const { return _automation; }
	// The threshold as a slider position in 0..1, and back.
	float GetThresholdMappedToDisplayRange() const;
	void SetThresholdWithValueInMappedDisplayRange(float sliderPosition);

	// The lens-blur filter's grain: the stored value times 9, times 9 x 10 as
	// shown to the user; set from the normalised value.
	float GetGaussianVarianceNormalised() const;
	float GetGaussianVarianceForUser() const;
	void SetGaussianVariance(float normalised);

	boost::shared_ptr<XKestraneParameters> GetKestraneParametersClone() const;
	boost::shared_ptr<XSelfDescriber> GetClone() const override;
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override;
	boost::shared_ptr<XDataHolder> GetDataHolder() const override;

	bool ICanProvideStoksethParameters() const override;
	bool IsPixelSizeExist() const override;
	float GetPixelSize() const override;
	boost::shared_ptr<XOTFParameters> GetStoksethOTFParametersAtLevel(int level) const override;

	enum Key { kFocusKey = 0, kThresholdKey = 1, kGaussianVarianceKey = 2, kPixelSizeKey = 3, kAutoFocusKey = 4 };

	static float const defaultThresholdValue;
	static float const defaultGaussianVariance;
	static float const defaultPixelSizeForAutomation;
	static std::int32_t const defaultAutoFocusState;
	static float const kAmountToNormaliseGaussianVarianceBy;
	static XExponentialParameterMap const thresholdExpMap;

private:
	// True when the automated run takes its pixel size from the recorded value.
	bool UsesRecordedPixelSize() const;

	float _threshold;
	float _gaussianVariance;
	std::int32_t _autoFocusState;
	mutable bool _automation;
	float _pixelSizeForAutomation;
};
