// Real images in the platform's split real layout: the even columns fill the
// first half of the block and the odd columns the second, each as rows of
// W/2 floats. Coordinates wrap, negative ones included.
// CopyIn is defined with the sweep engine (XSweepRing.h).
#pragma once

#include "XException.h"
#include "XHyperRing.h"
#include "XRowIterators.h"

namespace XFFT
{
	template <int N>
	class XSpatialReal;

	template <>
	class XSpatialReal<2> : public XSmallHyperRing<2>, public XRingWrapper<XSpatialReal<2>>
	{
	public:
		typedef float XCellType;
		typedef XRowIteratorForStoredRealRings XRowIterator;

		XSpatialReal(XExtents const& extents, float* data) : XSmallHyperRing<2>(extents, data) {}

		unsigned long GetCellOffset(int x, int y) const
		{
			int const W = GetExtents()[0], H = GetExtents()[1];
			x &= W - 1;
			y &= H - 1;
			if (x & 1)
				y += H;
			return static_cast<unsigned long>(x >> 1) +
				   static_cast<unsigned long>(y) * static_cast<unsigned long>(W >> 1);
		}

		float GetCell(int x, int y) const { return GetData()[GetCellOffset(x, y)]; }
		void SetCell(float const& value, int x, int y) const { GetData()[GetCellOffset(x, y)] = value; }
		XRowIterator GetLeftIterator(int x, int y) const { return XRowIterator(GetData() + GetCellOffset(x, y)); }
		XRowIterator GetRightIterator(int x, int y) const { return XRowIterator(GetData() + GetCellOffset(x, y)); }

		XMathRectInt<2, int> GetReadBounds() const { return GetBoundsFromZero(GetExtents()); }
		int GetFencePeriod() const { return GetExtents()[0] / 2; }

		template <class S>
		void CopyIn(XRingWrapper<S> const& source) const;
	};

	// A row of n samples: even x at x/2, odd x at x/2 + n/2; read as the cells
	// [-n/2, n/2) of row 0.
	template <>
	class XSpatialReal<1> : public XSmallHyperRing<1>, public XRingWrapper<XSpatialReal<1>>
	{
	public:
		typedef float XCellType;
		typedef XRowIteratorForStoredRealRings XRowIterator;

		XSpatialReal() {}
		XSpatialReal(XExtents const& extents, float* data) : XSmallHyperRing<1>(extents, data) {}

		unsigned long GetCellOffset(int x) const
		{
			int const n = GetExtents()[0];
			x &= n - 1;
			return static_cast<unsigned long>((x >> 1) + (x & 1) * (n >> 1));
		}

		float GetCell(int x, int y) const
		{
			XASSERT(y == 0);
			return GetData()[GetCellOffset(x)];
		}
		void SetCell(float const& value, int x, int y) const
		{
			XASSERT(y == 0);
			GetData()[GetCellOffset(x)] = value;
		}
		XRowIterator GetLeftIterator(int x, int) const { return XRowIterator(GetData() + GetCellOffset(x)); }
		XRowIterator GetRightIterator(int x, int) const { return XRowIterator(GetData() + GetCellOffset(x)); }

		XMathRectInt<2, int> GetReadBounds() const
		{
			int const n = GetExtents()[0];
			return XMathRectInt<2, int>(MakeVector(-n / 2, 0), MakeVector(n - n / 2, 1));
		}
		int GetFencePeriod() const { return GetExtents()[0] / 2; }

		template <class S>
		void CopyIn(XRingWrapper<S> const& source) const;
	};
}
