#pragma once

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "XOTF.h"
#include "XPixelSizeAndFStop.h"
#include "XWdnBuffer.h"

// Measures how blurred one luminance tile is: the defocus width W, on the scale
// of the OTF models, that best explains it. The tile is scaled to photon counts
// of the camera's pixel size, and W is the maximum-likelihood blur of its
// spectrum: a sharp image whose power falls as a / |f|^2.2 (the amplitude a
// fitted for every trial width), seen through the defocus of width w (the OTF the
// filters use, normalised as they normalise it) plus white noise of the tile's
// own noise level. For a trial width the negative log-likelihood is
//   sum over frequencies of  log(a |H_w|^2 / |f|^2.2 + N) + |G|^2 / (a |H_w|^2 / |f|^2.2 + N).
// Where the defocus's transfer function reaches 0 inside the band (the
// diffraction model beyond about 0.9 wavelengths at 5 micrometres and f/2.8)
// its zeros show in the tile's spectrum and make the likelihood sharper.
//
// G is the spectrum of the tile's periodic component (the tile less the smooth
// image that carries the jumps between its opposite edges), so that the edges
// of the tile add no unblurred cross to the spectrum. Frequencies of less than
// 2 cycles per tile are left out. The noise N is the tile's own: the median
// absolute diagonal difference of 2 x 2 cells (a robust deviation that edges
// hardly move), at least the quantisation of the tile's colour depth.
//
// The likelihood has local minima; W is found by a scan of 31 widths over
// [0.0001, greatest] and Brent's method between the neighbours of the best
// one; the greatest width is 1.5 in the disc model (pixels), 2 in the
// diffraction model (wavelengths).
// When the greatest width scores best there is no reading (NaN): the blur is
// beyond the range, or the tile's spectrum falls faster than the prior for
// reasons of its own (most unblurred photographs read so in the disc model,
// whose whole range is smaller than their own blur).
//
// A tile with too little detail to tell the blur (featureless sky, whose
// spectrum is mostly its noise): where the fitted sharp image's power at 0.25
// to 0.5 cycles per pixel is less than 10 times the noise's, there is no
// reading (NaN). Nor when the fit leaves the tile's coarse structure
// unexplained (below 1/16 cycle per pixel, more than 4 times the power the
// fitted model gives it): a blur far beyond the range, whose transfer
// function has several zeros in the band, can otherwise fit a smaller width.
//
// Limits: the prior is that of photographs and of textures with edges at every
// scale. Slight blurs read low (a dead-leaves texture blurred by a disc of 0.8
// pixels reads 0.2): the steep prior takes part of their fall-off for content,
// so that a sharp photograph reads sharp rather than blurred. A tile of edges
// at few scales (large uniform squares) has a steeper spectrum still and reads
// high. What is measured is the whole blur of the tile, the photograph's own
// included.
//
// The camera data chooses the model: the diffraction model when its f-number is
// above 0, the disc model otherwise. The measurement draws no random numbers: it
// gives the same W on any thread.
//
// A tile whose largest value is 0, or a uniform one, cannot be measured: GetW
// answers NaN.
class XWParameter
{
public:
	// The tile's power spectrum at the frequencies the likelihood uses.
	struct TileSpectrum
	{
		std::vector<double> power; // |G|^2 of the periodic component, DFT scale
		std::vector<double> prior; // 1 / |f|^2.2, f in cycles per cell
		std::vector<unsigned long> cells; // where each frequency's value is in a packed half spectrum
		double noise; // N: the white noise's power per frequency, DFT scale
		int width, height; // the tile's
	};

	explicit XWParameter(XWdnBuffer const& tile);
	virtual ~XWParameter();

	// Runs the measurement's transforms of a tile of this size once on the
	// calling thread, which makes the platform's plans for them there. FFTW ends
	// the process when its planner cannot allocate, and only planning while no
	// other thread allocates is sure to find the room the planner was granted:
	// measurements on several threads are prepared before the threads start.
	// Throws when out of memory, as a measurement does.
	static void PrepareTransforms(int width, int height);

	void SetPixelSizeAndFStop(boost::shared_ptr<XPixelSizeAndFStop> const& camera) { _camera = camera; }
	// Once per object: the tile is rescaled in place.
	float GetW();

	// False (and nothing changed) when the tile's largest value is not above 0.
	bool ScaleImage();
	float CountW(XWdnBuffer const& tile) const;
	// The negative log-likelihood of the spectrum under the defocus of w, its
	// amplitude fitted.
	double CountMagicNumber(TileSpectrum const& spectrum, float w) const;
	TileSpectrum GetTileSpectrum(XWdnBuffer const& tile) const;
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> GetOTF(float w, unsigned width, unsigned height) const;
	static XWdnBuffer DoDeconvolution(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf);
	static XWdnBuffer DoBlur(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf);
	// The median absolute diagonal difference (a - b - c + d) / 2 of the 2 x 2
	// cells of the block, divided by 0.6745: the deviation of white noise.
	static double GetNoiseDeviation(XWdnBuffer const& x);
	// The negative log-likelihood of the power under the model a h + noise,
	// minimised over the amplitude a > 0 (h = |H|^2 x prior per frequency).
	// The fitted amplitude is stored through amplitude when it is not null.
	static double GetProfiledLikelihood(std::vector<double> const& power, std::vector<double> const& h, double noise,
										double* amplitude = nullptr);
	// |H_w|^2 x prior at the spectrum's frequencies, H_w the normalised OTF.
	std::vector<double> GetBlurredPrior(TileSpectrum const& spectrum, float w) const;
	// The model at one width: the blurred prior and its fitted amplitude.
	struct ModelFit
	{
		std::vector<double> h; // GetBlurredPrior at the width
		double amplitude;
	};
	ModelFit FitModel(TileSpectrum const& spectrum, float w) const;
	// The sharp image's fitted power over the noise's, the median over
	// frequencies from 0.25 to 0.5 cycles per cell.
	static double GetDetailToNoise(TileSpectrum const& spectrum, ModelFit const& fit);
	// The tile's power over the fitted model's, the mean over frequencies below
	// 1/16 cycle per cell (1 when the model explains them).
	static double GetCoarseMisfit(TileSpectrum const& spectrum, ModelFit const& fit);

	// Brent's minimisation of f on [lower, upper] from the middle, relative
	// tolerance 0.01, at most 100 iterations; the result clamped to 2 at most.
	static float Minimise(std::function<double(float)> const& f, double lower = 0.0001, double upper = 1.5);
	// f on 31 evenly spaced widths of [0.0001, greatest], then Minimise between
	// the neighbours of the smallest; NaN when f is the same (or NaN) on all 31,
	// or smallest at the greatest width.
	static float ScanAndMinimise(std::function<double(float)> const& f, double greatest = 1.5);
	// The top of the searched range for the camera data's model.
	double GetGreatestWidth() const;

	XWdnBuffer const& GetTileBlock() const { return _tile; }

private:
	boost::shared_ptr<XPixelSizeAndFStop> _camera;
	XWdnBuffer _tile;
	// One step of the tile's colour depth, in the tile's current units.
	double _quantisationStep;
};
