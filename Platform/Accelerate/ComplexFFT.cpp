// Complex 2-D split-complex FFTs over FFTW's split-array DFT. The planar data
// are gathered into the thread's scratch, transformed in place and scattered.
#include "FFTSetupChecks.h"
#include "FFTWPlans.h"
#include "StridedSplit.h"

namespace AccelerateStandIn
{
	namespace
	{
		// Reads the whole input into the thread's scratch before writing any output, so `in` and
		// `out` may name the same arrays, as fft2d_zipt passes them.
		void TransformComplex2D(FFTSetup setup, DSPSplitComplex const* in, vDSP_Stride inStride,
								vDSP_Stride inRowStride, DSPSplitComplex const* out, vDSP_Stride outStride,
								vDSP_Stride outRowStride, vDSP_Length log2Columns, vDSP_Length log2Rows,
								FFTDirection direction)
		{
			// Checks the arguments before any scratch or plan is taken, so a bad call throws
			// std::invalid_argument and allocates nothing.
			CheckTransformArguments(setup, log2Columns, log2Rows, direction);
			std::size_t const columns = std::size_t(1) << log2Columns;
			std::size_t const rows = std::size_t(1) << log2Rows;
			StridedSplit const source(*in, inStride, inRowStride, columns);
			StridedSplit const destination(*out, outStride, outRowStride, columns);
			PlanKey const key{TransformKind::Complex, unsigned(log2Columns), unsigned(log2Rows), direction};
			// Scratch holds columns × rows real parts, then as many imaginary parts; for 8 columns
			// and 4 rows that is 64 floats, with the imaginary parts starting at re + 32.
			float* re = GetThreadScratch(GetScratchFloats(key));
			float* im = re + columns * rows;
			// The plan is made on the first call for this key, on this scratch block, and is
			// cached for later calls.
			fftwf_plan plan = GetPlan(key, re);
			for (std::size_t y = 0; y < rows; ++y)
				for (std::size_t x = 0; x < columns; ++x)
				{
					re[y * columns + x] = source.re[source.At(x, y)];
					im[y * columns + x] = source.im[source.At(x, y)];
				}
			// Transforms in place; an inverse swaps the real and imaginary arrays as its plan was
			// made, and no scaling is applied.
			ExecutePlan(key, plan, re);
			for (std::size_t y = 0; y < rows; ++y)
				for (std::size_t x = 0; x < columns; ++x)
				{
					destination.re[destination.At(x, y)] = re[y * columns + x];
					destination.im[destination.At(x, y)] = im[y * columns + x];
				}
		}
	}
}

using namespace AccelerateStandIn;

// In place: the same arrays and strides serve as input and output.
void fft2d_zipt(FFTSetup setup, DSPSplitComplex const* ioData, vDSP_Stride strideInRow, vDSP_Stride strideInCol,
				DSPSplitComplex const*, vDSP_Length log2nInCol, vDSP_Length log2nInRow, FFTDirection direction)
{
	TransformComplex2D(setup, ioData, strideInRow, strideInCol, ioData, strideInRow, strideInCol, log2nInCol,
					   log2nInRow, direction);
}

void fft2d_zopt(FFTSetup setup, DSPSplitComplex const* signal, vDSP_Stride signalStrideInRow,
				vDSP_Stride signalStrideInCol, DSPSplitComplex const* result, vDSP_Stride resultStrideInRow,
				vDSP_Stride resultStrideInCol, DSPSplitComplex const*, vDSP_Length log2nInCol, vDSP_Length log2nInRow,
				FFTDirection direction)
{
	TransformComplex2D(setup, signal, signalStrideInRow, signalStrideInCol, result, resultStrideInRow,
					   resultStrideInCol, log2nInCol, log2nInRow, direction);
}
