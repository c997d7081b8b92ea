#pragma once

#include "XExponentialParameterMap.h"
#include "XSelfDescriber.h"

// The noise filter's two parameters, in units of the float sample scale (full
// scale 1.0): the luminance noise level (key 0, the dialog gives 0 to 0.2) and
// the chrominance noise level (key 1, 0 to 1.0). The dialog's sliders map onto
// them exponentially with base 3.
//
// Values read from a data holder (the settings file, a script) are used as
// they come, except that a negative or non-finite level counts as 0: the
// shrinkers have no meaning for it.
class XQuillonParamRegistry : public XSelfDescriber
{
public:
	static float const kDefaultLuminanceNoise;
	static float const kDefaultChrominanceNoise;

	XQuillonParamRegistry();
	// Floats under keys 0 and 1; the holder's typed getters fail otherwise.
	explicit XQuillonParamRegistry(XDataHolder const& holder);
	XQuillonParamRegistry(XQuillonParamRegistry const& other) = default;

	float GetLuminance() const { return _luminance; }
	void SetLuminance(float value) { _luminance = value; }
	float GetChrominance() const { return _chrominance; }
	void SetChrominance(float value) { _chrominance = value; }

	// Normalised slider positions (0 to 1 over the dialog's ranges), and back.
	float GetLuminanceConvertedForDialog() const;
	void SetLuminanceConvertedForDialog(float s);
	float GetChrominanceConvertedForDialog() const;
	void SetChrominanceConvertedForDialog(float s);

	boost::shared_ptr<XDataHolder> GetDataHolder() const override;
	boost::shared_ptr<XSelfDescriber> GetClone() const override;
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override;

	// A level as the shrinkers take it: negative and non-finite values give 0.
	static float GetUsableNoiseLevel(float value);

private:
	float _luminance;
	float _chrominance;
};

// The slider maps of the two levels: base 3 from 0 to the given maximum.
class QuillonExpMap : public XExponentialParameterMap
{
public:
	explicit QuillonExpMap(float maximum) : XExponentialParameterMap(3.0f, 0.0f, maximum) {}
};
