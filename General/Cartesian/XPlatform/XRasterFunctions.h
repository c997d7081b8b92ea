// Raster functions: functors applied cell by cell to raster views, fields that
// fill views from the cell coordinate, and normalised copies between sample
// types.
//
// Every function visits exactly the cells that all its views cover (the
// intersection of their bounds; fields use the destination's bounds), row by
// row in raster order with axis 0 fastest. Each row's addresses are worked out
// once and then walked by the views' axis-0 steps; rows whose steps are all 1
// run as plain contiguous loops the compiler can vectorise. Within a row each
// output cell is written after its inputs at the same cell are read, so a
// destination may also be a source (in-place update).

#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "XRasterSpace.h"
#include "XUsefulMaths.h"

// ---------------------------------------------------------------------------
// Traversal
// ---------------------------------------------------------------------------

// Calls rowFunction(firstCell, length) for every row of the box, in raster
// order. An empty box visits nothing.
template <int N, class RowFunction>
void XForEachRasterRow(XMathRectInt<N, int> const& box, RowFunction&& rowFunction)
{
	XMathVector<N, int> const& left = box.GetLeft();
	XMathVector<N, int> const& right = box.GetRight();
	if (GetLT(left, right) != GetAllBitsMask<N>())
		return;
	int const length = right[0] - left[0];
	XMathVector<N, int> cell = left;
	for (;;)
	{
		rowFunction(static_cast<XMathVector<N, int> const&>(cell), length);
		int k = 1;
		for (; k < N; ++k)
		{
			if (++cell[k] < right[k])
				break;
			cell[k] = left[k];
		}
		if (k == N)
			return;
	}
}

// ---------------------------------------------------------------------------
// Element functors used by the raster functions
// ---------------------------------------------------------------------------

// (m, a, b): a when m is non-zero, else b, scaled from its own sample type to R
// in float and truncated.
template <class M, class A, class B, class R>
struct select_with_bool
{
	R operator()(M m, A a, B b) const
	{
		if constexpr (std::is_same<A, B>::value)
			return XTruncateToSample<R>()(static_cast<float>(m != 0 ? a : b) * GetNormalisationScaling<A, R>());
		else
			return m != 0 ? XTruncateToSample<R>()(static_cast<float>(a) * GetNormalisationScaling<A, R>())
						  : XTruncateToSample<R>()(static_cast<float>(b) * GetNormalisationScaling<B, R>());
	}
};

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------

// Empty base of fields of dimension N and sample type T.
template <int N, class T>
struct XFieldFunctional
{
	typedef T result_type;
	enum { kDimension = N };
};

template <int N, class T>
struct XZeroField : XFieldFunctional<N, T>
{
	T operator()(XMathVector<N, int> const&) const { return T(0); }
};

// x[0]² + x[1]², summed as int.
template <int N = 2, class T = float>
struct XDistanceFromCentreSquaredField : XFieldFunctional<N, T>
{
	T operator()(XMathVector<N, int> const& x) const { return static_cast<T>((x * x).GetElementSum()); }
};

// Gaussian of sigma s: b + (a + b)·g, or (1 + b) - (a + b)·g when inverted,
// with g = exp(-sum x[k]² / (2·s[k]²)).
template <int N, bool kInverted>
class XGaussianField : public XFieldFunctional<N, float>
{
public:
	XGaussianField(XMathVector<N, float> const& sigma, float a, float b)
		: _twiceSigmaSquared(sigma * sigma * 2.0f),
		  _reciprocal(XMathVector<N, float>::Get1Vector() / (sigma * sigma * 2.0f)), _peakLevel(a + b), _baseLevel(b),
		  _invertedBase(1.0f + b)
	{
	}

	float operator()(XMathVector<N, int> const& x) const
	{
		XMathVector<N, float> xf(x);
		float g = std::exp(-(xf * xf * _reciprocal).GetElementSum());
		return kInverted ? _invertedBase - _peakLevel * g : _baseLevel + _peakLevel * g;
	}

private:
	XMathVector<N, float> _twiceSigmaSquared;
	XMathVector<N, float> _reciprocal;
	float _peakLevel;
	float _baseLevel;
	float _invertedBase;
};

