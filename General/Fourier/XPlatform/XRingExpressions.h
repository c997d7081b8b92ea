// Ring adaptors and lazy ring expressions. An expression says how each cell's
// value is obtained from other rings, constants, fields or raster views and
// element functors; nothing is computed until the sweep engine (XSweepRing.h)
// walks an assignment or a reduction over a box of cells. Operands are held
// by value: a stored ring is only its extents and address.
//
// Every ring offers the ring protocol: XCellType, GetCell (x, y), left and
// right row iterators that step two cells (GetCell, StepTwice, and SetCell on
// writable rings), GetFencePeriod and PrepareForSweep; destinations also
// offer GetReadBounds.
#pragma once

#include "XException.h"
#include "XHyperRing.h"
#include "XRasterSpace.h"
#include "XUsefulMaths.h"
#include "vForce.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// Element functors
// ---------------------------------------------------------------------------

// (re c, re c): a real-valued spectrum in the copied form the kernel products expect.
struct XCopyRealToImag
{
	std::complex<float> operator()(std::complex<float> const& c) const
	{
		return std::complex<float>(c.real(), c.real());
	}
};

struct XRealOfComplex
{
	float operator()(std::complex<float> const& c) const { return c.real(); }
};

template <class T>
struct XExp
{
	T operator()(T v) const { return std::exp(v); }
};

// The platform's vector exponential, so that swept expressions agree bit for
// bit with the vectorised processing functions.
template <>
struct XExp<float>
{
	float operator()(float v) const
	{
		int const one = 1;
		float result;
		vvexpf(&result, &v, &one);
		return result;
	}
};

template <class T>
struct XAbsFunctor
{
	T operator()(T v) const { return XAbs(v); }
};

namespace XFFT
{
	// std::max (v, 0): v unless v < 0, so -0.0 and NaN pass unchanged.
	// (The geometry layer's ClampUpToZero template maps both to +0.)
	struct ClampUpToZero
	{
		float operator()(float v) const { return std::max(v, 0.0f); }
	};

	// The type two cell types combine to: float for two floats, else complex.
	template <class A, class B>
	struct XArithmeticOperatorResult
	{
		typedef std::complex<float> result_type;
	};

	template <>
	struct XArithmeticOperatorResult<float, float>
	{
		typedef float result_type;
	};

	// The product of two cells: the plain single-precision formula, also for
	// complex cells (re = a.re b.re - a.im b.im, im = a.re b.im + a.im b.re),
	// with no special treatment of infinities or NaNs.
	template <class T>
	struct XMultiplies
	{
		T operator()(T const& a, T const& b) const { return a * b; }
	};

	template <>
	struct XMultiplies<std::complex<float>>
	{
		std::complex<float> operator()(std::complex<float> const& a, std::complex<float> const& b) const
		{
			return std::complex<float>(a.real() * b.real() - a.imag() * b.imag(),
									   a.real() * b.imag() + a.imag() * b.real());
		}
	};

	template <class R>
	using XLeftIteratorOf = decltype(std::declval<R const&>().GetLeftIterator(0, 0));
	template <class R>
	using XRightIteratorOf = decltype(std::declval<R const&>().GetRightIterator(0, 0));

	// Fence period of the leaves that have none: constants and fields.
	int const unboundedFencePeriod = 0x10000;

	// -----------------------------------------------------------------------
	// Leaves
	// -----------------------------------------------------------------------

	template <class T>
	class XRingForConstant : public XRingWrapper<XRingForConstant<T>>
	{
	public:
		typedef T XCellType;

		class XRowIterator
		{
		public:
			explicit XRowIterator(T const& value) : _value(value) {}
			T GetCell() const { return _value; }
			void StepTwice() {}

		private:
			T _value;
		};

		explicit XRingForConstant(T const& value) : _value(value) {}

		T GetCell(int, int) const { return _value; }
		XRowIterator GetLeftIterator(int, int) const { return XRowIterator(_value); }
		XRowIterator GetRightIterator(int, int) const { return XRowIterator(_value); }
		int GetFencePeriod() const { return unboundedFencePeriod; }
		void PrepareForSweep(XMathRectInt<2, int> const&) const {}

	private:
		T _value;
	};

	template <class F>
	class XRowIteratorForFieldFunctional
	{
	public:
		XRowIteratorForFieldFunctional(F const& field, int x, int y) : _field(field), _x(x), _y(y) {}
		float GetCell() const { return _field(MakeVector(_x, _y)); }
		void StepTwice() { _x += 2; }

	private:
		F _field;
		int _x;
		int _y;
	};

	// A field evaluated at each cell (a copyable functional from
	// XMathVector<2, int> to float).
	template <class F>
	class XRingForFieldFunctional : public XRingWrapper<XRingForFieldFunctional<F>>
	{
	public:
		typedef float XCellType;
		typedef XRowIteratorForFieldFunctional<F> XRowIterator;

