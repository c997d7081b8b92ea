#pragma once

#include <functional>

#include <boost/shared_ptr.hpp>

#include "XOTF.h"
#include "XPixelSizeAndFStop.h"
#include "XWdnBuffer.h"

// Measures how blurred one luminance tile is: the defocus width W, on the scale
// of the OTF models, that best explains it. The tile is scaled to photon counts
// of the camera's pixel size; for a trial width w it is deconvolved with the
// defocus of w (Richardson-Lucy), and W is the w whose deconvolution has the
// sparsest gradients over the inner pixels (Brent's method on [0.0001, 1.5]).
// Sparsity is the ratio of the gradients' L1 norm to their L2 norm, which does
// not depend on the contrast: a trial narrower than the blur leaves every edge
// spread over several pixels, a wider one rings beside it and amplifies the
// tile's noise, and both raise the ratio.
//
// Limits: the ratio needs clean edges. Where a tile's detail is mostly noise or
// fine texture, every deconvolution makes its gradients denser and W falls to
// the bottom of the interval. Where the defocus's transfer function reaches 0
// inside the band (the diffraction model beyond about 0.9 wavelengths at 5
// micrometres and f/2.8), deconvolution no longer sharpens and W reads low.
//
// (Comparing a re-blurred deconvolution of one noisy half of the tile with
// another, independently noisy half cannot find the blur: any trial narrower
// than the blur reproduces the half equally well, so that minimum only tells
// where the signal sinks below the added noise, and it moves with the noise
// level, that is with the pixel size, far more than with the blur.)
//
// The camera data chooses the model: the diffraction model when its f-number is
// above 0, the disc model otherwise. The measurement draws no random numbers: it
// gives the same W on any thread.
//
// A tile whose largest value is 0 cannot be measured: GetW answers NaN.
class XWParameter
{
public:
	explicit XWParameter(XWdnBuffer const& tile);
	virtual ~XWParameter();

	void SetPixelSizeAndFStop(boost::shared_ptr<XPixelSizeAndFStop> const& camera) { _camera = camera; }
	// Once per object: the tile is rescaled in place.
	float GetW();

	// False (and nothing changed) when the tile's largest value is not above 0.
	bool ScaleImage();
	float CountW(XWdnBuffer const& tile) const;
	// The gradient sparsity of the tile deconvolved with the defocus of w.
	double CountMagicNumber(XWdnBuffer const& tile, float w) const;
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> GetOTF(float w, unsigned width, unsigned height) const;
	static XWdnBuffer DoDeconvolution(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf);
	static XWdnBuffer DoBlur(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf);
	// L1 / L2 of the forward differences (x and y) of the cells at least border
	// cells inside the block; 0 for a flat area.
	static double GetGradientSparsity(XWdnBuffer const& x, XSize const& border);

	// Brent's minimisation of f on [0.0001, 1.5] from 0.75005, relative
	// tolerance 0.01, at most 100 iterations; the result clamped to 2 at most.
	static float Minimise(std::function<double(float)> const& f);

	XWdnBuffer const& GetTileBlock() const { return _tile; }

private:
	boost::shared_ptr<XPixelSizeAndFStop> _camera;
	XWdnBuffer _tile;
	XSize _maskBorder;
};
