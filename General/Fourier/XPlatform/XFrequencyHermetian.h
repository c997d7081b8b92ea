// The packed half spectrum of a real image, exactly as the platform's real
// 2-D FFT leaves it. The block is split into a real half R and an imaginary
// half I, each H rows of W/2 floats. The bulk 0 < x < W/2 is stored in place;
// the zero-frequency column sits in column 0 of R and the Nyquist column in
// column 0 of I, each as rows (y = 0, y = H/2, re 1, im 1, re 2, im 2, ...).
// Every other cell of [-W/2, W/2) x [-H/2, H/2) is the conjugate of a stored one.
// CopyIn is defined with the sweep engine (XSweepRing.h).
#pragma once

#include "XException.h"
#include "XHyperRing.h"
#include "XRowIterators.h"

#include <complex>

namespace XFFT
{
	template <int N>
	class XFrequencyHermitian;

	// Used only as a transform operand: the platform's packed 1-D half spectrum.
	template <>
	class XFrequencyHermitian<1> : public XSmallHyperRing<1>
	{
	public:
		XFrequencyHermitian() {}
		// Asserts that the extent is a power of two.
		XFrequencyHermitian(XExtents const& extents, float* data);
	};

	template <>
	class XFrequencyHermitian<2> : public XSmallHyperRing<2>, public XRingWrapper<XFrequencyHermitian<2>>
	{
	public:
		typedef std::complex<float> XCellType;
		typedef XRowIteratorForPlanarComplexRings<2, false> XRightIterator;
		typedef XRowIteratorForPlanarComplexRings<-2, true> XLeftIterator;

		// Where a cell's value is stored.
		class XCellDescriptor
		{
		public:
			XCellDescriptor(unsigned long realOffset, unsigned long imaginaryDelta, bool conjugate)
				: _realOffset(realOffset), _imaginaryDelta(imaginaryDelta), _conjugate(conjugate)
			{
			}

			unsigned long GetRealOffset() const { return _realOffset; }
			unsigned long GetImaginaryDelta() const { return _imaginaryDelta; }
			bool IsConjugate() const { return _conjugate; }
			bool HasImaginary() const { return _imaginaryDelta != 0; }
			XCellDescriptor GetOffset(unsigned long k) const
			{
				return XCellDescriptor(_realOffset + k, _imaginaryDelta, _conjugate);
			}
			XCellDescriptor GetConjugate() const { return XCellDescriptor(_realOffset, _imaginaryDelta, !_conjugate); }

			XCellType GetCell(float const* data) const
			{
				float const imaginary = HasImaginary() ? data[_realOffset + _imaginaryDelta] : 0.0f;
				return XCellType(data[_realOffset], _conjugate ? -imaginary : imaginary);
			}
			// A purely real cell drops the imaginary part.
			void SetCell(XCellType const& value, float* data) const
			{
				data[_realOffset] = value.real();
				if (HasImaginary())
					data[_realOffset + _imaginaryDelta] = _conjugate ? -value.imag() : value.imag();
			}
			XRightIterator GetRightIterator(float* data) const
			{
				return XRightIterator(data + _realOffset, data + _realOffset + _imaginaryDelta);
			}
			XLeftIterator GetLeftIterator(float* data) const
			{
				return XLeftIterator(data + _realOffset, data + _realOffset + _imaginaryDelta);
			}

		private:
			unsigned long _realOffset;
			unsigned long _imaginaryDelta;
			bool _conjugate;
		};

		// Asserts that both extents are powers of two and at least 2.
		XFrequencyHermitian(XExtents const& extents, float* data);

		XCellDescriptor GetDescriptorForCell(int x, int y) const
		{
			CheckCellIsInPackedRange(x, y);
			if ((x & (GetPlatformRowStep() - 1)) != 0)
				return x >= 1 ? GetDescriptorForRightBulkCell(x, y) : GetDescriptorForLeftBulkCell(x, y);
			return x != 0 ? GetDescriptorForNyquistColumnCell(y) : GetDescriptorForZeroColumnCell(y);
		}

