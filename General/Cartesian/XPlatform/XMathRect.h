// Boxes and cell boxes.
//
// XMathRect<N, T> is the half-open box [left, right). XMathRectInt<N, int> is
// the same box read as the cells left .. right - 1, with the operations that move
// between resolutions and enumerate cells. Operations marked "vanishing" build
// their result with MakeVanishingRectFromLeftAndRight, so they never produce a
// reversed box: where a new right lies left of the new left the box is empty at
// the left.

#pragma once

#include <cstddef>
#include <type_traits>

#include "XCheckedSize.h"
#include "XException.h"
#include "XMathVector.h"

template <int N, class T>
class XMathRect;
template <int N, class T>
class XMathRectInt;

template <int N, class T>
XMathRect<N, T> MakeVanishingRectFromLeftAndRight(XMathVector<N, T> const& l, XMathVector<N, T> const& r);

// Names one edge coordinate of a box: k is left[k], 16 + k is right[k].
typedef int XMathRectEdge;
enum { kMathRectRightEdge = 16 };

// ---------------------------------------------------------------------------
// XMathRect
// ---------------------------------------------------------------------------

template <int N, class T>
class XMathRect
{
public:
	typedef XMathVector<N, T> Vector;
	enum { kDimension = N };

	// Both corners uninitialised.
	XMathRect() {}
	// Stored without any test.
	XMathRect(Vector const& left, Vector const& right) : _left(left), _right(right) {}
	// [0, e).
	explicit XMathRect(Vector const& extents) : _left(Vector::Get0Vector()), _right(extents) {}
	template <class U>
	explicit XMathRect(XMathRect<N, U> const& other) : _left(other.GetLeft()), _right(other.GetRight())
	{
	}

	static XMathRect Get0Rect() { return XMathRect(Vector::Get0Vector(), Vector::Get0Vector()); }

	Vector const& GetLeft() const { return _left; }
	Vector& GetLeft() { return _left; }
	Vector const& GetRight() const { return _right; }
	Vector& GetRight() { return _right; }
	XMathRect const& GetBounds() const { return *this; }
	Vector GetExtents() const { return _right - _left; }

	// Number of cells, in 64 bits; a count too large for memory raises the
	// "image too large" error. Asserts that the box is not reversed.
	std::size_t GetCount() const
	{
		Vector e = GetExtents();
		std::size_t count = 1;
		for (int k = 0; k < N; ++k)
		{
			XASSERT(e[k] >= 0);
			count = GetCheckedProduct(count, static_cast<std::size_t>(e[k]));
		}
		return count;
	}

	bool IsEmpty() const
	{
		Vector e = GetExtents();
		for (int k = 0; k < N; ++k)
			if (e[k] == 0)
				return true;
		return false;
	}

	bool Contains(XMathRect const& other) const
	{
		return ApplyVecPred(_left, other._left, std::less_equal<T>()) == GetAllBitsMask<N>() &&
			   ApplyVecPred(_right, other._right, std::greater_equal<T>()) == GetAllBitsMask<N>();
	}

	// Closed at both ends: a point on the right edge is contained.
	bool ContainsPoint(Vector const& p) const
	{
		return ApplyVecPred(_left, p, std::less_equal<T>()) == GetAllBitsMask<N>() &&
			   ApplyVecPred(_right, p, std::greater_equal<T>()) == GetAllBitsMask<N>();
	}

	bool operator==(XMathRect const& other) const { return _left == other._left && _right == other._right; }
	bool operator!=(XMathRect const& other) const { return !(*this == other); }

	// Element k is right[k] when bit k of i is set, else left[k].
	Vector GetCorner(unsigned int i) const { return MakeVecSelect(i, _right, _left); }

	// (left + right) / 2; integer division truncates toward zero.
	Vector GetCentre() const { return (_left + _right) / T(2); }

