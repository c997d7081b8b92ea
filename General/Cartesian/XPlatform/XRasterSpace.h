// XRasterSpace<N, T>: a non-owning strided view of samples.
//
// A view is three values: the address of cell 0 (which may lie outside the
// addressed memory and is then never dereferenced), a step per axis in
// elements (any sign, 0 allowed) and the box of cells it covers. The sample of
// cell c lives at origin + sum c[k]·steps[k]. Every derived view (moved, cut,
// sliced, sub-sampled, mirrored, axis moved to the end) addresses the same
// memory; nothing is copied. Axis 0 is the fastest axis.

#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "XCheckedSize.h"
#include "XMathRect.h"
#include "XSampleTypes.h"

// p + d elements. The origin of a view may lie far outside its memory (or be
// null for an empty view), so it is moved as an address, not by pointer
// arithmetic within an array.
template <class T>
inline T* XOffsetAddress(T* p, std::ptrdiff_t d)
{
	return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(d) * sizeof(T));
}

template <int N, class T>
class XRasterSpace
{
public:
	typedef T value_type;
	typedef XMathVector<N, int> Vector;
	typedef XMathRectInt<N, int> Bounds;
	enum { kDimension = N };

	// Null origin, zero steps, empty bounds at the origin.
	XRasterSpace() : _origin(nullptr), _steps(Vector::Get0Vector()), _bounds(Bounds::Get0Rect()) {}

	XRasterSpace(Bounds const& bounds, Vector const& steps, T* origin) : _origin(origin), _steps(steps), _bounds(bounds)
	{
	}

	// Tightly packed over the bounds, the left cell at address.
	XRasterSpace(Bounds const& bounds, T* address)
		: _origin(nullptr), _steps(GetStepsForTightRasterPacking(bounds.GetExtents())), _bounds(bounds)
	{
		SetAddressOfLeftCell(address);
	}

	// Steps (1, e[0], e[0]·e[1], ...); raises the "image too large" error when
	// a step does not fit an int.
	static Vector GetStepsForTightRasterPacking(Vector const& extents)
	{
		Vector s;
		std::size_t step = 1;
		s[0] = 1;
		for (int k = 1; k < N; ++k)
		{
			step = GetCheckedProduct(step, static_cast<std::size_t>(extents[k - 1] > 0 ? extents[k - 1] : 0));
			if (step > static_cast<std::size_t>(std::numeric_limits<int>::max()))
				ThrowSizeTooLarge();
			s[k] = static_cast<int>(step);
		}
		return s;
	}

	Bounds const& GetBounds() const { return _bounds; }
	Vector const& GetSteps() const { return _steps; }
	Vector& GetSteps() { return _steps; }
	T* GetAddressOfOrigin() const { return _origin; }

	void SetBounds(Bounds const& bounds) { _bounds = bounds; }
	void SetSteps(Vector const& steps) { _steps = steps; }
	void SetAddressOfOrigin(T* origin) { _origin = origin; }

	// The given cell now lies at address.
	void SetAddressOfCell(T* address, Vector const& cell) { _origin = XOffsetAddress(address, -GetOffsetOfCell(cell)); }
	void SetAddressOfLeftCell(T* address) { SetAddressOfCell(address, _bounds.GetLeftCell()); }

	// Sum of cell[k]·steps[k], in elements (64-bit).
	std::ptrdiff_t GetOffsetOfCell(Vector const& cell) const
	{
		std::ptrdiff_t offset = 0;
		for (int k = 0; k < N; ++k)
			offset += static_cast<std::ptrdiff_t>(cell[k]) * _steps[k];
		return offset;
	}

	T* GetAddressOfCell(Vector const& cell) const { return XOffsetAddress(_origin, GetOffsetOfCell(cell)); }
	T& operator[](Vector const& cell) const { return *GetAddressOfCell(cell); }

	// The cell at raster index i of the bounds.
	T* GetAddressOfElement(std::size_t i) const { return GetAddressOfCell(_bounds.GetCellFromRasterIndex(i)); }
	T& operator[](std::size_t i) const { return *GetAddressOfElement(i); }

