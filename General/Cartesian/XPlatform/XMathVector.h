// XMathVector: the fixed-size vector behind every coordinate, extent, step,
// factor and colour triple, with its element-wise engines and scalar functors.
//
// Element 0 is the first (fastest) axis. Comparisons return bitmasks with bit i
// for element i. Every named operation is one of the generic engines
// (ApplyVecFunc, ApplyVecPred, ApplyVecRedu ...) applied to a small functor.

#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "XUsefulMaths.h"

// ---------------------------------------------------------------------------
// Scalar functors
// ---------------------------------------------------------------------------

// a / b rounded toward plus infinity, for b > 0 and a of any sign.
template <class T = int>
struct div_up
{
	T operator()(T a, T b) const
	{
		T t = a + b - 1;
		return t >= 0 ? t / b : a / b;
	}
};

// a / b rounded toward minus infinity, for b > 0 and a of any sign.
template <class T = int>
struct div_down
{
	T operator()(T a, T b) const
	{
		T t = a - b + 1;
		return t > 0 ? a / b : t / b;
	}
};

// The smallest multiple of b that is >= a.
template <class T = int>
struct quantise_up
{
	T operator()(T a, T b) const { return b * div_up<T>()(a, b); }
};

// The largest multiple of b that is <= a.
template <class T = int>
struct quantise_down
{
	T operator()(T a, T b) const { return b * div_down<T>()(a, b); }
};

template <class T>
struct bigger
{
	T operator()(T a, T b) const { return a > b ? a : b; }
};

template <class T>
struct smaller
{
	T operator()(T a, T b) const { return a < b ? a : b; }
};

// 1 when a & b is non-zero, else 0 (a bit test, not a bitwise result).
template <class T = int>
struct bitwise_and
{
	T operator()(T a, T b) const { return (a & b) != 0 ? 1 : 0; }
};

// True when a, taken as unsigned, has at most one bit set (0 passes).
template <class T = int>
struct is_power_of_2
{
	bool operator()(T a) const { return IsPowerOf2(static_cast<unsigned int>(a)); }
};

// Position of the highest set bit; -1 for 0.
template <class T = int>
struct log_2_of_power_of_2
{
	T operator()(T a) const { return static_cast<T>(GetHighestBitPosition(static_cast<unsigned int>(a))); }
};

template <class T = float>
struct round_down
{
	T operator()(T x) const { return std::floor(x); }
};

// The copy functor: the argument converted to the output type.
template <class S, class D = S>
struct pass_through
{
	D operator()(S const& x) const { return static_cast<D>(x); }
};

template <class T = float>
struct ClampUpToZero
{
	T operator()(T x) const { return x > T(0) ? x : T(0); }
};

// a·t + (1 - t)·b in float.
struct alpha_blend
{
	float operator()(float a, float b, float t) const { return a * t + (1.0f - t) * b; }
};

// below when x < threshold, else above.
template <class T>
struct binary_threshold
{
	binary_threshold(T threshold, T below, T above) : _threshold(threshold), _below(below), _above(above) {}
	T operator()(T x) const { return x < _threshold ? _below : _above; }

private:
	T _threshold;
	T _below;
	T _above;
};

// ---------------------------------------------------------------------------
// The vector
// ---------------------------------------------------------------------------

template <int N, class T>
class XMathVector
{
	static_assert(N >= 1 && N <= 4, "XMathVector holds 1 to 4 elements");

public:
	typedef T value_type;
	enum { kDimension = N };

	// Elements are left uninitialised.
	XMathVector() {}

	template <class U>
	XMathVector(XMathVector<N, U> const& other)
	{
		CopyVector(other, *this);
	}

	static XMathVector GetVectorOf(T x)
	{
		XMathVector v;
		return v.SetElements(x);
	}
	static XMathVector Get0Vector() { return GetVectorOf(T(0)); }
	static XMathVector Get1Vector() { return GetVectorOf(T(1)); }

	XMathVector& SetElements(T x)
	{
		for (int i = 0; i < N; ++i)
			_elements[i] = x;
		return *this;
	}

