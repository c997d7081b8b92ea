// Row iterators of the stored rings. Each moves two cells along a row per step.
#pragma once

#include <complex>

namespace XFFT
{
	// One float per cell; even and odd columns lie in separate halves, so two
	// cells along a row are one float apart.
	class XRowIteratorForStoredRealRings
	{
	public:
		explicit XRowIteratorForStoredRealRings(float* cell) : mCell(cell) {}

		float GetCell() const { return *mCell; }
		void SetCell(float const& value) { *mCell = value; }
		void StepTwice() { ++mCell; }

	private:
		float* mCell;
	};

	// The real and imaginary slot of a complex cell; Step floats per two cells.
	// A conjugating iterator negates the imaginary part both ways (a stored 0.0
	// becomes -0.0).
	template <int Step, bool Conjugate>
	class XRowIteratorForPlanarComplexRings
	{
	public:
		XRowIteratorForPlanarComplexRings(float* real, float* imaginary) : mReal(real), mImaginary(imaginary) {}

		std::complex<float> GetCell() const
		{
			return std::complex<float>(*mReal, Conjugate ? -*mImaginary : *mImaginary);
		}
		void SetCell(std::complex<float> const& value)
		{
			*mReal = value.real();
			*mImaginary = Conjugate ? -value.imag() : value.imag();
		}
		void StepTwice()
		{
			mReal += Step;
			mImaginary += Step;
		}

	private:
		float* mReal;
		float* mImaginary;
	};
}
