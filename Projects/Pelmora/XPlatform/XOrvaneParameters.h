// The parameters of the shadow-recovery filter: the width sigma and the
// strength amount of the homomorphic filter, and two more values (shadow and
// auto contrast) that are stored and scripted but change nothing. Store keys
// 0 to 2 are floats (sigma, amount, shadow), key 3 a boolean (auto contrast).
//
// Values read from the settings file or a script are brought into the
// dialog's ranges: sigma to 0..100, amount to 0..1; a value that is not a
// finite number takes the default. The accessors take values as given.
#pragma once

#include <boost/shared_ptr.hpp>

#include "XSelfDescriber.h"

class XOrvaneParameters : public XSelfDescriber
{
public:
	static float const kDDefaultSigma;
	static float const kDDefaultAmount;
	static float const kDDefaultShadow;
	static bool const kDDefaultAutoContrast;
	static float const kMaximumSigma;

	XOrvaneParameters();
	// Throws the holder's exception for a missing key or one of another type.
	explicit XOrvaneParameters(XDataHolder const& holder);
	XOrvaneParameters(XOrvaneParameters const& other) = default;
	~XOrvaneParameters() override;

	boost::shared_ptr<XDataHolder> GetDataHolder() const override;
	boost::shared_ptr<XSelfDescriber> GetClone() const override;
	boost::shared_ptr<XSelfDescriber> ManufactureFromHolderSelf(XDataHolder const& holder) const override;
	virtual boost::shared_ptr<XOrvaneParameters> GetCloneThis() const;
	// A copy whose sigma is scaled to the pyramid level: sigma * 2^level.
	virtual boost::shared_ptr<XOrvaneParameters> GetParamsAtLevel(int level) const;

	float GetSigma() const { return _sigma; }
	void SetSigma(float sigma) { _sigma = sigma; }
	float GetAmount() const { return _amount; }
	void SetAmount(float amount) { _amount = amount; }

	// The sigma slider holds 10 * sigma and the amount slider 1000 * amount,
	// each the nearest position; the sigma box shows sigma and the amount box
	// 100 * amount, truncated (52.99998 shows as 53, 53.5 as 53).
	int GetSigmaForDialog() const;
	void SetSigmaFromDialog(int position);
	int GetAmountPositionForSlider() const;
	int GetSigmaForBox() const;
	int GetAmountForDialog() const;

	static boost::shared_ptr<XDataHolder> GenerateDefaultDataHolder();

private:
	float _sigma;
	float _amount;
	float _shadow;
	bool _autoContrast;
};