// ---------------------------------------------------------------------------
// Raster functions
// ---------------------------------------------------------------------------

// Whether the samples of one cell lie along the last axis, one after the other,
// and the cells of a row follow each other without gaps, in both views and over
// all the region's samples: then a row of cells is one contiguous run of
// samples (interleaved pixels, or colour vectors viewed as floats).
template <int N, class S, class D>
bool XIsInterleavedRun(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out, XMathRectInt<N, int> const& region)
{
	if constexpr (N < 3)
		return false;
	else
	{
		int const samples = region.GetRight()[N - 1] - region.GetLeft()[N - 1];
		return in.GetSteps()[N - 1] == 1 && out.GetSteps()[N - 1] == 1 && in.GetSteps()[0] == samples &&
			   out.GetSteps()[0] == samples;
	}
}

// Calls run(a, b, e, si, so) for every row of in.bounds ∩ out.bounds: the row's
// e cells start at a and b, si and so samples apart. Where a row of interleaved
// cells is one contiguous run of samples, it comes as that run (steps 1).
template <int N, class S, class D, class Run>
void XForEachRowOfTwo(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out, Run&& run)
{
	XMathRectInt<N, int> region = in.GetBounds().GetIntersection(out.GetBounds());
	int si = in.GetSteps()[0];
	int so = out.GetSteps()[0];
	int samples = 1;
	if (XIsInterleavedRun(in, out, region))
	{
		// One row of cells at a time, all its samples as one run.
		samples = region.GetRight()[N - 1] - region.GetLeft()[N - 1];
		region.GetRight()[N - 1] = region.GetLeft()[N - 1] + 1;
		si = so = 1;
	}
	XForEachRasterRow(region, [&](XMathVector<N, int> const& cell, int cells) {
		run(in.GetAddressOfCell(cell), out.GetAddressOfCell(cell), cells * samples, si, so);
	});
}

// out[x] = f(in[x]) over in.bounds ∩ out.bounds.
template <int N, class S, class D, class F>
void ApplyRSFunc(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out, F const& f)
{
	XForEachRowOfTwo(in, out, [&f](S const* a, D* b, int e, int si, int so) {
		if (si == 1 && so == 1)
			for (int i = 0; i < e; ++i)
				b[i] = f(a[i]);
		else
			for (int i = 0; i < e; ++i)
				b[std::ptrdiff_t(i) * so] = f(a[std::ptrdiff_t(i) * si]);
	});
}

// out[x] = f(in1[x], in2[x], in3[x]) over the intersection of all four bounds.
template <int N, class S1, class S2, class S3, class D, class F>
void ApplyRSFunc(XRasterSpace<N, S1> const& in1, XRasterSpace<N, S2> const& in2, XRasterSpace<N, S3> const& in3,
				 XRasterSpace<N, D> const& out, F const& f)
{
	int const s1 = in1.GetSteps()[0];
	int const s2 = in2.GetSteps()[0];
	int const s3 = in3.GetSteps()[0];
	int const so = out.GetSteps()[0];
	XMathRectInt<N, int> region = out.GetBounds()
									  .GetIntersection(in1.GetBounds())
									  .GetIntersection(in2.GetBounds())
									  .GetIntersection(in3.GetBounds());
	XForEachRasterRow(region, [&](XMathVector<N, int> const& cell, int e) {
		S1 const* a = in1.GetAddressOfCell(cell);
		S2 const* b = in2.GetAddressOfCell(cell);
		S3 const* c = in3.GetAddressOfCell(cell);
		D* d = out.GetAddressOfCell(cell);
		if (s1 == 1 && s2 == 1 && s3 == 1 && so == 1)
			for (int i = 0; i < e; ++i)
				d[i] = f(a[i], b[i], c[i]);
		else
			for (int i = 0; i < e; ++i)
				d[std::ptrdiff_t(i) * so] =
					f(a[std::ptrdiff_t(i) * s1], b[std::ptrdiff_t(i) * s2], c[std::ptrdiff_t(i) * s3]);
	});
}

