#pragma once

// How strong a defocus blur is at one pyramid level. The simple kind holds only
// the focus adjustment (the uniform-disc model); the diffraction kind adds the
// f-number and the pixel pitch. Immutable once made; compared to decide
// whether a cached filter can be reused.
class XOTFParameters
{
public:
	// The focus adjustment at full size; raw = 2^level × focusAdjustment.
	XOTFParameters(float focusAdjustment, int level);
	virtual ~XOTFParameters();

	virtual float GetMaximumFocusAdjustment() const;
	// The blur diameter in pixels at the level.
	virtual float GetOTFDiameter() const;
	virtual float GetRawFocusAdjustment() const;
	virtual float GetFocusAdjustmentWithWavelengthScalingIfNecessary() const;
	virtual bool RepresentsStoksethParams() const;

	bool MyOTFParametersAreTheSameAs(XOTFParameters const& other) const;

	static float const kMaximumFocusAdjustmentInSimpleCase;

private:
	float _rawFocusAdjustment;
};

// The diffraction-limited kind: f-number and pixel pitch (metres) at the level.
class XStoksethOTFParameters : public XOTFParameters
{
public:
	XStoksethOTFParameters(float focusAdjustment, float fStop, float pixelSize, int level);

	float GetMaximumFocusAdjustment() const override;
	float GetOTFDiameter() const override;
	float GetFocusAdjustmentWithWavelengthScalingIfNecessary() const override;
	bool RepresentsStoksethParams() const override;

	float GetFStop() const { return _fStop; }
	float GetPixelSize() const { return _pixelSize; }
	float GetRadiusToWavelengthScaling() const;
	// Whole half-stops of the f-number; asserts that it is not negative.
	int GetFStopPower() const;

private:
	float _fStop;
	float _pixelSize;
};
