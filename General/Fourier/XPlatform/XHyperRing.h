// Rings: small non-owning values {extents, float address} that fix how the
// cells of an image or a spectrum map onto a flat block of floats, in the
// layouts the platform's split-complex FFTs read and write.
#pragma once

#include "XMathRect.h"
#include "XMathVector.h"
#include "vDSP.h"

namespace XFFT
{
	template <int N>
	class XHyperRing
	{
	public:
		typedef XMathVector<N, int> XExtents;

		XHyperRing() : _extents(XExtents::Get0Vector()), _data(nullptr) {}
		XHyperRing(XExtents const& extents, float* data) : _extents(extents), _data(data) {}

		XExtents const& GetExtents() const { return _extents; }
		float* GetData() const { return _data; }
		unsigned long GetCount() const { return static_cast<unsigned long>(_extents.GetElementProduct()); }

		// The ring protocol's hook before a sweep: nothing to prepare.
		void PrepareForSweep(XMathRectInt<2, int> const&) const {}

	private:
		XExtents _extents;
		float* _data;
	};

	// A ring storing FloatsPerCell floats per cell; its split view halves the block.
	template <int N, unsigned long FloatsPerCell>
	class XHyperRingWithStorage : public XHyperRing<N>
	{
	public:
		typedef typename XHyperRing<N>::XExtents XExtents;
		using XHyperRing<N>::XHyperRing;

		static unsigned long GetMemoryNeededForExtents(XExtents const& extents)
		{
			return FloatsPerCell * static_cast<unsigned long>(extents.GetElementProduct());
		}
		unsigned long GetMemoryNeeded() const { return GetMemoryNeededForExtents(this->GetExtents()); }
		DSPSplitComplex GetSplitComplex() const
		{
			return DSPSplitComplex{this->GetData(), this->GetData() + GetMemoryNeeded() / 2};
		}
	};

	// One float per cell, split in two halves.
	template <int N>
	class XSmallHyperRing : public XHyperRingWithStorage<N, 1>
	{
	public:
		using XHyperRingWithStorage<N, 1>::XHyperRingWithStorage;
	};

	// Two floats per cell: all real parts, then all imaginary parts.
	template <int N>
	class XLargerHyperRing : public XHyperRingWithStorage<N, 2>
	{
	public:
		using XHyperRingWithStorage<N, 2>::XHyperRingWithStorage;
	};

	// The empty base of every ring, adaptor and expression (R derives from
	// XRingWrapper<R>), so that factories accept any of them as a ring.
	template <class R>
	class XRingWrapper
	{
	public:
		R const& GetRing() const { return static_cast<R const&>(*this); }
		R& GetRing() { return static_cast<R&>(*this); }
	};

	// The box [0, W) x [0, H) of a two-dimensional ring.
	inline XMathRectInt<2, int> GetBoundsFromZero(XMathVector<2, int> const& extents)
	{
		return XMathRectInt<2, int>(extents);
	}

	// The box [-W/2, W/2) x [-H/2, H/2) of a spectrum centred on zero frequency.
	inline XMathRectInt<2, int> GetCentredBounds(XMathVector<2, int> const& extents)
	{
		XMathVector<2, int> const half = MakeVector(extents[0] / 2, extents[1] / 2);
		return XMathRectInt<2, int>(-half, extents - half);
	}
}