		explicit XRingForFieldFunctional(F const& field) : _field(field) {}

		float GetCell(int x, int y) const { return _field(MakeVector(x, y)); }
		XRowIterator GetLeftIterator(int x, int y) const { return XRowIterator(_field, x, y); }
		XRowIterator GetRightIterator(int x, int y) const { return XRowIterator(_field, x, y); }
		int GetFencePeriod() const { return unboundedFencePeriod; }
		void PrepareForSweep(XMathRectInt<2, int> const&) const {}

	private:
		F _field;
	};

	// A raster view read and written as a ring; cells are the view's cells,
	// never wrapped. Cells outside the view are the caller's error, checked in
	// debug and sanitizer builds.
	template <class T>
	class XRingForRasterSpace : public XRingWrapper<XRingForRasterSpace<T>>
	{
	public:
		typedef T XCellType;

		class XRowIterator
		{
		public:
			XRowIterator(T* cell, int doubledStep) : _cell(cell), _doubledStep(doubledStep) {}
			T GetCell() const { return *_cell; }
			void SetCell(T const& value) { *_cell = value; }
			void StepTwice() { _cell += _doubledStep; }

		private:
			T* _cell;
			int _doubledStep;
		};

		explicit XRingForRasterSpace(XRasterSpace<2, T> const& view) : _view(view) {}

		T GetCell(int x, int y) const { return *GetAddress(x, y); }
		void SetCell(T const& value, int x, int y) const { *GetAddress(x, y) = value; }
		XRowIterator GetRowIterator(int x, int y) const
		{
			return XRowIterator(GetAddress(x, y), 2 * _view.GetSteps()[0]);
		}
		XRowIterator GetLeftIterator(int x, int y) const { return GetRowIterator(x, y); }
		XRowIterator GetRightIterator(int x, int y) const { return GetRowIterator(x, y); }

		XMathRectInt<2, int> GetReadBounds() const { return _view.GetBounds(); }
		int GetFencePeriod() const { return _view.GetBounds().GetExtents()[0] / 2; }
		void PrepareForSweep(XMathRectInt<2, int> const&) const {}

		template <class S>
		void CopyIn(XRingWrapper<S> const& source) const;

	private:
		T* GetAddress(int x, int y) const
		{
			XMathRectInt<2, int> const& bounds = _view.GetBounds();
			XDEBUG_ASSERT(x >= bounds.GetLeft()[0] && x < bounds.GetRight()[0]);
			XDEBUG_ASSERT(y >= bounds.GetLeft()[1] && y < bounds.GetRight()[1]);
			static_cast<void>(bounds);
			static_cast<void>(x);
			static_cast<void>(y);
			return _view.GetAddressOfCell(MakeVector(x, y));
		}

		XRasterSpace<2, T> _view;
	};

	// -----------------------------------------------------------------------
	// Compounds
	// -----------------------------------------------------------------------

	template <class Iterator, class Functor>
	class XExpressionOn1Iterators
	{
	public:
		XExpressionOn1Iterators(Iterator const& operand, Functor const& functor) : _operand(operand), _functor(functor)
		{
		}
		auto GetCell() { return _functor(_operand.GetCell()); }
		void StepTwice() { _operand.StepTwice(); }

	private:
		Iterator _operand;
		Functor _functor;
	};

	template <class R, class Functor>
	class XExpressionOn1Rings : public XRingWrapper<XExpressionOn1Rings<R, Functor>>
	{
	public:
		typedef std::decay_t<decltype(std::declval<Functor const&>()(std::declval<typename R::XCellType>()))> XCellType;

		XExpressionOn1Rings(R const& operand, Functor const& functor) : _operand(operand), _functor(functor) {}

		XCellType GetCell(int x, int y) const { return _functor(_operand.GetCell(x, y)); }
		XExpressionOn1Iterators<XLeftIteratorOf<R>, Functor> GetLeftIterator(int x, int y) const
		{
			return {_operand.GetLeftIterator(x, y), _functor};
		}
		XExpressionOn1Iterators<XRightIteratorOf<R>, Functor> GetRightIterator(int x, int y) const
		{
			return {_operand.GetRightIterator(x, y), _functor};
		}
		int GetFencePeriod() const { return _operand.GetFencePeriod(); }
		void PrepareForSweep(XMathRectInt<2, int> const& rect) const { _operand.PrepareForSweep(rect); }

	private:
		R _operand;
		Functor _functor;
	};

	// The right operand's cell is read before the left one's.
	template <class Left, class Right, class Functor>
	class XExpressionOn2Iterators
	{
	public:
		XExpressionOn2Iterators(Left const& left, Right const& right, Functor const& functor)
			: _left(left), _right(right), _functor(functor)
		{
		}
		auto GetCell()
		{
			auto const right = _right.GetCell();
			auto const left = _left.GetCell();
			return _functor(left, right);
		}
		void StepTwice()
		{
			_left.StepTwice();
			_right.StepTwice();
		}

