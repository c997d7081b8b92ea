#include "XSobel.h"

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

// The same arithmetic for a plane whose rows lie side by side in memory (step 1
// across rows, as after the axes of a tight plane are swapped): all rows advance
// together, so the inner loop runs over contiguous samples.
void RunningMeanAcrossAdjacentRows(XRasterSpace<2, float> const& view, unsigned int n)
{
	float const divisor = static_cast<float>(n);
	std::ptrdiff_t const s = view.GetSteps()[0];
	std::ptrdiff_t const lead = static_cast<std::ptrdiff_t>(n - 1) * s;
	int const e = view.GetBounds().GetExtents()[0];
	int const rows = view.GetBounds().GetExtents()[1];
	std::vector<float> sums(static_cast<std::size_t>(rows), 0.0f);
	float* const base = view.GetAddressOfCell(view.GetBounds().GetLeftCell());
	for (unsigned int k = 0; k + 1 < n; ++k)
	{
		float const* q = base + static_cast<std::ptrdiff_t>(k) * s;
		for (int r = 0; r < rows; ++r)
			sums[r] += q[r];
	}
	for (int j = 0; j < e; ++j)
	{
		float* const p = base + static_cast<std::ptrdiff_t>(j) * s;
		float const* const q = p + lead;
		float* const sum = sums.data();
		for (int r = 0; r < rows; ++r)
		{
			float const h = sum[r] + q[r];
			float const old = p[r];
			p[r] = h / divisor;
			sum[r] = h - old;
		}
	}
}

template <int N>
bool HasDistinctAdjacentRows(XRasterSpace<N, float> const& view)
{
	if constexpr (N == 2)
		return view.GetSteps()[1] == 1 && std::abs(view.GetSteps()[0]) >= view.GetBounds().GetExtents()[1] &&
			   !view.GetBounds().IsEmpty();
	else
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
		if (HasDistinctAdjacentRows(view))
			RunningMeanAcrossAdjacentRows(view, n);
		else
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
	: mDestination(destination), mRowStep(destination.GetSteps()[0]), mCurrent(nullptr)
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