	T GetEdge(XMathRectEdge e) const { return e < kMathRectRightEdge ? _left[e] : _right[e - kMathRectRightEdge]; }
	T& SetEdge(XMathRectEdge e, T x)
	{
		T& edge = e < kMathRectRightEdge ? _left[e] : _right[e - kMathRectRightEdge];
		edge = x;
		return edge;
	}

	XMathRect& operator+=(Vector const& v)
	{
		_left += v;
		_right += v;
		return *this;
	}

	// The cell v becomes the origin.
	XMathRect GetReposition(Vector const& v) const { return XMathRect(_left - v, _right - v); }
	XMathRect GetTranslation(Vector const& t) const { return XMathRect(_left + t, _right + t); }

	// Vanishing; disjoint boxes give an empty box at the larger left.
	XMathRect GetIntersection(XMathRect const& other) const
	{
		return MakeVanishingRectFromLeftAndRight(GetMax(_left, other._left), GetMin(_right, other._right));
	}
	XMathRect& operator&=(XMathRect const& other) { return *this = GetIntersection(other); }

	// [l - d, r + d), vanishing: a box shrunk past empty stays empty at its new left.
	XMathRect GetDilate(T d) const
	{
		return MakeVanishingRectFromLeftAndRight(_left - Vector::GetVectorOf(d), _right + d);
	}

	// Rounded outward to multiples of q (vanishing).
	XMathRect GetQuantiseOut(Vector const& q) const
	{
		return MakeVanishingRectFromLeftAndRight(ApplyVecFunc(_left, q, quantise_down<T>()),
												 ApplyVecFunc(_right, q, quantise_up<T>()));
	}

	// On each masked axis: [2p - r, 2p - l), the reflection about the grid point p.
	XMathRect GetMirrorAboutPoint(unsigned int mask, Vector const& p) const;

	// A box of N + 1 axes whose new last axis spans [a, b); asserts a <= b.
	XMathRect<N + 1, T> GetProjectUp(T a, T b) const;

	// Axis k removed.
	XMathRect<N - 1, T> GetProjectDown(int k) const
	{
		return XMathRect<N - 1, T>(_left.GetProjectDown(k), _right.GetProjectDown(k));
	}

	// Axis k moved to the last position.
	XMathRect GetRemoveElementToEnd(int k) const
	{
		return XMathRect(_left.GetRemoveElementToEnd(k), _right.GetRemoveElementToEnd(k));
	}

private:
	Vector _left;
	Vector _right;
};

// ---------------------------------------------------------------------------
// Factories
// ---------------------------------------------------------------------------

inline XMathRect<2, int> MakeRect(int lx, int ly, int rx, int ry)
{
	return XMathRect<2, int>(MakeVector(lx, ly), MakeVector(rx, ry));
}

// [l, r); asserts l <= r on every axis.
template <int N, class T>
XMathRect<N, T> MakeRectFromLeftAndRight(XMathVector<N, T> const& l, XMathVector<N, T> const& r)
{
	XASSERT(GetGT(l, r) == 0);
	return XMathRect<N, T>(l, r);
}

// [l, max(l, r)): empty at l where r lies left of l, never reversed.
template <int N, class T>
XMathRect<N, T> MakeVanishingRectFromLeftAndRight(XMathVector<N, T> const& l, XMathVector<N, T> const& r)
{
	return XMathRect<N, T>(l, GetMax(l, r));
}

// [min(a, b), max(a, b)): any two opposite corners.
template <int N, class T>
XMathRect<N, T> MakeRectFromCorners(XMathVector<N, T> const& a, XMathVector<N, T> const& b)
{
	return XMathRect<N, T>(GetMin(a, b), GetMax(a, b));
}

template <int N, class T>
XMathRect<N, T> MakeRectFromExtents(XMathVector<N, T> const& e)
{
	return XMathRect<N, T>(e);
}

template <int N, class T>
XMathRect<N, T> MakeRectFromLeftAndExtents(XMathVector<N, T> const& l, XMathVector<N, T> const& e)
{
	return XMathRect<N, T>(l, l + e);
}