		XCellDescriptor GetDescriptorForRightBulkCell(int x, int y) const
		{
			unsigned long const row = static_cast<unsigned long>(y & (GetExtents()[1] - 1));
			return XCellDescriptor(static_cast<unsigned long>(x) +
									   row * static_cast<unsigned long>(GetPlatformRowStep()),
								   static_cast<unsigned long>(GetPlatformBulkImagOffset()), false);
		}
		XCellDescriptor GetDescriptorForLeftBulkCell(int x, int y) const
		{
			return GetDescriptorForRightBulkCell(-x, -y).GetConjugate();
		}
		XCellDescriptor GetDescriptorForZeroColumnCell(int y) const
		{
			if ((y & (GetExtents()[1] / 2 - 1)) != 0)
				return y >= 1 ? GetDescriptorForZeroColumnPositiveBulkCell(y)
							  : GetDescriptorForZeroColumnNegativeBulkCell(y);
			return y != 0 ? GetDescriptorForZeroColumnNyquistCell() : GetDescriptorForZeroColumnZeroCell();
		}
		XCellDescriptor GetDescriptorForNyquistColumnCell(int y) const
		{
			return GetDescriptorForZeroColumnCell(y).GetOffset(static_cast<unsigned long>(GetPlatformBulkImagOffset()));
		}
		XCellDescriptor GetDescriptorForZeroColumnZeroCell() const { return XCellDescriptor(0, 0, false); }
		XCellDescriptor GetDescriptorForZeroColumnNyquistCell() const
		{
			return GetDescriptorForZeroColumnZeroCell().GetOffset(static_cast<unsigned long>(GetPlatformRowStep()));
		}
		XCellDescriptor GetDescriptorForZeroColumnPositiveBulkCell(int y) const
		{
			unsigned long const step = static_cast<unsigned long>(GetPlatformRowStep());
			return XCellDescriptor(2 * static_cast<unsigned long>(y) * step, step, false);
		}
		XCellDescriptor GetDescriptorForZeroColumnNegativeBulkCell(int y) const
		{
			return GetDescriptorForZeroColumnPositiveBulkCell(-y).GetConjugate();
		}

		XCellType GetCell(int x, int y) const { return GetDescriptorForCell(x, y).GetCell(GetData()); }
		void SetCell(XCellType const& value, int x, int y) const
		{
			GetDescriptorForCell(x, y).SetCell(value, GetData());
		}
		// Meaningful only inside the bulk (1 <= x < W/2 and -W/2 < x <= -1).
		XRightIterator GetRightIterator(int x, int y) const
		{
			return GetDescriptorForCell(x, y).GetRightIterator(GetData());
		}
		XLeftIterator GetLeftIterator(int x, int y) const
		{
			return GetDescriptorForCell(x, y).GetLeftIterator(GetData());
		}

		XMathRectInt<2, int> GetReadBounds() const { return GetCentredBounds(GetExtents()); }
		int GetFencePeriod() const { return GetExtents()[0] / 2; }
		int GetPlatformRowStep() const { return GetExtents()[0] / 2; }
		int GetPlatformBulkImagOffset() const { return GetExtents().GetElementProduct() >> 1; }

		template <class S>
		void CopyIn(XRingWrapper<S> const& source, XMathRectInt<2, int> const& rect) const;
		template <class S>
		void CopyIn(XRingWrapper<S> const& source) const;

	private:
		// The layout is defined for x in [-W/2, W/2] and, in the zero and
		// Nyquist columns, y in [-H/2, H/2]; checked in debug and sanitizer builds.
		void CheckCellIsInPackedRange(int x, int y) const
		{
			int const halfW = GetExtents()[0] / 2, halfH = GetExtents()[1] / 2;
			XDEBUG_ASSERT(x >= -halfW && x <= halfW);
			XDEBUG_ASSERT(((x & (halfW - 1)) != 0) || (y >= -halfH && y <= halfH));
			static_cast<void>(x);
			static_cast<void>(y);
			static_cast<void>(halfW);
			static_cast<void>(halfH);
		}
	};

	// The five regions whose cells correspond one to one with the stored floats.
	XMathRectInt<2, int> GetNyquistInNyquistColumn(XMathVector<2, int> const& extents);
	XMathRectInt<2, int> GetRunInNyquistColumn(XMathVector<2, int> const& extents);
	XMathRectInt<2, int> GetNyquistInZeroColumn(XMathVector<2, int> const& extents);
	XMathRectInt<2, int> GetRunInZeroColumn(XMathVector<2, int> const& extents);
	XMathRectInt<2, int> GetNormalPartOfHermitian(XMathVector<2, int> const& extents);
}
