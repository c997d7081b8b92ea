#pragma once

#include "XDeblurFilter.h"
#include "XKestraneParameters.h"
#include "XPSAlgorithmThatUsesAnOTF.h"
#include "XRasterBuffer.h"

// The focus-correction filter's algorithm. The luminance of the tile box is
// deconvolved at the working level by the deblur filter (damped
// Richardson-Lucy against the defocus OTF), blended back towards the input
// luminance where edges are weak (the threshold), and written at the output
// level with the input's colour, every working sample filling a 2^(L - W)
// block.
//
// The deconvolved luminance of the last tile box is cached: a request for a box
// inside it, at the same level and with the same OTF, reruns only the blend, so
// moving the threshold alone is cheap.
class XKestraneAlgorithm : public XPSAlgorithmThatUsesAnOTF
{
public:
	XKestraneAlgorithm();
	~XKestraneAlgorithm() override;

	boost::shared_ptr<XSelfDescriber> ManufactureParameters(XPersistantDataReaderWriter const& storage) const override;
	// An automated run with automatic focus set replaces the focus amount by
	// the estimate of the image, when one can be made; otherwise the recorded
	// amount stays. The host is handed a note saying which, and why.
	void SetIsAutomation(XSelfDescriber const& parameters, bool automated) override;
	void SpecificProcessInToDstSelf(XPSPixelMap& map, int outputLevel, int workingLevel,
									XMathRectInt<2, int> const& tileBox,
									XSelfDescriber const& parameters) const override;
	boost::shared_ptr<XFilterThatUsesAnOTF>
	GenerateFilterFromOTF(XFFT::XFrequencyHermitian<2> const& otf) const override;

	bool IsCachedDataValidFor(XOTFParameters const& otf, XMathRectInt<2, int> const& tileBox, int level) const;
	void UpDateCacheDataFor(XKestraneParameters const& parameters, XMathRectInt<2, int> const& tileBox,
							int level) const;
	void FilterIntoDstWithCachedData(XKestraneParameters const& parameters, XPSPixelMap& map, int level) const;
	XDeblurFilter& GetDeblurFilter() const;
	void SetCachedLevel(int level) const { _cachedLevel = level; }
	int GetCachedLevel() const { return _cachedLevel; }
	// The automatic estimate of the last automated run, -1 when none was made.
	float GetAutomaticFocusEstimate() const { return _automaticFocusEstimate; }
	// The deconvolutions made so far (one per cache fill).
	unsigned int GetDeconvolutionCount() const { return _deconvolutions; }

	// The note for the user on an automated run's automatic focus: the amount
	// read (estimate, clamped), or, for an estimate that is NaN, why there was
	// none and the amount kept.
	static std::string GetAutomaticFocusNote(XKestraneParameters const& parameters, float estimate);

	// An accepted estimate is clamped to these.
	static float const kLeastEstimate;
	static float const kGreatestEstimate;

	static void ChangeLuminanceComponent(XRasterSpace<2, float> const& luminance, XPSPixelMap map);

private:
	mutable XRasterBuffer<2, float> _cachedLuminance;
	mutable int _cachedLevel;
	float _automaticFocusEstimate;
	mutable unsigned int _deconvolutions;
};