// Per axis [c - e / 2, c + e - e / 2), halves truncated toward zero.
template <int N, class T>
XMathRect<N, T> MakeRectFromCentreAndExtents(XMathVector<N, T> const& c, XMathVector<N, T> const& e)
{
	XMathVector<N, T> half = e / T(2);
	return XMathRect<N, T>(c - half, c + e - half);
}

// MakeRectFromCentreAndExtents with centre 0.
template <int N, class T>
XMathRect<N, T> MakeRectCentredAtOriginFromExtents(XMathVector<N, T> const& e)
{
	return MakeRectFromCentreAndExtents(XMathVector<N, T>::Get0Vector(), e);
}

// The one-cell box [p, p + 1).
template <int N, class T>
XMathRect<N, T> MakeUnitRectAt(XMathVector<N, T> const& p)
{
	return XMathRect<N, T>(p, p + T(1));
}

// Element-wise converting copy of both corners.
template <int N, class U, class T>
void CopyRect(XMathRect<N, U> const& from, XMathRect<N, T>& to)
{
	CopyVector(from.GetLeft(), to.GetLeft());
	CopyVector(from.GetRight(), to.GetRight());
}

// ---------------------------------------------------------------------------
// Generic engines
// ---------------------------------------------------------------------------

template <int N, class T, class FL, class FR>
XMathRect<N, T> ApplyRectFunc(XMathRect<N, T> const& box, XMathVector<N, T> const& v, FL const& fl, FR const& fr)
{
	return MakeVanishingRectFromLeftAndRight(ApplyVecFunc(box.GetLeft(), v, fl), ApplyVecFunc(box.GetRight(), v, fr));
}

template <int N, class T, class FL, class FR>
XMathRect<N, T> ApplyRectFunc(XMathRect<N, T> const& box, T s, FL const& fl, FR const& fr)
{
	return MakeVanishingRectFromLeftAndRight(ApplyVecScalarFunc(box.GetLeft(), s, fl),
											 ApplyVecScalarFunc(box.GetRight(), s, fr));
}

template <int N, class T, class FL, class FR>
XMathRect<N, T> ApplyRectFunc(XMathRect<N, T> const& a, XMathRect<N, T> const& b, FL const& fl, FR const& fr)
{
	return MakeVanishingRectFromLeftAndRight(ApplyVecFunc(a.GetLeft(), b.GetLeft(), fl),
											 ApplyVecFunc(a.GetRight(), b.GetRight(), fr));
}

// A pair of bitmasks: pl on the lefts, pr on the rights.
struct XRectPredResult
{
	unsigned int left;
	unsigned int right;
};

template <int N, class T, class PL, class PR>
XRectPredResult ApplyRectPred(XMathRect<N, T> const& a, XMathRect<N, T> const& b, PL const& pl, PR const& pr)
{
	return XRectPredResult{ApplyVecPred(a.GetLeft(), b.GetLeft(), pl), ApplyVecPred(a.GetRight(), b.GetRight(), pr)};
}

template <int N, class T, class PL, class PR>
XRectPredResult ApplyRectPred(XMathRect<N, T> const& a, XMathVector<N, T> const& p, PL const& pl, PR const& pr)
{
	return XRectPredResult{ApplyVecPred(a.GetLeft(), p, pl), ApplyVecPred(a.GetRight(), p, pr)};
}

// ---------------------------------------------------------------------------
// Transformations (free forms)
// ---------------------------------------------------------------------------

template <int N, class T>
XMathRect<N, T> XMathRect<N, T>::GetMirrorAboutPoint(unsigned int mask, Vector const& p) const
{
	XMathRect moved = GetReposition(p);
	Vector flip = MakeVecSelect<N, T>(mask, T(-1), T(1));
	return MakeRectFromCorners(moved._left * flip, moved._right * flip).GetTranslation(p);
}