	// ---- derived views ----

	// Cell v becomes cell 0.
	XRasterSpace GetReposition(Vector const& v) const
	{
		return XRasterSpace(_bounds.GetReposition(v), _steps, GetAddressOfCell(v));
	}
	// The sample at c is now at c + t.
	XRasterSpace GetTranslation(Vector const& t) const { return GetReposition(-t); }
	XRasterSpace GetMoveAPointTo(Vector const& from, Vector const& to) const { return GetReposition(from - to); }
	XRasterSpace GetMoveLeftCornerTo(Vector const& p) const { return GetMoveAPointTo(_bounds.GetLeft(), p); }
	XRasterSpace GetMoveLeftCornerToOrigin() const { return GetMoveLeftCornerTo(Vector::Get0Vector()); }

	// Bounds cut to the box (empty, never reversed, when disjoint).
	XRasterSpace GetIntersection(XMathRect<N, int> const& box) const
	{
		return XRasterSpace(_bounds.GetIntersection(box), _steps, _origin);
	}

	// The samples whose coordinate on axis k is v, with axis k removed.
	XRasterSpace<N - 1, T> GetSlice(int k, int v) const
	{
		return XRasterSpace<N - 1, T>(_bounds.GetProjectDown(k), _steps.GetProjectDown(k),
									  XOffsetAddress(_origin, static_cast<std::ptrdiff_t>(v) * _steps[k]));
	}

	// Every f-th sample: new cell y is old cell y·f.
	XRasterSpace GetSubSample(Vector const& f) const
	{
		return XRasterSpace(_bounds.GetSubSampleAtArity0(f), _steps * f, _origin);
	}
	// New cell y is old cell y·f + phase.
	XRasterSpace GetSubSample(Vector const& f, Vector const& phase) const
	{
		return GetReposition(phase).GetSubSample(f);
	}

	// On the masked axes new cell x is old cell 2c - x; cell c keeps its sample.
	XRasterSpace GetMirrorAboutCell(unsigned int mask, Vector const& c) const
	{
		XRasterSpace v = GetReposition(c);
		v._steps *= MakeVecSelect<N, int>(mask, -1, 1);
		v._bounds = v._bounds.GetMirrorAboutCell(mask, Vector::Get0Vector());
		return v.GetTranslation(c);
	}

	// On the masked axes new cell x is old cell 2p - 1 - x.
	XRasterSpace GetMirrorAboutPoint(unsigned int mask, Vector const& p) const
	{
		return GetMirrorAboutCell(mask, p).GetTranslation(MakeVecSelect<N, int>(mask, -1, 0));
	}

	// Axis k becomes the last axis.
	XRasterSpace GetRemoveAxisToEnd(int k) const
	{
		return XRasterSpace(_bounds.GetRemoveElementToEnd(k), _steps.GetRemoveElementToEnd(k), _origin);
	}

private:
	T* _origin;
	Vector _steps;
	Bounds _bounds;
};

template <int N, class T>
XRasterSpace<N, T> MakeRasterSpaceFromBoundsStepsAndOrigin(XMathRectInt<N, int> const& bounds,
														   XMathVector<N, int> const& steps, T* origin)
{
	return XRasterSpace<N, T>(bounds, steps, origin);
}

// The given steps, the left cell at address.
template <int N, class T>
XRasterSpace<N, T> MakeRasterSpaceFromBoundsStepsAndLeftCellPointer(XMathRectInt<N, int> const& bounds,
																	XMathVector<N, int> const& steps, T* address)
{
	XRasterSpace<N, T> view(bounds, steps, nullptr);
	view.SetAddressOfLeftCell(address);
	return view;
}

// A view over one variable: every cell reads and writes that value.
template <int N, class T>
XRasterSpace<N, T> MakeRasterSpaceFromConstant(T& value, XMathRectInt<N, int> const& box)
{
	return XRasterSpace<N, T>(box, XMathVector<N, int>::Get0Vector(), &value);
}
