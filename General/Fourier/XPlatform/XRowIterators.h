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
		explicit XRowIteratorForStoredRealRings(float* cell) : _cell(cell) {}

		float GetCell() const { return *_cell; }
		void SetCell(float const& value) { *_cell = value; }
		void StepTwice() { ++_cell; }

	private:
		float* _cell;
	};

	// The real and imaginary slot of a complex cell; Step floats per two cells.
	// A conjugating iterator negates the imaginary part both ways (a stored 0.0
	// becomes -0.0).
	template <int Step, bool Conjugate>
	class XRowIteratorForPlanarComplexRings
	{
	public:
		XRowIteratorForPlanarComplexRings(float* real, float* imaginary) : _real(real), _imaginary(imaginary) {}

		std::complex<float> GetCell() const
		{
			return std::complex<float>(*_real, Conjugate ? -*_imaginary : *_imaginary);
		}
		void SetCell(std::complex<float> const& value)
		{
			*_real = value.real();
			*_imaginary = Conjugate ? -value.imag() : value.imag();
		}
		void StepTwice()
		{
			_real += Step;
			_imaginary += Step;
		}

	private:
		float* _real;
		float* _imaginary;
	};
}