template <int N, class T>
XMathRect<N, T> GetIntersection(XMathRect<N, T> const& a, XMathRect<N, T> const& b)
{
	return a.GetIntersection(b);
}

template <int N, class T>
XMathRect<N, T> GetOutersection(XMathRect<N, T> const& a, XMathRect<N, T> const& b)
{
	return MakeVanishingRectFromLeftAndRight(GetMin(a.GetLeft(), b.GetLeft()), GetMax(a.GetRight(), b.GetRight()));
}

template <int N, class T>
XMathRect<N + 1, T> XMathRect<N, T>::GetProjectUp(T a, T b) const
{
	return MakeRectFromLeftAndRight(_left.GetProjectUp(a), _right.GetProjectUp(b));
}

template <int N, class T>
XMathRect<N + 1, T> GetProjectUp(XMathRect<N, T> const& box, T a, T b)
{
	return box.GetProjectUp(a, b);
}

// The nearest point of the closed box.
template <int N>
XMathVector<N, float> ConstrainPointIntoRect(XMathVector<N, float> const& p, XMathRect<N, float> const& box)
{
	return GetMin(box.GetRight(), GetMax(box.GetLeft(), p));
}

// A box of extents e centred on the box; asserts e is nowhere smaller than the
// box's extents. The halving truncates toward zero.
template <int N, class T>
XMathRect<N, T> GetRoundOutToExtentsOf(XMathRect<N, T> const& box, XMathVector<N, T> const& e)
{
	XASSERT(GetLT(e, box.GetExtents()) == 0);
	XMathVector<N, T> left = (box.GetLeft() + box.GetRight() - e) / T(2);
	return XMathRect<N, T>(left, left + e);
}

// The float box at another pyramid level: both corners times 2^level.
inline XMathRect<2, float> GetResampleRectBy(XMathRect<2, float> const& box, int level)
{
	float f = std::ldexp(1.0f, level);
	return XMathRect<2, float>(box.GetLeft() * f, box.GetRight() * f);
}

// ---------------------------------------------------------------------------
// XMathRectInt
// ---------------------------------------------------------------------------

template <int N, class T = int>
class XMathRectInt : public XMathRect<N, T>
{
	static_assert(std::is_same<T, int>::value, "cell boxes have int corners");

public:
	typedef XMathRect<N, T> Base;
	typedef XMathVector<N, T> Vector;

	XMathRectInt() {}
	XMathRectInt(Base const& box) : Base(box) {}
	XMathRectInt(Vector const& left, Vector const& right) : Base(left, right) {}
	explicit XMathRectInt(Vector const& extents) : Base(extents) {}

	static XMathRectInt Get0Rect() { return Base::Get0Rect(); }

	Vector GetLeftCell() const { return this->GetLeft(); }
	// The last cell.
	Vector GetRightCell() const { return this->GetRight() + T(-1); }

	// Cells in raster order, axis 0 fastest.
	Vector GetCellFromRasterIndex(std::size_t i) const
	{
		return this->GetLeft() + this->GetExtents().GetElementOfRectWithMeAsDiagonal(i);
	}
	Vector operator[](std::size_t i) const { return GetCellFromRasterIndex(i); }

	// The coarse cells k whose fine cell k·f + a lies in the box (never failing).
	XMathRectInt GetSubSampleAtArity(Vector const& f, Vector const& a) const;
	XMathRectInt GetSubSampleAtArity0(Vector const& f) const { return GetSubSampleAtArity(f, Vector::Get0Vector()); }

	// The coarse cells wholly covered by the box; empty where none is.
	XMathRectInt GetSubSampleIn(Vector const& f) const
	{
		return MakeVanishingRectFromLeftAndRight(ApplyVecFunc(this->GetLeft(), f, div_up<T>()),
												 ApplyVecFunc(this->GetRight(), f, div_down<T>()));
	}
	XMathRectInt GetSubSampleIn(unsigned int f) const { return GetSubSampleIn(Vector::GetVectorOf(T(f))); }