	private:
		Left _left;
		Right _right;
		Functor _functor;
	};

	template <class A, class B, class Functor>
	class XExpressionOn2Rings : public XRingWrapper<XExpressionOn2Rings<A, B, Functor>>
	{
	public:
		typedef std::decay_t<decltype(std::declval<Functor const&>()(std::declval<typename A::XCellType>(),
																	 std::declval<typename B::XCellType>()))>
			XCellType;

		XExpressionOn2Rings(A const& left, B const& right, Functor const& functor)
			: _left(left), _right(right), _functor(functor)
		{
		}

		XCellType GetCell(int x, int y) const
		{
			auto const right = _right.GetCell(x, y);
			auto const left = _left.GetCell(x, y);
			return _functor(left, right);
		}
		XExpressionOn2Iterators<XLeftIteratorOf<A>, XLeftIteratorOf<B>, Functor> GetLeftIterator(int x, int y) const
		{
			return {_left.GetLeftIterator(x, y), _right.GetLeftIterator(x, y), _functor};
		}
		XExpressionOn2Iterators<XRightIteratorOf<A>, XRightIteratorOf<B>, Functor> GetRightIterator(int x, int y) const
		{
			return {_left.GetRightIterator(x, y), _right.GetRightIterator(x, y), _functor};
		}
		int GetFencePeriod() const { return XMin(_left.GetFencePeriod(), _right.GetFencePeriod()); }
		void PrepareForSweep(XMathRectInt<2, int> const& rect) const
		{
			_left.PrepareForSweep(rect);
			_right.PrepareForSweep(rect);
		}

	private:
		A _left;
		B _right;
		Functor _functor;
	};

	// Copies one cell per GetCell; a float assigned to a complex cell becomes (v, 0).
	template <class SourceIterator, class DestinationIterator, class DestinationCell>
	class XRowIteratorForCopy
	{
	public:
		XRowIteratorForCopy(SourceIterator const& source, DestinationIterator const& destination)
			: _source(source), _destination(destination)
		{
		}
		void GetCell() { _destination.SetCell(DestinationCell(_source.GetCell())); }
		void StepTwice()
		{
			_source.StepTwice();
			_destination.StepTwice();
		}

	private:
		SourceIterator _source;
		DestinationIterator _destination;
	};

	template <class S, class D>
	class XRingForAssignment : public XRingWrapper<XRingForAssignment<S, D>>
	{
	public:
		typedef typename D::XCellType XCellType;
		typedef XRowIteratorForCopy<XLeftIteratorOf<S>, XLeftIteratorOf<D>, XCellType> XLeftIterator;
		typedef XRowIteratorForCopy<XRightIteratorOf<S>, XRightIteratorOf<D>, XCellType> XRightIterator;

		XRingForAssignment(S const& source, D const& destination) : _source(source), _destination(destination) {}

		// Assigns the cell.
		void GetCell(int x, int y) const { _destination.SetCell(XCellType(_source.GetCell(x, y)), x, y); }
		XLeftIterator GetLeftIterator(int x, int y) const
		{
			return XLeftIterator(_source.GetLeftIterator(x, y), _destination.GetLeftIterator(x, y));
		}
		XRightIterator GetRightIterator(int x, int y) const
		{
			return XRightIterator(_source.GetRightIterator(x, y), _destination.GetRightIterator(x, y));
		}
		int GetFencePeriod() const { return XMin(_source.GetFencePeriod(), _destination.GetFencePeriod()); }
		void PrepareForSweep(XMathRectInt<2, int> const& rect) const
		{
			_source.PrepareForSweep(rect);
			_destination.PrepareForSweep(rect);
		}

	private:
		S _source;
		D _destination;
	};

	// Feeds every swept cell of a ring to an accumulator. Each row iterator
	// sums into a private accumulator and adds it into the caller's when it
	// is destroyed, so the caller's result is complete once the sweep returns.
	template <class R, class Accumulator>
	class XRingReduction : public XRingWrapper<XRingReduction<R, Accumulator>>
	{
	public:
		typedef typename R::XCellType XCellType;

		template <class Iterator>
		class XRowIterator
		{
		public:
			XRowIterator(Iterator const& iterator, Accumulator* caller) : _iterator(iterator), _caller(caller) {}
			XRowIterator(XRowIterator const&) = delete;
			XRowIterator& operator=(XRowIterator const&) = delete;
			XRowIterator(XRowIterator&& other)
				: _iterator(other._iterator), _private(other._private), _caller(other._caller)
			{
				other._caller = nullptr;
			}
			~XRowIterator()
			{
				if (_caller)
					_caller->Include(_private);
			}

