/*
 * Checks the platform's two-dimensional complex FFT against direct double-precision sums. An
 * out-of-place forward transform of an 8 by 4 split-complex image must match the naive DFT within
 * 1e-4 and leave its source unchanged. The in-place transform must equal that result exactly, and
 * a forward then inverse pass must return count times the input.
 */
#include "NaiveDFT.h"
#include "vDSP.h"

#include <gtest/gtest.h>

TEST(ComplexFFT2D, ForwardIsThePlainDFTAndTheRoundTripGivesWHTimesTheInput)
{
	int const W = 8, H = 4, log2W = 3, log2H = 2, count = W * H;
	// There are 64 values: the first 32 are the real parts and the next 32 the imaginary parts,
	// matching the split layout.
	std::vector<float> const values = Wendale::TestSupport::RandomValues(2 * count, 11u);
	std::vector<std::complex<double>> image(count);
	for (int i = 0; i < count; ++i)
		image[i] = {values[i], values[count + i]};
	Wendale::TestSupport::Spectrum const expected = Wendale::TestSupport::Transform(image, W, H);
	// The setup is made for log2W, the larger of the two sides (3 against 2).
	FFTSetup setup = create_fftsetup(log2W, kFFTRadix2);

	std::vector<float> source = values, spectrum(2 * count);
	DSPSplitComplex sourceSplit{source.data(), source.data() + count};
	DSPSplitComplex spectrumSplit{spectrum.data(), spectrum.data() + count};
	fft2d_zopt(setup, &sourceSplit, 1, 0, &spectrumSplit, 1, 0, nullptr, log2W, log2H, kFFTDirection_Forward);
	EXPECT_EQ(source, values);
	for (int i = 0; i < count; ++i)
	{
		EXPECT_NEAR(spectrum[i], expected[i].real(), 1e-4) << i;
		EXPECT_NEAR(spectrum[count + i], expected[i].imag(), 1e-4) << i;
	}

	std::vector<float> inPlace = values;
	DSPSplitComplex inPlaceSplit{inPlace.data(), inPlace.data() + count};
	fft2d_zipt(setup, &inPlaceSplit, 1, 0, nullptr, log2W, log2H, kFFTDirection_Forward);
	EXPECT_EQ(inPlace, spectrum);
	fft2d_zipt(setup, &inPlaceSplit, 1, 0, nullptr, log2W, log2H, kFFTDirection_Inverse);
	for (int i = 0; i < 2 * count; ++i)
		EXPECT_NEAR(inPlace[i], count * values[i], 1e-4 * count) << i;
	destroy_fftsetup(setup);
}