	// The coarse cells at least partly covered by the box.
	XMathRectInt GetSubSampleOut(Vector const& f) const
	{
		return MakeRectFromLeftAndRight(ApplyVecFunc(this->GetLeft(), f, div_down<T>()),
										ApplyVecFunc(this->GetRight(), f, div_up<T>()));
	}
	XMathRectInt GetSubSampleOut(unsigned int f) const { return GetSubSampleOut(Vector::GetVectorOf(T(f))); }
	XMathRectInt GetSubSample(unsigned int n) const { return GetSubSampleOut(n); }

	// The fine box spanning the images k·f + a of the box's cells.
	XMathRectInt GetUpSample(Vector const& f, Vector const& a) const
	{
		return Base(this->GetLeft() * f + a, (this->GetRight() + T(-1)) * f + T(1) + a);
	}

	// On each masked axis the cells mirrored about cell c: x goes to 2c - x.
	XMathRectInt GetMirrorAboutCell(unsigned int mask, Vector const& c) const
	{
		return Base::GetMirrorAboutPoint(mask, c).GetTranslation(MakeVecSelect<N, T>(mask, T(1), T(0)));
	}

	// Operations of XMathRect that keep the cell-box type.
	XMathRectInt GetReposition(Vector const& v) const { return Base::GetReposition(v); }
	XMathRectInt GetTranslation(Vector const& t) const { return Base::GetTranslation(t); }
	XMathRectInt GetIntersection(Base const& other) const { return Base::GetIntersection(other); }
	XMathRectInt GetDilate(T d) const { return Base::GetDilate(d); }
	XMathRectInt GetQuantiseOut(Vector const& q) const { return Base::GetQuantiseOut(q); }
	XMathRectInt GetMirrorAboutPoint(unsigned int mask, Vector const& p) const
	{
		return Base::GetMirrorAboutPoint(mask, p);
	}
	XMathRectInt GetRemoveElementToEnd(int k) const { return Base::GetRemoveElementToEnd(k); }
	XMathRectInt<N - 1, T> GetProjectDown(int k) const { return Base::GetProjectDown(k); }
	XMathRectInt const& GetBounds() const { return *this; }
};

// The cell box with first cell lc and last cell rc; empty when rc < lc.
template <int N>
XMathRectInt<N, int> MakeMathRectIntFromLeftAndRightCells(XMathVector<N, int> const& lc, XMathVector<N, int> const& rc)
{
	return MakeVanishingRectFromLeftAndRight(lc, rc + 1);
}

template <int N>
XMathRectInt<N, int> MakeMathRectInt(XMathRect<N, int> const& box)
{
	return XMathRectInt<N, int>(box);
}

template <int N, class T>
XMathRectInt<N, T> XMathRectInt<N, T>::GetSubSampleAtArity(Vector const& f, Vector const& a) const
{
	Vector first = ApplyVecFunc(GetLeftCell() - a, f, div_up<T>());
	Vector last = ApplyVecFunc(GetRightCell() - a, f, div_down<T>());
	return MakeMathRectIntFromLeftAndRightCells(first, last);
}

// The cell box at another pyramid level: for level < 0 the coarse cells wholly
// inside the box (empty where there is none); otherwise both corners times
// 2^level. Asserts |level| < 31.
inline XMathRectInt<2, int> GetResampleRectBy(XMathRectInt<2, int> const& box, int level)
{
	XASSERT(level > -31 && level < 31);
	if (level < 0)
		return box.GetSubSampleIn(1u << -level);
	int f = 1 << level;
	return XMathRect<2, int>(box.GetLeft() * f, box.GetRight() * f);
}

// ---------------------------------------------------------------------------
// Operators on boxes and cell boxes (the result keeps the operand's type)
// ---------------------------------------------------------------------------

template <class Box>
struct IsMathRect : std::false_type
{
};
template <int N, class T>
struct IsMathRect<XMathRect<N, T>> : std::true_type
{
};
template <int N, class T>
struct IsMathRect<XMathRectInt<N, T>> : std::true_type
{
};

