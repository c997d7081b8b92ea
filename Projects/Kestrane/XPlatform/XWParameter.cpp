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

XWParameter::XWParameter(XWdnBuffer const& tile) : _tile(tile), _maskBorder{kMaskBorder, kMaskBorder}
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
	return true;
}

double XWParameter::CountMagicNumber(XWdnBuffer const& tile, float w) const
{
	boost::shared_ptr<XOTF::XHalfSpectrumBuffer> const otf =
		GetOTF(w, static_cast<unsigned>(tile.GetWidth()), static_cast<unsigned>(tile.GetHeight()));
	return GetGradientSparsity(DoDeconvolution(tile, otf->GetFourierType()), _maskBorder);
}

double XWParameter::GetGradientSparsity(XWdnBuffer const& x, XSize const& border)
{
	XASSERT(x.GetType() == kWdnBufferFloat && x.GetNumberOfChannels() == 1);
	int const width = x.GetWidth(), height = x.GetHeight();
	XASSERT(border.width >= 0 && border.height >= 0 && 2 * border.width < width && 2 * border.height < height);
	float const* const v = x.GetDataPtr();
	double l1 = 0.0, l2 = 0.0;
	for (int y = border.height; y < height - border.height; ++y)
		for (int i = y * width + border.width; i < (y + 1) * width - border.width; ++i)
		{
			// The last row and column of the block have no forward neighbour.
			double const gx = i % width + 1 < width ? double(v[i + 1]) - double(v[i]) : 0.0;
			double const gy = y + 1 < height ? double(v[i + width]) - double(v[i]) : 0.0;
			l1 += std::fabs(gx) + std::fabs(gy);
			l2 += gx * gx + gy * gy;
		}
	return l2 > 0.0 ? l1 / std::sqrt(l2) : 0.0;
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
	return Minimise([this, &tile](float u) { return CountMagicNumber(tile, u); });
}

float XWParameter::Minimise(std::function<double(float)> const& f)
{
	double a = 0.0001, b = 1.5;
	double x = 0.75005, w = x, v = x;
	double const golden = 0.381966, relative = 0.01, absolute = 1e-10;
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
