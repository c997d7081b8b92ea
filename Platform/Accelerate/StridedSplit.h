// A split-complex array addressed as rows of elements with strides.
#pragma once

#include "vDSP.h"

#include <cstddef>

namespace AccelerateStandIn
{
	struct StridedSplit
	{
		float* re;
		float* im;
		std::ptrdiff_t step; // between elements of a row
		std::ptrdiff_t rowStep; // between rows

		// A row stride of 0 means rows of rowLength elements follow each other.
		StridedSplit(DSPSplitComplex const& split, vDSP_Stride stride, vDSP_Stride rowStride, std::size_t rowLength)
			: re(split.realp), im(split.imagp), step(stride),
			  rowStep(rowStride != 0 ? rowStride : stride * std::ptrdiff_t(rowLength))
		{
		}

		std::ptrdiff_t At(std::size_t element, std::size_t row) const
		{
			return std::ptrdiff_t(element) * step + std::ptrdiff_t(row) * rowStep;
		}
	};
}