// Calls f(cell&) on every cell of the view, in raster order.
template <int N, class T, class F>
void ApplyInPlaceRSFunc(XRasterSpace<N, T> const& view, F&& f)
{
	int const s = view.GetSteps()[0];
	XForEachRasterRow(view.GetBounds(), [&](XMathVector<N, int> const& cell, int e) {
		T* p = view.GetAddressOfCell(cell);
		for (int i = 0; i < e; ++i)
			f(p[std::ptrdiff_t(i) * s]);
	});
}

// Calls f(in[x], out[x]&) over in.bounds ∩ out.bounds, in raster order.
template <int N, class S, class D, class F>
void ApplyInPlaceRSFunc(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out, F&& f)
{
	int const si = in.GetSteps()[0];
	int const so = out.GetSteps()[0];
	XForEachRasterRow(in.GetBounds().GetIntersection(out.GetBounds()), [&](XMathVector<N, int> const& cell, int e) {
		S const* a = in.GetAddressOfCell(cell);
		D* b = out.GetAddressOfCell(cell);
		for (int i = 0; i < e; ++i)
			f(a[std::ptrdiff_t(i) * si], b[std::ptrdiff_t(i) * so]);
	});
}

// out[x] = in[x] over the intersection; contiguous rows of one sample type are
// copied as blocks of bytes.
template <int N, class S, class D>
void Copy(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out)
{
	if constexpr (std::is_same<S, D>::value && std::is_trivially_copyable<S>::value)
		XForEachRowOfTwo(in, out, [](S const* a, S* b, int e, int si, int so) {
			if (si == 1 && so == 1)
				std::memmove(b, a, std::size_t(e) * sizeof(S));
			else
				for (int i = 0; i < e; ++i)
					b[std::ptrdiff_t(i) * so] = a[std::ptrdiff_t(i) * si];
		});
	else
		ApplyRSFunc(in, out, pass_through<S, D>());
}

// out[x] = field(x) over out.bounds.
template <int N, class T, class Field>
void ApplyRSFunctional(Field const& field, XRasterSpace<N, T> const& out)
{
	int const so = out.GetSteps()[0];
	XForEachRasterRow(out.GetBounds(), [&](XMathVector<N, int> const& first, int e) {
		T* p = out.GetAddressOfCell(first);
		XMathVector<N, int> cell = first;
		for (int i = 0; i < e; ++i, ++cell[0])
			p[std::ptrdiff_t(i) * so] = field(static_cast<XMathVector<N, int> const&>(cell));
	});
}

template <int N, class T>
void Clear(XRasterSpace<N, T> const& out)
{
	ApplyRSFunctional(XZeroField<N, T>(), out);
}

// The field laid out periodically with its origin at the corners: for bounds
// [l, r) with l <= 0 <= r, cell p receives field(w) with w in [l, r) equal to
// p - l modulo the extents (the layout of a convolution kernel for a discrete
// Fourier transform).
template <int N, class T, class Field>
void ApplyRSFunctionalWithRotation(Field const& field, XRasterSpace<N, T> const& out)
{
	for (unsigned int i = 0; i < (1u << N); ++i)
	{
		XMathVector<N, int> c = out.GetBounds().GetCorner(i);
		ApplyRSFunctional(field, out.GetReposition(c).GetIntersection(out.GetBounds()));
	}
}

// ---------------------------------------------------------------------------
// Normalised copies
// ---------------------------------------------------------------------------

// in[x]·full(D)/full(S) as float, converted to D by Convert; a plain sample
// copy between equal types.
template <class Convert, int N, class S, class D>
void XCopyWithNormalisationUsing(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out)
{
	if constexpr (std::is_same<S, D>::value)
		Copy(in, out);
	else
	{
		float const k = GetNormalisationScaling<S, D>();
		Convert const convert;
		ApplyRSFunc(in, out, [k, convert](S x) { return convert(static_cast<float>(x) * k); });
	}
}

