// A space supplier for tests: every cell holds a function of its coordinates,
// defined everywhere, and every request is recorded.
#pragma once

#include <functional>
#include <vector>

#include "XSpaceSupplier.h"

namespace Wendale::TestSupport
{

	// Fills any requested raster space by calling a coordinate function on every cell, so a test
	// can check values anywhere without storing a source image. Each requested bounds is appended
	// to a log in request order. Requests is const yet returns the mutable log, so a test can read
	// or clear it through a const supplier.
	template <class T>
	class FieldSupplier : public XSpaceSupplier<2, T>
	{
	public:
		typedef std::function<T(int, int)> Field;

		explicit FieldSupplier(Field field) : _field(std::move(field)) {}

		void CopyInToSpace(XRasterSpace<2, T> space) const override
		{
			_requests.push_back(space.GetBounds());
			// Each callback gives the first cell of a run along axis 0 and its length e; the loop
			// writes the run's e cells one by one.
			XForEachRasterRow(space.GetBounds(), [&](XMathVector<2, int> const& cell, int e) {
				for (int i = 0; i < e; ++i)
					space[MakeVector(cell[0] + i, cell[1])] = _field(cell[0] + i, cell[1]);
			});
		}

		std::vector<XMathRectInt<2, int>>& Requests() const { return _requests; }

	private:
		Field _field;
		mutable std::vector<XMathRectInt<2, int>> _requests;
	};

	// Deterministic noise-like values in [0, 1).
	inline float Hash(int x, int y)
	{
		unsigned int h = static_cast<unsigned int>(x) * 73856093u ^ static_cast<unsigned int>(y) * 19349663u;
		h ^= h >> 13;
		h *= 0x5bd1e995u;
		h ^= h >> 15;
		// Keeps only the low 16 bits, so the largest result is 65535/65536, just below 1.
		return static_cast<float>(h & 0xFFFFu) / 65536.0f;
	}

	inline XMathRectInt<2, int> Box(int l, int r)
	{
		return XMathRectInt<2, int>(MakeVector(l, l), MakeVector(r, r));
	}

	inline XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRectInt<2, int>(MakeVector(lx, ly), MakeVector(rx, ry));
	}

}
