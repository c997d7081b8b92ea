// The separable lifting wavelet transform, in place on a strided view.
//
// On each axis the odd phase is replaced by its deviation from a four-point
// cubic prediction out of the even phase (the detail), then the even phase is
// raised by a two-tap update out of the new odd phase (the smooth part); the
// inverse undoes both in reverse order. After a forward transform on both axes
// the four bands of a level sit interleaved in the view: band b is
// GetSubSampleBy2 (view, 3, b), bit k of b set where the band is high-pass on
// axis k (band 0 the low band).
//
// The transform is unnormalised and has no edge handling: the view must
// already hold every cell of the read bounds. Only the cells of the target box
// hold finished values afterwards; the rest of the read bounds hold partly
// transformed values. Every operation answers the box of cells it read, and
// with work off it changes nothing, so GetReadBounds runs the very steps the
// transform runs.

#ifndef XWAVELETTRANSFORM_H
#define XWAVELETTRANSFORM_H

#include <utility>

#include "XWaveletKernels.h"

enum XTransformDirection { kForwardTransform = 0, kInverseTransform = 1 };

// First the even phase, second the odd phase of one axis.
template <int N, class T>
struct XRasterSpacePair : std::pair<XRasterSpace<N, T>, XRasterSpace<N, T>>
{
	typedef std::pair<XRasterSpace<N, T>, XRasterSpace<N, T>> Base;
	XRasterSpacePair(Base const& pair) : Base(pair) {}
};

template <int N, class T = int>
struct XMathRectIntPair : std::pair<XMathRectInt<N, T>, XMathRectInt<N, T>>
{
	typedef std::pair<XMathRectInt<N, T>, XMathRectInt<N, T>> Base;
	XMathRectIntPair(Base const& pair) : Base(pair) {}
};

template <int N, class T>
XRasterSpacePair<N, T> GetSplit(XRasterSpace<N, T> const& view, unsigned int axes)
{
	return std::make_pair(GetSubSampleBy2(view, axes, 0), GetSubSampleBy2(view, axes, axes));
}

template <int N>
XMathRectIntPair<N> GetSplit(XMathRectInt<N, int> const& box, unsigned int axes)
{
	return std::make_pair(GetSubSampleBy2AtArity(box, axes, 0), GetSubSampleBy2AtArity(box, axes, axes));
}

// The full-grid box spanning both phase boxes.
template <int N>
XMathRectInt<N, int> GetJoin(XMathRectIntPair<N> const& pair, unsigned int axes)
{
	return GetOutersection(GetUpSampleBy2(pair.first, axes, 0), GetUpSampleBy2(pair.second, axes, axes));
}

template <int N, class T>
class XWaveletTransform
{
public:
	typedef XMathRectInt<N, int> XRect;

	// One lifting step pair on one axis over the phase views; answers the cells
	// read, even phase first.
	XMathRectIntPair<N> DoTransform1D(XRasterSpacePair<N, T> const& views, XMathRectIntPair<N> const& target,
									  XTransformDirection direction, bool work, unsigned int axis) const
	{
		XRasterSpace<N, T> const& even = views.first;
		XRasterSpace<N, T> const& odd = views.second;
		XRect const& r0 = target.first;
		XRect const& r1 = target.second;
		if (direction == kForwardTransform)
		{
			// Predict every odd cell the update will read, then update.
			XRect const u = XUpdate::Filter(odd, even, r0, axis, false);
			XRect const p = GetOutersection(r1, u);
			XRect const readEven = XPredict::Filter(even, odd, p, axis, work);
			XRect const readOdd = XUpdate::Filter(odd, even, r0, axis, work);
			return std::make_pair(readEven, readOdd);
		}
		// Undo the update on every even cell the prediction will read, then undo
		// the prediction.
		XRect const q = XUnpredict::Filter(even, odd, r1, axis, false);
		XRect const f = GetOutersection(r0, q);
		XRect const readOdd = XUnupdate::Filter(odd, even, f, axis, work);
		XRect const readEven = XUnpredict::Filter(even, odd, r1, axis, work);
		return std::make_pair(readEven, readOdd);
	}

	// The same on the full grid of one axis: answers the full-grid cells read.
	XRect DoTransform1D(XRasterSpace<N, T> const& view, XRect const& target, XTransformDirection direction, bool work,
						unsigned int axis) const
	{
		unsigned int const mask = 1u << axis;
		return GetJoin(DoTransform1D(GetSplit(view, mask), GetSplit(target, mask), direction, work, axis), mask);
	}

	// The separable transform on the masked axes: forward from the highest axis
	// down, inverse from the lowest up, each axis over the target widened by
	// what the remaining axes read.
	XRect DoTransform(XRasterSpace<N, T> const& view, XRect const& target, XTransformDirection direction, bool work,
					  unsigned int axes) const
	{
		if (axes == 0)
			return target;
		int const b = direction == kForwardTransform ? GetHighestBitPosition(axes) : GetLowestBitPosition(axes);
		unsigned int const rest = axes & ~(1u << b);
		XRect const widened = DoTransform(view, target, direction, false, rest);
		XRect const read = DoTransform1D(view, widened, direction, work, static_cast<unsigned int>(b));
		DoTransform(view, target, direction, work, rest);
		return read;
	}

	// The cells a transform of the target reads.
	XRect GetReadBounds(XRect const& target, XTransformDirection direction, unsigned int axes) const
	{
		return DoTransform(XRasterSpace<N, T>(), target, direction, false, axes);
	}

private:
	typedef XCubicKernel<N, T, false> XPredict;
	typedef XCubicKernel<N, T, true> XUnpredict;
	typedef X2TapKernel<N, T, -1, 4, true> XUpdate;
	typedef X2TapKernel<N, T, -1, 4, false> XUnupdate;
};

#endif