			void GetCell() { _private(_iterator.GetCell()); }
			void StepTwice() { _iterator.StepTwice(); }

		private:
			Iterator _iterator;
			Accumulator _private;
			Accumulator* _caller;
		};

		XRingReduction(R const& ring, Accumulator* accumulator) : _ring(ring), _accumulator(accumulator) {}

		void GetCell(int x, int y) const { (*_accumulator)(_ring.GetCell(x, y)); }
		XRowIterator<XLeftIteratorOf<R>> GetLeftIterator(int x, int y) const
		{
			return XRowIterator<XLeftIteratorOf<R>>(_ring.GetLeftIterator(x, y), _accumulator);
		}
		XRowIterator<XRightIteratorOf<R>> GetRightIterator(int x, int y) const
		{
			return XRowIterator<XRightIteratorOf<R>>(_ring.GetRightIterator(x, y), _accumulator);
		}
		int GetFencePeriod() const { return _ring.GetFencePeriod(); }
		void PrepareForSweep(XMathRectInt<2, int> const& rect) const { _ring.PrepareForSweep(rect); }

	private:
		R _ring;
		Accumulator* _accumulator;
	};

	// A single-precision running sum.
	template <class T>
	struct XSumRingReductionPlugin
	{
		T sum = T(0);

		T operator()(T value)
		{
			sum += value;
			return value;
		}
		void Include(XSumRingReductionPlugin const& other) { sum += other.sum; }
	};

	// -----------------------------------------------------------------------
	// Factories and operators
	// -----------------------------------------------------------------------

	template <class T>
	XRingForConstant<T> MakeRingForConstant(T const& value)
	{
		return XRingForConstant<T>(value);
	}

	template <class F>
	XRingForFieldFunctional<F> MakeRingForFieldFunctional(F const& field)
	{
		return XRingForFieldFunctional<F>(field);
	}

	// The view relabelled so that its left corner is ring cell (0, 0).
	template <class T>
	XRingForRasterSpace<T> MakeRingForRasterSpaceMovingLeftCornerToOrigin(XRasterSpace<2, T> const& view)
	{
		return XRingForRasterSpace<T>(view.GetMoveLeftCornerToOrigin());
	}

	template <class T>
	XRingForRasterSpace<T> MakeRingForRasterSpace(XRasterSpace<2, T> const& view)
	{
		return MakeRingForRasterSpaceMovingLeftCornerToOrigin(view);
	}

	template <class R, class Functor>
	XExpressionOn1Rings<R, Functor> MakeExpressionOnRings(XRingWrapper<R> const& operand, Functor const& functor)
	{
		return XExpressionOn1Rings<R, Functor>(operand.GetRing(), functor);
	}

	template <class A, class B, class Functor>
	XExpressionOn2Rings<A, B, Functor> MakeExpressionOnRings(XRingWrapper<A> const& left, XRingWrapper<B> const& right,
															 Functor const& functor)
	{
		return XExpressionOn2Rings<A, B, Functor>(left.GetRing(), right.GetRing(), functor);
	}

	template <class A, class B>
	using XOperatorType = typename XArithmeticOperatorResult<typename A::XCellType, typename B::XCellType>::result_type;

	template <class A, class B>
	XExpressionOn2Rings<A, B, XMultiplies<XOperatorType<A, B>>> operator*(XRingWrapper<A> const& left,
																		  XRingWrapper<B> const& right)
	{
		return MakeExpressionOnRings(left, right, XMultiplies<XOperatorType<A, B>>());
	}

	template <class A, class B>
	XExpressionOn2Rings<A, B, std::plus<XOperatorType<A, B>>> operator+(XRingWrapper<A> const& left,
																		XRingWrapper<B> const& right)
	{
		return MakeExpressionOnRings(left, right, std::plus<XOperatorType<A, B>>());
	}

	template <class A, class B>
	XExpressionOn2Rings<A, B, std::divides<XOperatorType<A, B>>> operator/(XRingWrapper<A> const& left,
																		   XRingWrapper<B> const& right)
	{
		return MakeExpressionOnRings(left, right, std::divides<XOperatorType<A, B>>());
	}

	template <class S, class D>
	XRingForAssignment<S, D> MakeRingForAssignment(XRingWrapper<S> const& source, XRingWrapper<D> const& destination)
	{
		return XRingForAssignment<S, D>(source.GetRing(), destination.GetRing());
	}

	// The accumulator must outlive the sweep.
	template <class R, class Accumulator>
	XRingReduction<R, Accumulator> MakeRingReduction(XRingWrapper<R> const& ring, Accumulator& accumulator)
	{
		return XRingReduction<R, Accumulator>(ring.GetRing(), &accumulator);
	}
}
