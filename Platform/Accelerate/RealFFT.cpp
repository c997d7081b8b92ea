// Real split-complex FFTs over FFTW's r2c and c2r transforms.
//
// The split real image is interleaved into a row-major image in the thread's
// scratch, transformed into the half spectrum Z[v][u] (u = 0 .. W/2) beside it,
// and packed back, doubled, into the platform's layout. The inverse unpacks
// (rebuilding the conjugate halves of columns 0 and W/2), runs the
// unnormalised c2r transform and splits the rows again.
#include "FFTSetupChecks.h"
#include "FFTWPlans.h"
#include "StridedSplit.h"

#include <stdexcept>

namespace AccelerateStandIn
{
	namespace
	{
		struct RealShape
		{
			std::size_t halfColumns; // M = W / 2, elements of a split row
			std::size_t rows; // H, 1 for a one-dimensional transform
			std::size_t rowFloats; // W + 2, floats of a scratch spectrum row
			std::size_t imageRowFloats; // W, floats of a scratch image row
			std::size_t spectrumStart; // float of the scratch where the spectrum starts
		};

		// Calls rowFunction(re, im, scratchRow, index) for every row, where index(k)
		// is the offset of element k in the split row; unit steps get their own
		// instantiation so the copies vectorise.
		template <class RowFunction>
		void ForEachRow(StridedSplit const& split, RealShape const& shape, float* scratch, std::size_t pitch,
						RowFunction rowFunction)
		{
			std::ptrdiff_t const step = split.step;
			for (std::size_t y = 0; y < shape.rows; ++y)
			{
				float* re = split.re + split.At(0, y);
				float* im = split.im + split.At(0, y);
				float* row = scratch + y * pitch;
				if (step == 1)
					rowFunction(re, im, row, [](std::size_t k) { return std::ptrdiff_t(k); });
				else
					rowFunction(re, im, row, [step](std::size_t k) { return std::ptrdiff_t(k) * step; });
			}
		}

		void Interleave(StridedSplit const& in, RealShape const& shape, float* scratch)
		{
			ForEachRow(in, shape, scratch, shape.imageRowFloats,
					   [&shape](float const* re, float const* im, float* row, auto index) {
						   for (std::size_t k = 0; k < shape.halfColumns; ++k)
						   {
							   row[2 * k] = re[index(k)];
							   row[2 * k + 1] = im[index(k)];
						   }
					   });
		}

		void Deinterleave(float* scratch, RealShape const& shape, StridedSplit const& out)
		{
			ForEachRow(out, shape, scratch, shape.imageRowFloats,
					   [&shape](float* re, float* im, float const* row, auto index) {
						   for (std::size_t k = 0; k < shape.halfColumns; ++k)
						   {
							   re[index(k)] = row[2 * k];
							   im[index(k)] = row[2 * k + 1];
						   }
					   });
		}

		// Z[v][u] as a pair of floats in the padded scratch rows.
		float* Cell(float* scratch, RealShape const& shape, std::size_t u, std::size_t v)
		{
			return scratch + shape.spectrumStart + v * shape.rowFloats + 2 * u;
		}

		// Column u (0 or M) of the spectrum into column 0 of one half of the
		// packed layout: rows (v = 0, v = H/2, re 1, im 1, re 2, im 2, ...).
		void PackSpecialColumn(float* scratch, RealShape const& shape, std::size_t u, float* column,
							   std::ptrdiff_t rowStep)
		{
			column[0] = 2.0f * Cell(scratch, shape, u, 0)[0];
			if (shape.rows == 1)
				return;
			std::size_t const halfRows = shape.rows / 2;
			column[rowStep] = 2.0f * Cell(scratch, shape, u, halfRows)[0];
			for (std::size_t v = 1; v < halfRows; ++v)
			{
				float const* z = Cell(scratch, shape, u, v);
				column[std::ptrdiff_t(2 * v) * rowStep] = 2.0f * z[0];
				column[std::ptrdiff_t(2 * v + 1) * rowStep] = 2.0f * z[1];
			}
		}

		void UnpackSpecialColumn(float const* column, std::ptrdiff_t rowStep, RealShape const& shape, std::size_t u,
								 float* scratch)
		{
			float* z0 = Cell(scratch, shape, u, 0);
			z0[0] = column[0];
			z0[1] = 0.0f;
			if (shape.rows == 1)
				return;
			std::size_t const halfRows = shape.rows / 2;
			float* zHalf = Cell(scratch, shape, u, halfRows);
			zHalf[0] = column[rowStep];
			zHalf[1] = 0.0f;
			for (std::size_t v = 1; v < halfRows; ++v)
			{
				float const re = column[std::ptrdiff_t(2 * v) * rowStep];
				float const im = column[std::ptrdiff_t(2 * v + 1) * rowStep];
				float* z = Cell(scratch, shape, u, v);
				float* mirror = Cell(scratch, shape, u, shape.rows - v);
				z[0] = re;
				z[1] = im;
				mirror[0] = re;
				mirror[1] = -im;
			}
		}

