#include "XWParameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MFourierTransform.h"
#include "XBlurFilter.h"
#include "XDeblurFilter.h"
#include "XException.h"
#include "XMathFuncWrapper.h"
#include "XOTFNormalisation.h"
#include "XRasterRingCopies.h"

namespace
{
	double const kMicrometresPerMetre = 1000000.0;
	float const kBrightnessPerSquareMicrometre = 1100.0f;
	// Tiles hold luminance times 100; the host's 16-bit full scale is 32768.
	double const kTileFullScale = 100.0;
	double const kLeastWidth = 0.0001;
	// The disc model's widths are diameters in pixels. Photographs carry a blur
	// of their own, which the measurement reads with any blur added: over the
	// evaluation photographs the middle half read 1.2 to 2 pixels unblurred,
	// so the disc range ends at 1.5, and a tile that fits its end best gives no
	// reading. The diffraction model's widths are defocus in wavelengths; at 5
	// micrometres and f/2.8 the middle half read 0.5 to 0.9 unblurred, and 2
	// wavelengths (a focus amount of about 3.1) hold a focus amount of 2.2 with
	// a photograph's own blur, which 1.5 cut off.
	double const kGreatestDiscWidth = 1.5, kGreatestDefocus = 2.0;
	int const kScannedWidths = 31;
	// Frequencies below this many cycles per tile are left out.
	int const kLowestFrequency = 2;
	// The sharp image's power falls as 1 / |f|^kPriorExponent. Photographs
	// measure between about 1.6 and 2.4; a flatter prior reads a photograph
	// whose spectrum falls faster (soft textures, compressed detail, large flat
	// areas) as blurred. Measured over 36 photographs blurred by the lens-blur
	// filter, 2.2 reads sharp photographs lowest, none at the top of the range,
	// and the camera model's blurs as well as 1.8 did.
	double const kPriorExponent = 2.2;
	// A tile whose fitted detail at the top of the band is less than this many
	// times the noise (featureless sky: about 2 to 8) gives no reading; the
	// tiles of photographs and textures measure 20 and more.
	double const kLeastDetailToNoise = 10.0;
	// A blur far beyond the range (several zeros of the diffraction model's
	// transfer function inside the band) can fit a smaller width whose side
	// lobes carry the tile's fine detail, leaving its coarse structure (below
	// kCoarseFrequency cycles per cell) unexplained: there the tile's power over
	// the fitted model's, whose expectation is 1, measures 3 to 10, while the
	// tiles of photographs and of blurs inside the range measure 0.1 to 2.5.
	// Above kMostCoarseMisfit the tile gives no reading.
	double const kCoarseFrequency = 1.0 / 16.0;
	double const kMostCoarseMisfit = 4.0;
	// The median absolute value of a normal variable, in deviations.
	double const kMedianAbsoluteNormal = 0.6745;
	double const kPi = 3.14159265358979323846;

	// Values in rows of width floats seen as a raster space of that geometry.
	XRasterSpace<2, float> ViewOf(float* values, int width, int height)
	{
		return XRasterSpace<2, float>(XMathRectInt<2, int>(MakeVector(width, height)), values);
	}

	XRasterSpace<2, float> ViewOf(XWdnBuffer const& block)
	{
		return ViewOf(block.GetDataPtr(), block.GetWidth(), block.GetHeight());
	}

	// The filter run in place on a copy of the block.
	template <class Filter>
	XWdnBuffer Filtered(XWdnBuffer const& x, Filter& filter)
	{
		XWdnBuffer result(x);
		XASSERT(result.GetDataPtr() != nullptr);
		filter.DoFiltering(ViewOf(result));
		return result;
	}

	// The forward transform of the values (rows of width floats), handed to
	// read while it lives.
	void WithSpectrumOf(float* values, int width, int height,
						std::function<void(XFFT::XFrequencyHermitian<2> const&)> const& read)
	{
		XOTF::XSpatialBuffer buffer(MakeVector(width, height));
		XFFT::XSpatialReal<2> const image = buffer.GetFourierType();
		CopyRasterToSpatialReal(ViewOf(values, width, height), image);
		read(XFFT2D::GetTransformer().DoForwardTransformInPlace(image));
	}
}

XWParameter::XWParameter(XWdnBuffer const& tile) : _tile(tile), _quantisationStep(0.0)
{
	XASSERT(_tile.GetChannelType() == 2);
	XASSERT(_tile.GetType() == kWdnBufferFloat);
	XASSERT(_tile.GetNumberOfChannels() == 1);
	_quantisationStep = kTileFullScale / (_tile.GetParameters().colourDepth == 16 ? 32768.0 : 255.0);
}