template <class Box>
using EnableIfMathRect = std::enable_if_t<IsMathRect<Box>::value, Box>;

template <class Box>
EnableIfMathRect<Box> operator+(Box const& box, typename Box::Vector const& v)
{
	return Box(ApplyRectFunc(box, v, std::plus<typename Box::Vector::value_type>(),
							 std::plus<typename Box::Vector::value_type>()));
}

template <class Box>
EnableIfMathRect<Box> operator-(Box const& box, typename Box::Vector const& v)
{
	return Box(ApplyRectFunc(box, v, std::minus<typename Box::Vector::value_type>(),
							 std::minus<typename Box::Vector::value_type>()));
}

// Vanishing: a negative factor gives an empty box, not a mirror.
template <class Box>
EnableIfMathRect<Box> operator*(Box const& box, typename Box::Vector const& v)
{
	return Box(ApplyRectFunc(box, v, std::multiplies<typename Box::Vector::value_type>(),
							 std::multiplies<typename Box::Vector::value_type>()));
}

template <class Box>
EnableIfMathRect<Box> operator*(Box const& box, typename Box::Vector::value_type s)
{
	return Box(ApplyRectFunc(box, s, std::multiplies<typename Box::Vector::value_type>(),
							 std::multiplies<typename Box::Vector::value_type>()));
}

template <class Box>
std::enable_if_t<IsMathRect<Box>::value && std::is_floating_point<typename Box::Vector::value_type>::value, Box>
operator/(Box const& box, typename Box::Vector::value_type s)
{
	return Box(ApplyRectFunc(box, s, std::divides<typename Box::Vector::value_type>(),
							 std::divides<typename Box::Vector::value_type>()));
}

template <class Box>
EnableIfMathRect<Box> operator&(Box const& a, Box const& b)
{
	return Box(a.GetIntersection(b));
}

// A cell box cut by a plain box is still a cell box.
template <int N, class T>
XMathRectInt<N, T> operator&(XMathRectInt<N, T> const& a, XMathRect<N, T> const& b)
{
	return a.GetIntersection(b);
}
template <int N, class T>
XMathRectInt<N, T> operator&(XMathRect<N, T> const& a, XMathRectInt<N, T> const& b)
{
	return b.GetIntersection(a);
}

// ---------------------------------------------------------------------------
// Host rectangles: any record with the fields top, left, bottom, right (the
// 16-bit Rect and the 32-bit VRect). Axis 0 is left/right, axis 1 top/bottom.
// ---------------------------------------------------------------------------

// Cell box with left (left, top) and right (right, bottom); 16-bit fields are
// sign-extended.
template <class HostRect>
XMathRectInt<2, int> MakeMathRectFromRect(HostRect const& r)
{
	return XMathRect<2, int>(MakeVector<int>(r.left, r.top), MakeVector<int>(r.right, r.bottom));
}

// The record of a box; for 16-bit records each value keeps its low 16 bits.
template <class HostRect>
HostRect MakeRectFromMathRect(XMathRect<2, int> const& box)
{
	typedef decltype(HostRect().top) Field;
	HostRect r;
	r.top = static_cast<Field>(box.GetLeft()[1]);
	r.left = static_cast<Field>(box.GetLeft()[0]);
	r.bottom = static_cast<Field>(box.GetRight()[1]);
	r.right = static_cast<Field>(box.GetRight()[0]);
	return r;
}

template <class PSRect>
PSRect MakePSRectFromMathRect(XMathRect<2, int> const& box)
{
	return MakeRectFromMathRect<PSRect>(box);
}

// Field by field, sign-extended (Rect to VRect).
template <class WideRect, class NarrowRect>
WideRect MakeRectFromRect(NarrowRect const& r)
{
	return MakeRectFromMathRect<WideRect>(MakeMathRectFromRect(r));
}