	T& operator[](int i) { return _elements[i]; }
	T const& operator[](int i) const { return _elements[i]; }

	XMathVector& operator+=(XMathVector const& w) { return *this = ApplyVecFunc(*this, w, std::plus<T>()); }
	XMathVector& operator-=(XMathVector const& w) { return *this = ApplyVecFunc(*this, w, std::minus<T>()); }
	XMathVector& operator*=(XMathVector const& w) { return *this = ApplyVecFunc(*this, w, std::multiplies<T>()); }

	bool operator==(XMathVector const& w) const;
	bool operator!=(XMathVector const& w) const { return !(*this == w); }

	T GetElementSum() const { return ApplyVecRedu(*this, std::plus<T>()); }
	T GetElementProduct() const { return ApplyVecRedu(*this, std::multiplies<T>()); }
	T GetElementMax() const { return ApplyVecRedu(*this, bigger<T>()); }
	T GetElementMin() const { return ApplyVecRedu(*this, smaller<T>()); }
	XMathVector GetRunningProduct() const { return ApplyVecRunningRedu(*this, std::multiplies<T>()); }

	// v followed by x.
	XMathVector<N + 1, T> GetProjectUp(T x) const
	{
		XMathVector<N + 1, T> r;
		for (int i = 0; i < N; ++i)
			r[i] = _elements[i];
		r[N] = x;
		return r;
	}

	// v without element k.
	XMathVector<N - 1, T> GetProjectDown(int k) const
	{
		XMathVector<N - 1, T> r;
		for (int i = 0, j = 0; i < N; ++i)
			if (i != k)
				r[j++] = _elements[i];
		return r;
	}

	// The elements other than k in order, then element k last.
	XMathVector GetRemoveElementToEnd(int k) const
	{
		XMathVector r;
		for (int i = 0, j = 0; i < N; ++i)
			if (i != k)
				r[j++] = _elements[i];
		r[N - 1] = _elements[k];
		return r;
	}

	// Inverse of GetRemoveElementToEnd: the last element moves to position k.
	XMathVector GetInsertElementFromEnd(int k) const
	{
		XMathVector r;
		for (int i = 0, j = 0; i < N; ++i)
			r[i] = (i == k) ? _elements[N - 1] : _elements[j++];
		return r;
	}

	// The cell offset of a raster index in a box whose extents are this vector
	// (element 0 varies fastest); the index is taken as unsigned.
	XMathVector GetElementOfRectWithMeAsDiagonal(std::size_t index) const
	{
		XMathVector r;
		for (int i = 0; i < N; ++i)
		{
			// An empty axis has no cell to address; it gives offset 0 rather than
			// dividing by zero.
			std::size_t const e = _elements[i] > 0 ? static_cast<std::size_t>(_elements[i]) : 1;
			r[i] = static_cast<T>(index % e);
			index /= e;
		}
		return r;
	}

private:
	T _elements[N];
};

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

template <class T>
XMathVector<1, T> MakeVector(T a)
{
	XMathVector<1, T> v;
	v[0] = a;
	return v;
}

template <class T>
XMathVector<2, T> MakeVector(T a, T b)
{
	XMathVector<2, T> v;
	v[0] = a;
	v[1] = b;
	return v;
}

template <class T>
XMathVector<3, T> MakeVector(T a, T b, T c)
{
	XMathVector<3, T> v;
	v[0] = a;
	v[1] = b;
	v[2] = c;
	return v;
}

template <int N, class T>
XMathVector<N, T> MakeVectorOf(T x)
{
	return XMathVector<N, T>::GetVectorOf(x);
}

// Element-wise converting copy; float to int truncates toward zero.
template <int N, class U, class T>
void CopyVector(XMathVector<N, U> const& from, XMathVector<N, T>& to)
{
	for (int i = 0; i < N; ++i)
		to[i] = static_cast<T>(from[i]);
}

// ---------------------------------------------------------------------------
// Engines
// ---------------------------------------------------------------------------

