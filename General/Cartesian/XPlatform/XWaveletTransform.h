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

#pragma once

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
			XPredict const predict(even, odd, p, axis);
			XUpdate const update(odd, even, r0, axis);
			// Along axis 1 an even row may be updated once the odd row after it is
			// predicted: no later prediction reads it.
			RunPair(predict, update, work, axis == 1 ? 1 : 0);
			return std::make_pair(predict.GetReadBounds(), update.GetReadBounds());
		}
		// Undo the update on every even cell the prediction will read, then undo
		// the prediction.
		XRect const q = XUnpredict::Filter(even, odd, r1, axis, false);
		XRect const f = GetOutersection(r0, q);
		XUnupdate const unupdate(odd, even, f, axis);
		XUnpredict const unpredict(even, odd, r1, axis);
		// Along axis 1 an odd row's prediction may be undone once the update is
		// undone on the two even rows after it, which read it as it was.
		RunPair(unupdate, unpredict, work, axis == 1 ? 2 : 0);
		return std::make_pair(unpredict.GetReadBounds(), unupdate.GetReadBounds());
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
	// Runs kernel a, then kernel b, with the same values as running each over its
	// whole target in turn. In two dimensions their rows (along axis 0) are
	// interleaved, so that the rows in use stay in the cache: b's row j runs as
	// soon as a's rows up to j + lag have run. Rows along axis 1 depend on their
	// neighbours within the lag; rows of a step along axis 0 are independent.
	template <class A, class B>
	static void RunPair(A const& a, B const& b, bool work, int lag)
	{
		if (!work)
			return;
		bool const runA = a.CheckBounds(), runB = b.CheckBounds();
		if constexpr (N == 2)
		{
			if (runA && runB)
			{
				XRect const& ta = a.GetTarget();
				XRect const& tb = b.GetTarget();
				int next = tb.GetLeft()[1];
				for (int y = ta.GetLeft()[1]; y < ta.GetRight()[1]; ++y)
				{
					a.RunRows(GetRows(ta, y, y + 1));
					if (y - lag >= next)
					{
						b.RunRows(GetRows(tb, next, y - lag + 1));
						next = y - lag + 1;
					}
				}
				b.RunRows(GetRows(tb, next, tb.GetRight()[1]));
				return;
			}
		}
		if (runA)
			a.RunRows(a.GetTarget());
		if (runB)
			b.RunRows(b.GetTarget());
	}

	// The box's rows from first to end (along axis 1).
	static XRect GetRows(XRect box, int first, int end)
	{
		box.GetLeft()[1] = first;
		box.GetRight()[1] = end;
		return box;
	}

	typedef XCubicKernel<N, T, false> XPredict;
	typedef XCubicKernel<N, T, true> XUnpredict;
	typedef X2TapKernel<N, T, -1, 4, true> XUpdate;
	typedef X2TapKernel<N, T, -1, 4, false> XUnupdate;
};