		void PackSpectrum(float* scratch, RealShape const& shape, StridedSplit const& out)
		{
			ForEachRow(out, shape, Cell(scratch, shape, 0, 0), shape.rowFloats,
					   [&shape](float* re, float* im, float const* z, auto index) {
						   for (std::size_t u = 1; u < shape.halfColumns; ++u)
						   {
							   re[index(u)] = 2.0f * z[2 * u];
							   im[index(u)] = 2.0f * z[2 * u + 1];
						   }
					   });
			PackSpecialColumn(scratch, shape, 0, out.re, out.rowStep);
			PackSpecialColumn(scratch, shape, shape.halfColumns, out.im, out.rowStep);
		}

		void UnpackSpectrum(StridedSplit const& in, RealShape const& shape, float* scratch)
		{
			ForEachRow(in, shape, Cell(scratch, shape, 0, 0), shape.rowFloats,
					   [&shape](float const* re, float const* im, float* z, auto index) {
						   for (std::size_t u = 1; u < shape.halfColumns; ++u)
						   {
							   z[2 * u] = re[index(u)];
							   z[2 * u + 1] = im[index(u)];
						   }
					   });
			UnpackSpecialColumn(in.re, in.rowStep, shape, 0, scratch);
			UnpackSpecialColumn(in.im, in.rowStep, shape, shape.halfColumns, scratch);
		}

		// log2Rows of 0 is the one-dimensional transform.
		void TransformReal(FFTSetup setup, StridedSplit const& in, StridedSplit const& out, vDSP_Length log2Columns,
						   vDSP_Length log2Rows, FFTDirection direction)
		{
			CheckTransformArguments(setup, log2Columns, log2Rows, direction);
			if (log2Columns < 1)
				throw std::invalid_argument("real FFT needs at least 2 columns");
			PlanKey const key{TransformKind::Real, unsigned(log2Columns), unsigned(log2Rows), direction};
			std::size_t const columns = std::size_t(1) << log2Columns, rows = std::size_t(1) << log2Rows;
			RealShape const shape{columns / 2, rows, columns + 2, columns, GetRealSpectrumStart(key)};
			float* scratch = GetThreadScratch(GetScratchFloats(key));
			fftwf_plan plan = GetPlan(key, scratch);
			if (direction == kFFTDirection_Forward)
			{
				Interleave(in, shape, scratch);
				ExecutePlan(key, plan, scratch);
				PackSpectrum(scratch, shape, out);
			}
			else
			{
				UnpackSpectrum(in, shape, scratch);
				ExecutePlan(key, plan, scratch);
				Deinterleave(scratch, shape, out);
			}
		}

		void TransformReal2D(FFTSetup setup, DSPSplitComplex const* in, vDSP_Stride inStride, vDSP_Stride inRowStride,
							 DSPSplitComplex const* out, vDSP_Stride outStride, vDSP_Stride outRowStride,
							 vDSP_Length log2Columns, vDSP_Length log2Rows, FFTDirection direction)
		{
			if (log2Columns < 1 || log2Rows < 1)
				throw std::invalid_argument("real 2-D FFT needs at least 2 columns and 2 rows");
			std::size_t const rowLength = std::size_t(1) << (log2Columns - 1);
			TransformReal(setup, StridedSplit(*in, inStride, inRowStride, rowLength),
						  StridedSplit(*out, outStride, outRowStride, rowLength), log2Columns, log2Rows, direction);
		}
	}
}

using namespace AccelerateStandIn;

void fft2d_zrip(FFTSetup setup, DSPSplitComplex const* ioData, vDSP_Stride strideInRow, vDSP_Stride strideInCol,
				vDSP_Length log2nInCol, vDSP_Length log2nInRow, FFTDirection direction)
{
	TransformReal2D(setup, ioData, strideInRow, strideInCol, ioData, strideInRow, strideInCol, log2nInCol, log2nInRow,
					direction);
}

void fft2d_zript(FFTSetup setup, DSPSplitComplex const* ioData, vDSP_Stride strideInRow, vDSP_Stride strideInCol,
				 DSPSplitComplex const*, vDSP_Length log2nInCol, vDSP_Length log2nInRow, FFTDirection direction)
{
	TransformReal2D(setup, ioData, strideInRow, strideInCol, ioData, strideInRow, strideInCol, log2nInCol, log2nInRow,
					direction);
}

void fft2d_zropt(FFTSetup setup, DSPSplitComplex const* signal, vDSP_Stride signalStrideInRow,
				 vDSP_Stride signalStrideInCol, DSPSplitComplex const* result, vDSP_Stride resultStrideInRow,
				 vDSP_Stride resultStrideInCol, DSPSplitComplex const*, vDSP_Length log2nInCol, vDSP_Length log2nInRow,
				 FFTDirection direction)
{
	TransformReal2D(setup, signal, signalStrideInRow, signalStrideInCol, result, resultStrideInRow, resultStrideInCol,
					log2nInCol, log2nInRow, direction);
}

void fft_zropt(FFTSetup setup, DSPSplitComplex const* signal, vDSP_Stride signalStride, DSPSplitComplex const* result,
			   vDSP_Stride resultStride, DSPSplitComplex const*, vDSP_Length log2n, FFTDirection direction)
{
	if (log2n < 1)
		throw std::invalid_argument("real FFT needs at least 2 samples");
	std::size_t const length = std::size_t(1) << (log2n - 1);
	TransformReal(setup, StridedSplit(*signal, signalStride, 0, length), StridedSplit(*result, resultStride, 0, length),
				  log2n, 0, direction);
}