// in[x]·full(D)/full(S), truncated toward zero to D, over the intersection; no
// clamping (integer targets saturate, see XTruncateToSample). Between equal
// types a plain sample copy.
template <int N, class S, class D>
void CopyWithNormalisation(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out)
{
	XCopyWithNormalisationUsing<XTruncateToSample<D>>(in, out);
}

// The float sample clamped to [0, 1], times the full scale of D, converted to D
// by Convert.
template <class Convert, int N, class D>
void XCopyWithClampingUsing(XRasterSpace<N, float> const& in, XRasterSpace<N, D> const& out)
{
	float const k = GetNormalisationScaling<float, D>();
	Convert const convert;
	ApplyRSFunc(in, out, [k, convert](float x) { return convert(XClamp(x, 0.0f, 1.0f) * k); });
}

// The float sample clamped to [0, 1], times the full scale of D, truncated.
template <int N, class D>
void CopyWithNormalisationAndClamping(XRasterSpace<N, float> const& in, XRasterSpace<N, D> const& out)
{
	XCopyWithClampingUsing<XTruncateToSample<D>>(in, out);
}

// As CopyWithNormalisationAndClamping, rounded to nearest: for writing a
// filter's float result back as pixels.
template <int N, class D>
void CopyWithNormalisationClampingAndRounding(XRasterSpace<N, float> const& in, XRasterSpace<N, D> const& out)
{
	XCopyWithClampingUsing<XRoundToSample<D>>(in, out);
}

// As CopyWithNormalisation, but float results written to integer samples are
// rounded to nearest (half up) after saturation: for writing a filter's float
// result back as pixels, so that a round trip returns every sample unchanged.
template <int N, class S, class D>
void CopyWithNormalisationAndRounding(XRasterSpace<N, S> const& in, XRasterSpace<N, D> const& out)
{
	XCopyWithNormalisationUsing<XRoundToSample<D>>(in, out);
}

// The copies of the common sample types are compiled once, in the raster library.
#define XRASTER_COPY_INSTANCE(EXTERN, N, S, D)                                                                         \
	EXTERN template void CopyWithNormalisation<N, S, D>(XRasterSpace<N, S> const&, XRasterSpace<N, D> const&);         \
	EXTERN template void CopyWithNormalisationAndRounding<N, S, D>(XRasterSpace<N, S> const&,                          \
																   XRasterSpace<N, D> const&);
#define XRASTER_COPY_INSTANCES(EXTERN, N)                                                                              \
	XRASTER_COPY_INSTANCE(EXTERN, N, unsigned char, float)                                                             \
	XRASTER_COPY_INSTANCE(EXTERN, N, unsigned short, float)                                                            \
	XRASTER_COPY_INSTANCE(EXTERN, N, float, unsigned char)                                                             \
	XRASTER_COPY_INSTANCE(EXTERN, N, float, unsigned short)                                                            \
	XRASTER_COPY_INSTANCE(EXTERN, N, unsigned char, unsigned short)                                                    \
	XRASTER_COPY_INSTANCE(EXTERN, N, unsigned short, unsigned char)                                                    \
	XRASTER_COPY_INSTANCE(EXTERN, N, unsigned char, unsigned char)                                                     \
	XRASTER_COPY_INSTANCE(EXTERN, N, unsigned short, unsigned short)                                                   \
	EXTERN template void CopyWithNormalisationAndClamping<N, unsigned char>(XRasterSpace<N, float> const&,             \
																			XRasterSpace<N, unsigned char> const&);    \
	EXTERN template void CopyWithNormalisationAndClamping<N, unsigned short>(XRasterSpace<N, float> const&,            \
																			 XRasterSpace<N, unsigned short> const&);

XRASTER_COPY_INSTANCES(extern, 2)
XRASTER_COPY_INSTANCES(extern, 3)