XWParameter::~XWParameter() = default;

void XWParameter::PrepareTransforms(int width, int height)
{
	// The forward transform of GetTileSpectrum and the inverse of the OTF's normalisation.
	std::vector<float> zeros(std::size_t(width) * std::size_t(height), 0.0f);
	WithSpectrumOf(zeros.data(), width, height, [](XFFT::XFrequencyHermitian<2> const& spectrum) {
		XFFT2D::GetTransformer().DoInverseTransformInPlace(spectrum);
	});
}

float XWParameter::GetW()
{
	if (!ScaleImage())
		return std::nanf("");
	return CountW(_tile);
}

bool XWParameter::ScaleImage()
{
	XASSERT(_camera);
	XMathFuncWrapper const& wrapper = *GetXMathFuncWrapper();
	float const m = wrapper.Max(_tile);
	if (!(m > 0.0f))
		return false;
	double const micrometres = static_cast<double>(_camera->GetPixelSize()) * kMicrometresPerMetre;
	float const k = static_cast<float>(micrometres * micrometres) * kBrightnessPerSquareMicrometre;
	_tile = (_tile * k) / m;
	_quantisationStep *= static_cast<double>(k) / static_cast<double>(m);
	return true;
}

XWParameter::TileSpectrum XWParameter::GetTileSpectrum(XWdnBuffer const& tile) const
{
	XASSERT(tile.GetType() == kWdnBufferFloat && tile.GetNumberOfChannels() == 1);
	int const width = tile.GetWidth(), height = tile.GetHeight();
	TileSpectrum result;
	result.width = width;
	result.height = height;
	double const deviation = std::max(GetNoiseDeviation(tile), _quantisationStep / std::sqrt(12.0));
	result.noise = deviation * deviation * double(width) * double(height);

	// The smooth component's sources: the jumps between opposite edges.
	float const* const u = tile.GetDataPtr();
	std::vector<float> jumps(std::size_t(width) * std::size_t(height), 0.0f);
	for (int x = 0; x < width; ++x)
	{
		float const jump = u[(height - 1) * width + x] - u[x];
		jumps[std::size_t(x)] += jump;
		jumps[std::size_t((height - 1) * width + x)] -= jump;
	}
	for (int y = 0; y < height; ++y)
	{
		float const jump = u[y * width + width - 1] - u[y * width];
		jumps[std::size_t(y * width)] += jump;
		jumps[std::size_t(y * width + width - 1)] -= jump;
	}
	std::vector<float> values(u, u + std::size_t(width) * std::size_t(height));
	double const scaling = XFFT2D::GetTransformer().GetForwardScaling(MakeVector(width, height));
	WithSpectrumOf(values.data(), width, height, [&](XFFT::XFrequencyHermitian<2> const& image) {
		WithSpectrumOf(jumps.data(), width, height, [&](XFFT::XFrequencyHermitian<2> const& smooth) {
			// Each frequency once: the right half plane and the upper half of
			// the zero column (their conjugates carry the same power).
			for (int x = 0; x < width / 2; ++x)
				for (int y = x == 0 ? 1 : -height / 2; y < height / 2; ++y)
				{
					if (x * x + y * y < kLowestFrequency * kLowestFrequency)
						continue;
					double const fx = double(x) / width, fy = double(y) / height;
					double const laplacian = 2.0 * std::cos(2.0 * kPi * fx) + 2.0 * std::cos(2.0 * kPi * fy) - 4.0;
					std::complex<double> const periodic = std::complex<double>(image.GetCell(x, y)) -
														  std::complex<double>(smooth.GetCell(x, y)) / laplacian;
					result.power.push_back(std::norm(periodic) * scaling * scaling);
					result.prior.push_back(std::pow(fx * fx + fy * fy, -kPriorExponent / 2.0));
					result.cells.push_back(image.GetDescriptorForCell(x, y).GetRealOffset());
				}
		});
	});
	return result;
}

double XWParameter::GetNoiseDeviation(XWdnBuffer const& x)
{
	XASSERT(x.GetType() == kWdnBufferFloat && x.GetNumberOfChannels() == 1);
	int const width = x.GetWidth(), height = x.GetHeight();
	float const* const v = x.GetDataPtr();
	std::vector<double> differences;
	for (int y = 0; y + 1 < height; y += 2)
		for (int i = y * width; i + 1 < (y + 1) * width; i += 2)
			differences.push_back(
				std::fabs((double(v[i]) - double(v[i + 1]) - double(v[i + width]) + double(v[i + width + 1])) / 2.0));
	if (differences.empty())
		return 0.0;
	std::vector<double>::iterator const middle = differences.begin() + std::ptrdiff_t(differences.size() / 2);
	std::nth_element(differences.begin(), middle, differences.end());
	return *middle / kMedianAbsoluteNormal;
}

