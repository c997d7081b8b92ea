#pragma once

#include <cstdint>
#include <functional>

#include <boost/shared_ptr.hpp>

#include "XOTF.h"
#include "XPixelSizeAndFStop.h"
#include "XWdnBuffer.h"

// Measures how blurred one luminance tile is: the defocus width W, on the scale
// of the OTF models, that best explains it. The tile is scaled to photon counts
// of the camera's pixel size and split into two halves with independent Poisson-like
// noise; for a trial width w, half A is deconvolved and re-blurred with the
// defocus of w and compared with half B by a Poisson divergence over the inner
// pixels. W minimises it (Brent's method on [0.0001, 1.5]).
//
// The camera data chooses the model: the diffraction model when its f-number is
// above 0, the disc model otherwise. The two noise halves are drawn from the
// seed and the seed + 1, so a measurement is repeatable on any thread.
//
// A tile whose largest value is 0 cannot be measured: GetW answers NaN.
class XWParameter
{
public:
	XWParameter(XWdnBuffer const& tile, std::uint32_t seed);
	virtual ~XWParameter();

	void SetPixelSizeAndFStop(boost::shared_ptr<XPixelSizeAndFStop> const& camera) { _camera = camera; }
	// Once per object: the tile is rescaled in place.
	float GetW();

	// False (and nothing changed) when the tile's largest value is not above 0.
	bool ScaleImage();
	void SplitImage(XWdnBuffer& a, XWdnBuffer& b) const;
	float CountW(XWdnBuffer const& a, XWdnBuffer const& b) const;
	double CountMagicNumber(XWdnBuffer const& a, XWdnBuffer const& b, float w) const;
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> GetOTF(float w, unsigned width, unsigned height) const;
	static XWdnBuffer DoDeconvolution(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf);
	static XWdnBuffer DoBlur(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf);

	// Brent's minimisation of f on [0.0001, 1.5] from 0.75005, relative
	// tolerance 0.01, at most 100 iterations; the result clamped to 2 at most.
	static float Minimise(std::function<double(float)> const& f);

	XWdnBuffer const& GetTileBlock() const { return _tile; }

private:
	boost::shared_ptr<XPixelSizeAndFStop> _camera;
	XWdnBuffer _tile;
	XSize _maskBorder;
	std::uint32_t _seed;
};
