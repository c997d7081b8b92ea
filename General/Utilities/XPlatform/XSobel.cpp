#include "XSobel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "XRasterFunctions.h"

namespace
{
	// The running mean of every row, each row on its own: one float running sum
	// per row (add the entering sample, subtract the leaving one), each result
	// written over the first sample of its window once that sample has been read.
	template <int N>
	void RunningMeanAlongRows(XRasterSpace<N, float> const& view, unsigned int n)
	{
		float const divisor = static_cast<float>(n);
		std::ptrdiff_t const s = view.GetSteps()[0];
		std::ptrdiff_t const lead = static_cast<std::ptrdiff_t>(n - 1) * s;
		XForEachRasterRow(view.GetBounds(), [&](XMathVector<N, int> const& cell, int e) {
			float* p = view.GetAddressOfCell(cell);
			float sum = 0.0f;
			for (unsigned int k = 0; k + 1 < n; ++k)
				sum += p[static_cast<std::ptrdiff_t>(k) * s];
			for (int j = 0; j < e; ++j, p += s)
			{
				float const h = sum + p[lead];
				float const old = p[0];
				p[0] = h / divisor;
				sum = h - old;
			}
		});
	}

	// The same arithmetic for a band of rows of a plane, all rows advancing
	// together so that their running sums form independent chains: rows r of the
	// band start at base + r·rowStep. With kAdjacent (rows side by side in memory,
	// row step 1) the inner loop runs over contiguous samples and vectorises.
	template <bool kAdjacent>
	void RunningMeanOfRowBand(float* base, std::ptrdiff_t s, std::ptrdiff_t rowStep, int e, int rows, unsigned int n,
							  float* sums)
	{
		float const divisor = static_cast<float>(n);
		std::ptrdiff_t const rs = kAdjacent ? 1 : rowStep;
		std::ptrdiff_t const lead = static_cast<std::ptrdiff_t>(n - 1) * s;
		for (int r = 0; r < rows; ++r)
			sums[r] = 0.0f;
		for (unsigned int k = 0; k + 1 < n; ++k)
		{
			float const* q = base + static_cast<std::ptrdiff_t>(k) * s;
			for (int r = 0; r < rows; ++r)
				sums[r] += q[r * rs];
		}
		for (int j = 0; j < e; ++j)
		{
			float* const p = base + static_cast<std::ptrdiff_t>(j) * s;
			float const* const q = p + lead;
			for (int r = 0; r < rows; ++r)
			{
				float const h = sums[r] + q[r * rs];
				float const old = p[r * rs];
				p[r * rs] = h / divisor;
				sums[r] = h - old;
			}
		}
	}

	// The running mean of a 2-D view whose rows are known not to share memory:
	// either tight rows (step 1 along a row, rows at least a row's length apart)
	// or rows side by side (row step 1, samples of a row at least the row count
	// apart). Returns false, doing nothing, for any other layout.
	bool RunningMeanOfDistinctRows(XRasterSpace<2, float> const& view, unsigned int n)
	{
		XMathRectInt<2, int> const& bounds = view.GetBounds();
		int const e = bounds.GetExtents()[0];
		int const rows = bounds.GetExtents()[1];
		std::ptrdiff_t const s = view.GetSteps()[0];
		std::ptrdiff_t const rowStep = view.GetSteps()[1];
		if (bounds.IsEmpty())
			return true;
		float* const base = view.GetAddressOfCell(bounds.GetLeftCell());
		if (rowStep == 1 && std::abs(s) >= rows)
		{
			std::vector<float> sums(static_cast<std::size_t>(rows));
			RunningMeanOfRowBand<true>(base, s, 1, e, rows, n, sums.data());
			return true;
		}
		if (s == 1 && std::abs(rowStep) >= static_cast<std::ptrdiff_t>(e) + (n - 1))
		{
			int const kBand = 8;
			float sums[kBand];
			for (int r = 0; r < rows; r += kBand)
				RunningMeanOfRowBand<false>(base + r * rowStep, 1, rowStep, e, std::min(kBand, rows - r), n, sums);
			return true;
		}
		return false;
	}
} // namespace

template <int N>
XRasterSpace<N, float> DoMovingAverageInFirstDimension(XRasterSpace<N, float> view, unsigned int n)
{
	XASSERT(n % 2 == 1);
	XMathRectInt<N, int> bounds = view.GetBounds();
	XASSERT(static_cast<long>(bounds.GetExtents()[0]) >= static_cast<long>(n) - 1);
	int const shrink = static_cast<int>(n - 1);
	bounds.GetRight()[0] -= shrink;
	view.SetBounds(bounds);
	if constexpr (N == 2)
	{
		if (!RunningMeanOfDistinctRows(view, n))
			RunningMeanAlongRows(view, n);
	}
	else
		RunningMeanAlongRows(view, n);
	return view.GetTranslation(MakeVecSelect<N, int>(1u, shrink / 2, 0));
}

template <int N>
XRasterSpace<N, float> DoBoxFilter(XRasterSpace<N, float> view, unsigned int n)
{
	for (int k = 0; k < N; ++k)
		view = DoMovingAverageInFirstDimension(view, n).GetRemoveAxisToEnd(0);
	return view;
}

template XRasterSpace<1, float> DoMovingAverageInFirstDimension<1>(XRasterSpace<1, float>, unsigned int);
template XRasterSpace<2, float> DoMovingAverageInFirstDimension<2>(XRasterSpace<2, float>, unsigned int);
template XRasterSpace<1, float> DoBoxFilter<1>(XRasterSpace<1, float>, unsigned int);
template XRasterSpace<2, float> DoBoxFilter<2>(XRasterSpace<2, float>, unsigned int);

namespace XSobel
{
	XEdgeStrengthPlugin::XEdgeStrengthPlugin(XRasterSpace<2, float> const& destination)
		: _destination(destination), _rowStep(destination.GetSteps()[0]), _current(nullptr)
	{
	}

	void CreateSobelImage(XRasterSpace<2, float> const& source, XRasterSpace<2, float> const& destination)
	{
		XMathRectInt<2, int> const& cells = destination.GetBounds();
		if (source.GetSteps()[0] != 1 || destination.GetSteps()[0] != 1)
		{
			XEdgeStrengthPlugin plugin(destination);
			GenerateSobelGradientsForPlugin(cells, source, plugin);
			return;
		}
		// Contiguous rows: the same arithmetic as the plug-in, in a loop the
		// compiler can vectorise.
		XASSERT(source.GetBounds().Contains(cells.GetDilate(1)));
		if (cells.IsEmpty())
			return;
		int const e = cells.GetExtents()[0];
		for (int y = cells.GetLeft()[1]; y < cells.GetRight()[1]; ++y)
		{
			int const x0 = cells.GetLeft()[0];
			float const* above = source.GetAddressOfCell(MakeVector(x0 - 1, y - 1));
			float const* here = source.GetAddressOfCell(MakeVector(x0 - 1, y));
			float const* below = source.GetAddressOfCell(MakeVector(x0 - 1, y + 1));
			float* out = destination.GetAddressOfCell(MakeVector(x0, y));
			for (int i = 0; i < e; ++i)
			{
				float gy, gx;
				GetSobelGradients(above + i, here + i, below + i, 1, gy, gx);
				out[i] = std::sqrt(gy * gy + gx * gx);
			}
		}
	}
} // namespace XSobel