double XWParameter::GetProfiledLikelihood(std::vector<double> const& power, std::vector<double> const& h, double noise,
										  double* amplitude)
{
	XASSERT(power.size() == h.size() && noise > 0.0);
	double powerSum = 0.0, hSum = 0.0;
	for (std::size_t i = 0; i < power.size(); ++i)
	{
		powerSum += power[i];
		hSum += h[i];
	}
	if (!(hSum > 0.0))
		hSum = 1.0;
	// The likelihood's slope in log a, times a: the sum of q (1 - P / m) with
	// m = a h + N and q = a h / m. It is negative while a larger amplitude
	// explains the power better; the amplitude is found where it turns.
	auto slope = [&](double a) {
		double s = 0.0;
		for (std::size_t i = 0; i < power.size(); ++i)
		{
			double const m = a * h[i] + noise;
			s += a * h[i] / m * (1.0 - power[i] / m);
		}
		return s;
	};
	double const typical = std::log(std::max(powerSum / hSum, 1e-300));
	double low = typical - 40.0, high = typical + 10.0;
	if (slope(std::exp(low)) < 0.0)
		for (int step = 0; step < 50; ++step)
		{
			double const middle = (low + high) / 2.0;
			(slope(std::exp(middle)) < 0.0 ? low : high) = middle;
		}
	double const a = std::exp(low);
	if (amplitude != nullptr)
		*amplitude = a;
	double result = 0.0;
	for (std::size_t i = 0; i < power.size(); ++i)
	{
		double const m = a * h[i] + noise;
		result += std::log(m) + power[i] / m;
	}
	return result;
}

double XWParameter::CountMagicNumber(TileSpectrum const& spectrum, float w) const
{
	return GetProfiledLikelihood(spectrum.power, GetBlurredPrior(spectrum, w), spectrum.noise);
}

std::vector<double> XWParameter::GetBlurredPrior(TileSpectrum const& spectrum, float w) const
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> const otf =
		GetOTF(w, static_cast<unsigned>(spectrum.width), static_cast<unsigned>(spectrum.height));
	XFFT::XFrequencyHermitian<2> const transfer = otf->GetFourierType();
	NormaliseOTFWithFloor(transfer, 0.0f);
	float const* const values = transfer.GetData();
	std::vector<double> h(spectrum.cells.size());
	for (std::size_t i = 0; i < h.size(); ++i)
	{
		double const value = values[spectrum.cells[i]];
		h[i] = value * value * spectrum.prior[i];
	}
	return h;
}

XWParameter::ModelFit XWParameter::FitModel(TileSpectrum const& spectrum, float w) const
{
	ModelFit fit{GetBlurredPrior(spectrum, w), 0.0};
	GetProfiledLikelihood(spectrum.power, fit.h, spectrum.noise, &fit.amplitude);
	return fit;
}

double XWParameter::GetDetailToNoise(TileSpectrum const& spectrum, ModelFit const& fit)
{
	double const amplitude = fit.amplitude;
	std::vector<double> ratios;
	for (std::size_t i = 0; i < spectrum.prior.size(); ++i)
	{
		// The prior is |f|^-kPriorExponent: |f| in [0.25, 0.5) cycles per cell.
		double const f = std::pow(spectrum.prior[i], -1.0 / kPriorExponent);
		if (f >= 0.25 && f < 0.5)
			ratios.push_back(amplitude * spectrum.prior[i] / spectrum.noise);
	}
	if (ratios.empty())
		return 0.0;
	std::vector<double>::iterator const middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
	std::nth_element(ratios.begin(), middle, ratios.end());
	return *middle;
}

double XWParameter::GetCoarseMisfit(TileSpectrum const& spectrum, ModelFit const& fit)
{
	double sum = 0.0;
	std::size_t count = 0;
	for (std::size_t i = 0; i < fit.h.size(); ++i)
		if (std::pow(spectrum.prior[i], -1.0 / kPriorExponent) < kCoarseFrequency)
		{
			sum += spectrum.power[i] / (fit.amplitude * fit.h[i] + spectrum.noise);
			++count;
		}
	return count == 0 ? 0.0 : sum / double(count);
}

boost::shared_ptr<XOTF::XHalfSpectrumBuffer> XWParameter::GetOTF(float w, unsigned width, unsigned height) const
{
	XMathVector<2, int> const extents = MakeVector(static_cast<int>(width), static_cast<int>(height));
	if (_camera && _camera->GetFStop() > 0.0f)
		return XStoksethOTF::Manufacture(w, _camera->GetPixelSize(), _camera->GetFStop(), 1.0f)
			->ManufactureUnscaledOTF(extents);
	return XGeometricOTF::Manufacture(w, 1.0f)->ManufactureUnscaledOTF(extents);
}

