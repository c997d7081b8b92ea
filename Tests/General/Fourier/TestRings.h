// Test doubles for the ring protocol: a ring that logs every cell it is asked
// for (and by which kind of visit), and a symmetric real field standing in for
// the lens models' transfer functions.
#pragma once

#include "XRingExpressions.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Wendale::TestSupport
{
	struct Visit
	{
		int x;
		int y;
		char how; // 'c' cell by cell, 'l' left iterator, 'r' right iterator

		bool operator==(Visit const& other) const { return x == other.x && y == other.y && how == other.how; }
	};

	inline std::ostream& operator<<(std::ostream& out, Visit const& visit)
	{
		return out << "(" << visit.x << "," << visit.y << "," << visit.how << ")";
	}

	typedef std::vector<Visit> VisitLog;

	inline void FillRandomly(std::vector<float>& values, unsigned seed, float low, float high)
	{
		std::mt19937 engine(seed);
		std::uniform_real_distribution<float> distribution(low, high);
		for (float& value : values)
			value = distribution(engine);
	}

	// Reads as x + 100 y and logs each read.
	class LoggingRing : public XFFT::XRingWrapper<LoggingRing>
	{
	public:
		typedef float XCellType;

		class XRowIterator
		{
		public:
			XRowIterator(VisitLog* log, int x, int y, char how) : _log(log), _x(x), _y(y), _how(how) {}
			float GetCell()
			{
				_log->push_back({_x, _y, _how});
				return float(_x + 100 * _y);
			}
			void StepTwice() { _x += 2; }

		private:
			VisitLog* _log;
			int _x;
			int _y;
			char _how;
		};

		LoggingRing(VisitLog* log, int fencePeriod) : _log(log), _fencePeriod(fencePeriod) {}

		float GetCell(int x, int y) const
		{
			_log->push_back({x, y, 'c'});
			return float(x + 100 * y);
		}
		XRowIterator GetLeftIterator(int x, int y) const { return XRowIterator(_log, x, y, 'l'); }
		XRowIterator GetRightIterator(int x, int y) const { return XRowIterator(_log, x, y, 'r'); }
		int GetFencePeriod() const { return _fencePeriod; }
		void PrepareForSweep(XMathRectInt<2, int> const&) const {}

	private:
		VisitLog* _log;
		int _fencePeriod;
	};

	// A Gaussian of the frequency, 1 at (0, 0), symmetric in x and y.
	struct SymmetricField
	{
		float width = 3.0f;
		float operator()(XMathVector<2, int> const& cell) const
		{
			return std::exp(-float(cell[0] * cell[0] + cell[1] * cell[1]) / (width * width));
		}
	};

	// An accumulator that records the order of its additions: a value alone,
	// or a bracket for the private sum of a row iterator.
	struct TermLog
	{
		std::vector<std::string> terms;

		float operator()(float v)
		{
			terms.push_back(std::to_string(int(v)));
			return v;
		}
		void Include(TermLog const& other)
		{
			if (other.terms.empty())
				return;
			std::string joined;
			for (auto const& term : other.terms)
				joined += (joined.empty() ? "" : "+") + term;
			terms.push_back(other.terms.size() == 1 ? joined : "(" + joined + ")");
		}
	};
}
