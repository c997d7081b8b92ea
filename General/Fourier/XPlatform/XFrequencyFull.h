// Complex images and full spectra in planar layout: the real parts of all
// cells in row-major order, then the imaginary parts. A centred frequency -k
// lands at index W - k, the platform's order for a full spectrum.
#pragma once

#include "XHyperRing.h"
#include "XRowIterators.h"

#include <complex>

namespace XFFT
{
	// Used only as a transform operand.
	template <int N>
	class XSpatialComplex : public XLargerHyperRing<N>
	{
	public:
		typedef typename XLargerHyperRing<N>::XExtents XExtents;

		XSpatialComplex() {}
		XSpatialComplex(XExtents const& extents, float* data) : XLargerHyperRing<N>(extents, data) {}
	};

	// One-dimensional full spectra exist only as operands of the (unimplemented)
	// one-dimensional complex transforms.
	template <int N>
	class XFrequencyFull : public XLargerHyperRing<N>
	{
	public:
		typedef typename XLargerHyperRing<N>::XExtents XExtents;

		XFrequencyFull() {}
		XFrequencyFull(XExtents const& extents, float* data) : XLargerHyperRing<N>(extents, data) {}
	};

	template <>
	class XFrequencyFull<2> : public XLargerHyperRing<2>, public XRingWrapper<XFrequencyFull<2>>
	{
	public:
		typedef std::complex<float> XCellType;
		typedef XRowIteratorForPlanarComplexRings<2, false> XRowIterator;

		XFrequencyFull(XExtents const& extents, float* data) : XLargerHyperRing<2>(extents, data) {}

		unsigned long GetXYOffset(int x, int y) const
		{
			int const W = GetExtents()[0], H = GetExtents()[1];
			return static_cast<unsigned long>(x & (W - 1)) +
				   static_cast<unsigned long>(y & (H - 1)) * static_cast<unsigned long>(W);
		}
		unsigned long GetComplexOffset() const { return GetCount(); }

		XCellType GetCell(int x, int y) const
		{
			float const* cell = GetData() + GetXYOffset(x, y);
			return XCellType(cell[0], cell[GetComplexOffset()]);
		}
		void SetCell(XCellType const& value, int x, int y) const
		{
			float* cell = GetData() + GetXYOffset(x, y);
			cell[0] = value.real();
			cell[GetComplexOffset()] = value.imag();
		}
		XRowIterator GetRowIterator(int x, int y) const
		{
			float* cell = GetData() + GetXYOffset(x, y);
			return XRowIterator(cell, cell + GetComplexOffset());
		}
		XRowIterator GetLeftIterator(int x, int y) const { return GetRowIterator(x, y); }
		XRowIterator GetRightIterator(int x, int y) const { return GetRowIterator(x, y); }

		XMathRectInt<2, int> GetReadBounds() const { return GetCentredBounds(GetExtents()); }
		int GetFencePeriod() const { return GetExtents()[0] / 2; }

		template <class S>
		void CopyIn(XRingWrapper<S> const& source) const;
	};
}