XWdnBuffer XWParameter::DoDeconvolution(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf)
{
	XDeblurFilter filter(otf);
	filter.DoNotUseProgressBar();
	return Filtered(x, filter);
}

XWdnBuffer XWParameter::DoBlur(XWdnBuffer const& x, XFFT::XFrequencyHermitian<2> const& otf)
{
	XBlurFilter filter(otf);
	return Filtered(x, filter);
}

float XWParameter::CountW(XWdnBuffer const& tile) const
{
	TileSpectrum const spectrum = GetTileSpectrum(tile);
	float const w =
		ScanAndMinimise([this, &spectrum](float u) { return CountMagicNumber(spectrum, u); }, GetGreatestWidth());
	if (std::isnan(w))
		return w;
	ModelFit const fit = FitModel(spectrum, w);
	if (!(GetDetailToNoise(spectrum, fit) >= kLeastDetailToNoise) ||
		!(GetCoarseMisfit(spectrum, fit) <= kMostCoarseMisfit))
		return std::nanf("");
	return w;
}

double XWParameter::GetGreatestWidth() const
{
	return _camera && _camera->GetFStop() > 0.0f ? kGreatestDefocus : kGreatestDiscWidth;
}

float XWParameter::ScanAndMinimise(std::function<double(float)> const& f, double greatest)
{
	double const step = (greatest - kLeastWidth) / double(kScannedWidths - 1);
	int best = -1;
	double bestValue = 0.0, worstValue = -std::numeric_limits<double>::infinity();
	for (int i = 0; i < kScannedWidths; ++i)
	{
		double const value = f(static_cast<float>(kLeastWidth + step * i));
		if (best < 0 ? !std::isnan(value) : value < bestValue)
		{
			best = i;
			bestValue = value;
		}
		worstValue = std::max(worstValue, value);
	}
	// No width is better than another (a tile without detail): no reading.
	// Nor when the greatest width is the best: the blur is beyond the range,
	// or the tile's content cannot be told from blur.
	if (best < 0 || !(worstValue > bestValue) || best == kScannedWidths - 1)
		return std::nanf("");
	double const centre = kLeastWidth + step * best;
	return Minimise(f, std::max(kLeastWidth, centre - step), std::min(greatest, centre + step));
}

float XWParameter::Minimise(std::function<double(float)> const& f, double lower, double upper)
{
	double a = lower, b = upper;
	double x = (lower + upper) / 2.0, w = x, v = x;
	double const golden = 0.381966, relative = 0.01, absolute = 1e-10;
	double fx = f(static_cast<float>(x)), fw = fx, fv = fx;
	double e = 0.0, d = 0.0;
	for (int iteration = 1; iteration <= 100; ++iteration)
	{
		double const xm = (a + b) / 2.0;
		double const tol1 = relative * std::fabs(x) + absolute, tol2 = 2.0 * tol1;
		if (std::fabs(x - xm) <= tol2 - (b - a) / 2.0)
			break;
		bool goldenStep = true;
		if (std::fabs(e) > tol1)
		{
			double r = (x - w) * (fx - fv);
			double q = (x - v) * (fx - fw);
			double p = (x - v) * q - (x - w) * r;
			q = 2.0 * (q - r);
			if (q > 0.0)
				p = -p;
			q = std::fabs(q);
			double const etemp = e;
			e = d;
			if (!(std::fabs(p) >= std::fabs(q * etemp / 2.0) || p <= q * (a - x) || p >= q * (b - x)))
			{
				d = p / q;
				double const u = x + d;
				if (u - a < tol2 || b - u < tol2)
					d = std::copysign(tol1, xm - x);
				goldenStep = false;
			}
		}
		if (goldenStep)
		{
			e = x >= xm ? a - x : b - x;
			d = golden * e;
		}
		double const u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0.0 ? tol1 : -tol1);
		double const fu = f(static_cast<float>(u));
		if (fu <= fx)
		{
			(u >= x ? a : b) = x;
			v = w;
			w = x;
			x = u;
			fv = fw;
			fw = fx;
			fx = fu;
		}
		else
		{
			(u < x ? a : b) = u;
			if (fu <= fw || w == x)
			{
				v = w;
				w = u;
				fv = fw;
				fw = fu;
			}
			else if (fu <= fv || v == x || v == w)
			{
				v = u;
				fv = fu;
			}
		}
	}
	return std::isnan(x) ? static_cast<float>(x) : static_cast<float>(std::min(x, 2.0));
}
