// Neighbourhood filters on float planes: the in-place moving average and box
// filter, and the Sobel gradients handed cell by cell to a plug-in object (the
// edge-strength plug-in writes sqrt(gx² + gy²) into a destination plane).

#pragma once

#include <cmath>
#include <cstddef>

#include "XException.h"
#include "XRasterSpace.h"

// In-place running mean of n cells (n odd) along axis 0. The bounds shrink by
// n - 1 cells on axis 0 and the returned view is re-addressed so that its cell x
// holds the mean of the input cells x - (n - 1)/2 .. x + (n - 1)/2. A view of
// extent n - 1 on axis 0 gives an empty view; a shorter one fails an assertion.
template <int N>
XRasterSpace<N, float> DoMovingAverageInFirstDimension(XRasterSpace<N, float> view, unsigned int n);

// In-place n^N box mean: the moving average along every axis in turn. The
// returned view has the input bounds shrunk by (n - 1)/2 on every side.
template <int N>
XRasterSpace<N, float> DoBoxFilter(XRasterSpace<N, float> view, unsigned int n);

namespace XSobel
{
	// The one Sobel plug-in: stores the edge strength of each cell.
	class XEdgeStrengthPlugin
	{
	public:
		explicit XEdgeStrengthPlugin(XRasterSpace<2, float> const& destination);

		void HandleStartOfLine(XMathVector<2, int> const& cell) { _current = _destination.GetAddressOfCell(cell); }
		void HandleCellAndAdvanceToNext(float gy, float gx)
		{
			*_current = std::sqrt(gy * gy + gx * gx);
			_current += _rowStep;
		}

	private:
		XRasterSpace<2, float> _destination;
		int _rowStep;
		float* _current;
	};

	// The unscaled 1-2-1 gradients of the 3×3 neighbourhood whose rows start at
	// above, here and below (each advanced by step along the row): gx is the right
	// column minus the left one, gy the row below minus the row above.
	inline void GetSobelGradients(float const* above, float const* here, float const* below, std::ptrdiff_t step,
								  float& gy, float& gx)
	{
		gx = (above[2 * step] + 2.0f * here[2 * step] + below[2 * step]) - (above[0] + 2.0f * here[0] + below[0]);
		gy = (below[0] + 2.0f * below[step] + below[2 * step]) - (above[0] + 2.0f * above[step] + above[2 * step]);
	}

	// Drives a plug-in over a box of cells: HandleStartOfLine(first cell of the row),
	// then HandleCellAndAdvanceToNext(gy, gx) per cell, left to right. Asserts that
	// the source covers the cells dilated by 1.
	template <class Plugin>
	void GenerateSobelGradientsForPlugin(XMathRectInt<2, int> const& cells, XRasterSpace<2, float> const& source,
										 Plugin& plugin)
	{
		XASSERT(source.GetBounds().Contains(cells.GetDilate(1)));
		if (cells.IsEmpty())
			return;
		std::ptrdiff_t const step = source.GetSteps()[0];
		for (int y = cells.GetLeft()[1]; y < cells.GetRight()[1]; ++y)
		{
			XMathVector<2, int> const first = MakeVector(cells.GetLeft()[0], y);
			plugin.HandleStartOfLine(first);
			float const* above = source.GetAddressOfCell(MakeVector(first[0] - 1, y - 1));
			float const* here = source.GetAddressOfCell(MakeVector(first[0] - 1, y));
			float const* below = source.GetAddressOfCell(MakeVector(first[0] - 1, y + 1));
			for (int x = cells.GetLeft()[0]; x < cells.GetRight()[0]; ++x)
			{
				float gy, gx;
				GetSobelGradients(above, here, below, step, gy, gx);
				plugin.HandleCellAndAdvanceToNext(gy, gx);
				above += step;
				here += step;
				below += step;
			}
		}
	}

	// The edge strength sqrt(gx² + gy²) of the source at every cell of the
	// destination's bounds; the source must cover them plus a border of one cell.
	void CreateSobelImage(XRasterSpace<2, float> const& source, XRasterSpace<2, float> const& destination);
} // namespace XSobel