template <int N, class T, class F>
auto ApplyVecFunc(XMathVector<N, T> const& v, F const& f) -> XMathVector<N, std::decay_t<decltype(f(v[0]))>>
{
	XMathVector<N, std::decay_t<decltype(f(v[0]))>> r;
	for (int i = 0; i < N; ++i)
		r[i] = f(v[i]);
	return r;
}

template <int N, class T, class F>
auto ApplyVecFunc(XMathVector<N, T> const& v, XMathVector<N, T> const& w, F const& f)
	-> XMathVector<N, std::decay_t<decltype(f(v[0], w[0]))>>
{
	XMathVector<N, std::decay_t<decltype(f(v[0], w[0]))>> r;
	for (int i = 0; i < N; ++i)
		r[i] = f(v[i], w[i]);
	return r;
}

template <int N, class T, class S, class F>
auto ApplyVecScalarFunc(XMathVector<N, T> const& v, S const& s, F const& f)
	-> XMathVector<N, std::decay_t<decltype(f(v[0], s))>>
{
	XMathVector<N, std::decay_t<decltype(f(v[0], s))>> r;
	for (int i = 0; i < N; ++i)
		r[i] = f(v[i], s);
	return r;
}

template <int N, class T, class P>
unsigned int ApplyVecPred(XMathVector<N, T> const& v, P const& p)
{
	unsigned int mask = 0;
	for (int i = 0; i < N; ++i)
		if (p(v[i]))
			mask |= 1u << i;
	return mask;
}

template <int N, class T, class P>
unsigned int ApplyVecPred(XMathVector<N, T> const& v, XMathVector<N, T> const& w, P const& p)
{
	unsigned int mask = 0;
	for (int i = 0; i < N; ++i)
		if (p(v[i], w[i]))
			mask |= 1u << i;
	return mask;
}

template <int N, class T, class P>
unsigned int ApplyVecPred(XMathVector<N, T> const& v, T const& s, P const& p)
{
	unsigned int mask = 0;
	for (int i = 0; i < N; ++i)
		if (p(v[i], s))
			mask |= 1u << i;
	return mask;
}

// Left fold: r = v[0], then r = f(r, v[i]).
template <int N, class T, class F>
T ApplyVecRedu(XMathVector<N, T> const& v, F const& f)
{
	T r = v[0];
	for (int i = 1; i < N; ++i)
		r = f(r, v[i]);
	return r;
}

// out[0] = v[0], out[i] = f(out[i-1], v[i]).
template <int N, class T, class F>
XMathVector<N, T> ApplyVecRunningRedu(XMathVector<N, T> const& v, F const& f)
{
	XMathVector<N, T> r;
	r[0] = v[0];
	for (int i = 1; i < N; ++i)
		r[i] = f(r[i - 1], v[i]);
	return r;
}

// Element i is a[i] where bit i of mask is set, else b[i].
template <int N, class T>
XMathVector<N, T> MakeVecSelect(unsigned int mask, XMathVector<N, T> const& a, XMathVector<N, T> const& b)
{
	XMathVector<N, T> r;
	for (int i = 0; i < N; ++i)
		r[i] = (mask & (1u << i)) ? a[i] : b[i];
	return r;
}

template <int N, class T>
XMathVector<N, T> MakeVecSelect(unsigned int mask, XMathVector<N, T> const& a, T b)
{
	return MakeVecSelect(mask, a, XMathVector<N, T>::GetVectorOf(b));
}

template <int N, class T>
XMathVector<N, T> MakeVecSelect(unsigned int mask, T a, XMathVector<N, T> const& b)
{
	return MakeVecSelect(mask, XMathVector<N, T>::GetVectorOf(a), b);
}

// Scalar form; the dimension is given explicitly: MakeVecSelect<2>(mask, -1, 1).
template <int N, class T>
XMathVector<N, T> MakeVecSelect(unsigned int mask, T a, T b)
{
	return MakeVecSelect(mask, XMathVector<N, T>::GetVectorOf(a), XMathVector<N, T>::GetVectorOf(b));
}

