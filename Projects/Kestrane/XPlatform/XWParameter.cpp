#include "XWParameter.h"

#include <algorithm>
#include <cmath>

#include "XBlurFilter.h"
#include "XDeblurFilter.h"
#include "XException.h"
#include "XMathFuncWrapper.h"

namespace
{
	double const kMicrometresPerMetre = 1000000.0;
	float const kBrightnessPerSquareMicrometre = 1100.0f;
	float const kHalvesDivisor = 2.0f;
	float const kNoiseVariancePerSignal = 0.4502f;
	float const kHalvesOffset = 0.1f;
	int const kMaskBorder = 32;

	// The block's values seen as a raster space of its geometry.
	XRasterSpace<2, float> ViewOf(XWdnBuffer const& block)
	{
		return XRasterSpace<2, float>(XMathRectInt<2, int>(MakeVector(int(block.GetWidth()), int(block.GetHeight()))),
									  block.GetDataPtr());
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
}

XWParameter::XWParameter(XWdnBuffer const& tile, std::uint32_t seed)
	: _tile(tile), _maskBorder{kMaskBorder, kMaskBorder}, _seed(seed)
{
	XASSERT(_tile.GetChannelType() == 2);
	XASSERT(_tile.GetType() == kWdnBufferFloat);
	XASSERT(_tile.GetNumberOfChannels() == 1);
}

XWParameter::~XWParameter() = default;

float XWParameter::GetW()
{
	if (!ScaleImage())
		return std::nanf("");
	XWdnBuffer a, b;
	SplitImage(a, b);
	return CountW(a, b);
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
	return true;
}

void XWParameter::SplitImage(XWdnBuffer& a, XWdnBuffer& b) const
{
	XMathFuncWrapper const& wrapper = *GetXMathFuncWrapper();
	XWdnBuffer n1(_tile), n2(_tile);
	wrapper.RandGauss(n1, _seed);
	wrapper.RandGauss(n2, _seed + 1);
	XWdnBuffer const h = _tile / kHalvesDivisor;
	XWdnBuffer const deviation = wrapper.Sqrt(h * kNoiseVariancePerSignal);
	a = wrapper.Abs(h + deviation * n1) + kHalvesOffset;
	b = wrapper.Abs(h + deviation * n2) + kHalvesOffset;
}

double XWParameter::CountMagicNumber(XWdnBuffer const& a, XWdnBuffer const& b, float w) const
{
	XMathFuncWrapper const& wrapper = *GetXMathFuncWrapper();
	XWdnBuffer mask;
	XASSERT(mask.CreateBuffer(a.GetParameters()));
	wrapper.CreateDeconvMask(mask, _maskBorder);
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> const otf =
		GetOTF(w, static_cast<unsigned>(a.GetWidth()), static_cast<unsigned>(a.GetHeight()));
	XFFT::XFrequencyHermitian<2> const k = otf->GetFourierType();
	XWdnBuffer const d = DoBlur(DoDeconvolution(a, k), k);
	// B ln|D| - D - B ln|B| + B: minus the Poisson divergence of B from D.
	XWdnBuffer const e = (b * wrapper.Ln(wrapper.Abs(d)) - d) - b * wrapper.Ln(wrapper.Abs(b)) + b;
	return -wrapper.Sum(e * mask);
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

float XWParameter::CountW(XWdnBuffer const& a, XWdnBuffer const& b) const
{
	return Minimise([this, &a, &b](float u) { return CountMagicNumber(a, b, u); });
}

float XWParameter::Minimise(std::function<double(float)> const& f)
{
	double const golden = 0.381966, relative = 0.01, absolute = 1e-10;
	double a = 0.0001, b = 1.5;
	double x = 0.75005, w = x, v = x;
	double fx = f(static_cast<float>(x)), fw = fx, fv = fx;
	double e = 0.0, d = 0.0;
	for (int iteration = 1; iteration <= 100; ++iteration)
	{
		double const xm = (a + b) / 2.0;
		double const tol1 = relative * std::fabs(x) + absolute, tol2 = 2.0 * tol1;
		if (std::fabs(x - xm) <= tol2 - (b - a) / 2.0)
			break;
		bool golden_step = true;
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
				golden_step = false;
			}
		}
		if (golden_step)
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