// ---------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------

template <int N, class T>
XMathVector<N, T> operator-(XMathVector<N, T> const& v)
{
	return ApplyVecFunc(v, std::negate<T>());
}

template <int N, class T>
XMathVector<N, T> operator+(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecFunc(v, w, std::plus<T>());
}
template <int N, class T>
XMathVector<N, T> operator-(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecFunc(v, w, std::minus<T>());
}
template <int N, class T>
XMathVector<N, T> operator*(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecFunc(v, w, std::multiplies<T>());
}
template <int N, class T>
XMathVector<N, T> operator/(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecFunc(v, w, std::divides<T>());
}

template <int N, class T>
XMathVector<N, T> operator*(XMathVector<N, T> const& v, T s)
{
	return ApplyVecScalarFunc(v, s, std::multiplies<T>());
}
template <int N, class T>
XMathVector<N, T> operator/(XMathVector<N, T> const& v, T s)
{
	return ApplyVecScalarFunc(v, s, std::divides<T>());
}
template <int N, class T>
XMathVector<N, T> operator+(XMathVector<N, T> const& v, T s)
{
	return ApplyVecScalarFunc(v, s, std::plus<T>());
}

// Bit test: element i is 1 when v[i] & s is non-zero, else 0.
template <int N>
XMathVector<N, int> operator&(XMathVector<N, int> const& v, int s)
{
	return ApplyVecScalarFunc(v, s, bitwise_and<int>());
}

template <int N, class T>
XMathVector<N, T> GetMax(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecFunc(v, w, bigger<T>());
}
template <int N, class T>
XMathVector<N, T> GetMin(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecFunc(v, w, smaller<T>());
}

template <int N>
XMathVector<N, int> GetDivUp(XMathVector<N, int> const& v, XMathVector<N, int> const& w)
{
	return ApplyVecFunc(v, w, div_up<int>());
}
template <int N>
XMathVector<N, int> GetDivDown(XMathVector<N, int> const& v, XMathVector<N, int> const& w)
{
	return ApplyVecFunc(v, w, div_down<int>());
}

template <int N>
XMathVector<N, float> GetRoundDown(XMathVector<N, float> const& v)
{
	return ApplyVecFunc(v, round_down<float>());
}

template <int N>
XMathVector<N, int> GetLog2OfPowerOf2(XMathVector<N, int> const& v)
{
	return ApplyVecFunc(v, log_2_of_power_of_2<int>());
}

// ---------------------------------------------------------------------------
// Comparisons (bitmasks)
// ---------------------------------------------------------------------------

template <int N, class T>
unsigned int GetGT(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecPred(v, w, std::greater<T>());
}
template <int N, class T>
unsigned int GetGT(XMathVector<N, T> const& v, T s)
{
	return ApplyVecPred(v, s, std::greater<T>());
}
template <int N, class T>
unsigned int GetLT(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecPred(v, w, std::less<T>());
}
template <int N, class T>
unsigned int GetNE(XMathVector<N, T> const& v, XMathVector<N, T> const& w)
{
	return ApplyVecPred(v, w, std::not_equal_to<T>());
}

template <int N, class T>
bool XMathVector<N, T>::operator==(XMathVector const& w) const
{
	return GetNE(*this, w) == 0;
}

// True when every element has at most one bit set (0 passes).
template <int N>
bool IsPowerOf2(XMathVector<N, int> const& v)
{
	return ApplyVecPred(v, is_power_of_2<int>()) == (1u << N) - 1;
}

// All N bits of a bitmask set.
template <int N>
unsigned int GetAllBitsMask()
{
	return (1u << N) - 1;
}

// ---------------------------------------------------------------------------
// Lengths
// ---------------------------------------------------------------------------

template <int N, class T>
float GetLengthSquared(XMathVector<N, T> const& v)
{
	return static_cast<float>((v * v).GetElementSum());
}

template <int N, class T>
float GetLength(XMathVector<N, T> const& v)
{
	return std::sqrt(GetLengthSquared(v));
}
