/*
 * Checks the platform's real FFT routines against a double-precision naive DFT. A random image is
 * put in split form by Split and transformed, and each float of the packed result is compared with
 * PackedSlots of TransformReal. The parameterised tests run every extent in the instantiation list
 * through the in-place, scratch-buffer and out-of-place 2-D forms and through a
 * forward-then-inverse round trip. Fixed-size tests pin the packed layout with an impulse and with
 * a row stride. One setup from MakeSetup serves every transform in a test, and SetupHandle
 * releases it even when an ASSERT ends the test early.
 */
#include "NaiveDFT.h"
#include "vDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
	// Powers of two: std::ilogb gives their log2.
	struct FFTExtents
	{
		// Number of real samples per row; a row holds W / 2 complex elements in the split block.
		int W;
		// Number of rows.
		int H;
	};

	// gtest finds this overload by argument-dependent lookup and uses it to print a parameter in
	// failure messages, for example "8x4".
	void PrintTo(FFTExtents const& extents, std::ostream* out)
	{
		*out << extents.W << "x" << extents.H;
	}

	struct SetupDeleter
	{
		void operator()(OpaqueFFTSetup* setup) const { destroy_fftsetup(setup); }
	};
	using SetupHandle = std::unique_ptr<OpaqueFFTSetup, SetupDeleter>;

	// One setup sized for the longer side serves both passes: 64 x 32 gives max(6, 5) = 6, and a
	// 1-D length n with H = 1 gives max(log2 n, 0).
	SetupHandle MakeSetup(int W, int H)
	{
		return SetupHandle(create_fftsetup(vDSP_Length(std::max(std::ilogb(W), std::ilogb(H))), kFFTRadix2));
	}

	// Views the first half of the vector as real parts and the second half as imaginary parts, so
	// 32 floats give realp at 0 and imagp at 16; the vector must not be resized while the view is
	// in use.
	DSPSplitComplex SplitOf(std::vector<float>& block)
	{
		return DSPSplitComplex{block.data(), block.data() + block.size() / 2};
	}

	// Float error of a length-N transform of values in [-1, 1] stays far below this.
	double Tolerance(int W, int H)
	{
		// Grows with the element count: 8 x 4 allows 3.2e-4, and 256 x 128 allows about 0.33.
		return 1e-5 * double(W) * H;
	}

	// Has no state of its own; it only carries the FFTExtents parameter to the tests.
	class RealFFT2D : public testing::TestWithParam<FFTExtents>
	{
	};
}

TEST_P(RealFFT2D, ForwardMatchesNaiveDFTInEveryPackedSlotForEveryPlacement)
{
	int const W = GetParam().W, H = GetParam().H;
	// The seed differs per extent, so 8 x 4 uses 8004 and each size gets its own data.
	std::vector<float> const image = Wendale::TestSupport::RandomValues(std::size_t(W) * H, unsigned(W * 1000 + H));
	std::vector<double> const expected =
		Wendale::TestSupport::PackedSlots(Wendale::TestSupport::TransformReal(image, W, H), W, H);
	SetupHandle setup = MakeSetup(W, H);
	// Stops here if creation failed, since every call below would otherwise get a null setup.
	ASSERT_TRUE(setup);

	std::vector<float> inPlace = Wendale::TestSupport::Split(image);
	DSPSplitComplex split = SplitOf(inPlace);
	// Row stride 0 places rows back to back; the layout test below contrasts it with a stride of
	// 6.
	fft2d_zrip(setup.get(), &split, 1, 0, std::ilogb(W), std::ilogb(H), kFFTDirection_Forward);
	// The packed result has as many floats as the image, and each slot is checked against the
	// reference.
	for (std::size_t i = 0; i < expected.size(); ++i)
		ASSERT_NEAR(inPlace[i], expected[i], Tolerance(W, H)) << "float " << i;

	// The same transform with a scratch buffer must give exactly the same bits as the in-place
	// form.
	std::vector<float> withTemp = Wendale::TestSupport::Split(image);
	// temp is also reused as scratch by the out-of-place call below.
	std::vector<float> temp(16384);
	DSPSplitComplex tempSplit = SplitOf(temp);
	DSPSplitComplex withTempSplit = SplitOf(withTemp);
	fft2d_zript(setup.get(), &withTempSplit, 1, 0, &tempSplit, std::ilogb(W), std::ilogb(H), kFFTDirection_Forward);
	EXPECT_EQ(withTemp, inPlace);

	// The out-of-place form must write the same bits into destination and leave its source
	// untouched.
	std::vector<float> source = Wendale::TestSupport::Split(image);
	std::vector<float> const sourceBefore = source;
	std::vector<float> destination(source.size());
	DSPSplitComplex sourceSplit = SplitOf(source);
	DSPSplitComplex destinationSplit = SplitOf(destination);
	fft2d_zropt(setup.get(), &sourceSplit, 1, 0, &destinationSplit, 1, 0, &tempSplit, std::ilogb(W), std::ilogb(H),
				kFFTDirection_Forward);
	EXPECT_EQ(destination, inPlace);
	EXPECT_EQ(source, sourceBefore);
}

TEST_P(RealFFT2D, ForwardThenInverseGivesTwiceWHTimesTheInput)
{
	int const W = GetParam().W, H = GetParam().H;
	// Here the image is kept in split form, so the round trip can be compared float for float.
	std::vector<float> const image =
		Wendale::TestSupport::Split(Wendale::TestSupport::RandomValues(std::size_t(W) * H, 7u));
	SetupHandle setup = MakeSetup(W, H);
	// An unnormalised forward then inverse scales by 2 W H, which is 64 for 8 x 4, so both the
	// expected value and the tolerance are multiplied by it.
	double const factor = 2.0 * W * H;

	std::vector<float> block = image;
	DSPSplitComplex split = SplitOf(block);
	fft2d_zrip(setup.get(), &split, 1, 0, std::ilogb(W), std::ilogb(H), kFFTDirection_Forward);
	fft2d_zrip(setup.get(), &split, 1, 0, std::ilogb(W), std::ilogb(H), kFFTDirection_Inverse);
	for (std::size_t i = 0; i < image.size(); ++i)
		ASSERT_NEAR(block[i], factor * image[i], Tolerance(W, H) * factor) << "float " << i;

	// An out-of-place round trip with no scratch buffer must match the in-place round trip in
	// block exactly.
	std::vector<float> source = image, spectrum(image.size()), back(image.size());
	DSPSplitComplex sourceSplit = SplitOf(source), spectrumSplit = SplitOf(spectrum), backSplit = SplitOf(back);
	fft2d_zropt(setup.get(), &sourceSplit, 1, 0, &spectrumSplit, 1, 0, nullptr, std::ilogb(W), std::ilogb(H),
				kFFTDirection_Forward);
	// This snapshot shows that the inverse leaves its input spectrum as it was.
	std::vector<float> const spectrumBefore = spectrum;
	fft2d_zropt(setup.get(), &spectrumSplit, 1, 0, &backSplit, 1, 0, nullptr, std::ilogb(W), std::ilogb(H),
				kFFTDirection_Inverse);
	EXPECT_EQ(spectrum, spectrumBefore);
	EXPECT_EQ(back, block);
}

// Square, wide and tall extents from 2 x 2 up to 256 x 128.
INSTANTIATE_TEST_SUITE_P(Extents, RealFFT2D,
						 testing::Values(FFTExtents{2, 2}, FFTExtents{4, 2}, FFTExtents{2, 4}, FFTExtents{8, 4},
										 FFTExtents{4, 8}, FFTExtents{16, 16}, FFTExtents{64, 32}, FFTExtents{32, 64},
										 FFTExtents{256, 128}),
						 [](testing::TestParamInfo<FFTExtents> const& info) {
							 // Names each instance by its extents, such as 8x4, which keeps to the
							 // letters and digits gtest accepts in names.
							 return std::to_string(info.param.W) + "x" + std::to_string(info.param.H);
						 });

TEST(RealFFT2DLayout, ImpulseAtOriginGivesExactlyTwoInEveryRealSlotAndZeroElsewhere)
{
	int const W = 8, H = 4;
	// An impulse at float 0 has a flat spectrum of ones, so PackedSlots of all ones gives the
	// packed layout; the comparison is exact rather than within a tolerance.
	std::vector<float> block(W * H, 0.0f);
	block[0] = 1.0f;
	SetupHandle setup = MakeSetup(W, H);
	DSPSplitComplex split = SplitOf(block);
	fft2d_zrip(setup.get(), &split, 1, 0, std::ilogb(W), std::ilogb(H), kFFTDirection_Forward);
	Wendale::TestSupport::Spectrum ones(W * H, 1.0);
	std::vector<double> const expected = Wendale::TestSupport::PackedSlots(ones, W, H);
	for (int i = 0; i < W * H; ++i)
		EXPECT_EQ(block[i], float(expected[i])) << "float " << i;
}

TEST(RealFFT2DLayout, RowStridesAddressRowsOfAWiderBlock)
{
	// M = 4 complex elements per row; a stride of 6 leaves 2 padding slots per row that the
	// transform must not touch.
	int const W = 8, H = 4, M = W / 2, rowStride = 6;
	std::vector<float> const image = Wendale::TestSupport::RandomValues(W * H, 3u);
	std::vector<float> const split = Wendale::TestSupport::Split(image);
	// 48 floats: real parts of the 4 rows at 0 to 23, imaginary parts starting at rowStride * H =
	// 24.
	std::vector<float> wide(2 * rowStride * H, -99.0f);
	for (int y = 0; y < H; ++y)
		for (int k = 0; k < M; ++k)
		{
			wide[y * rowStride + k] = split[y * M + k];
			// The imaginary half starts at W * H / 2 = 16 in the packed block and at 24 in the
			// wide one.
			wide[rowStride * H + y * rowStride + k] = split[W * H / 2 + y * M + k];
		}
	SetupHandle setup = MakeSetup(W, H);
	std::vector<float> packed = split;
	DSPSplitComplex packedSplit = SplitOf(packed), wideSplit = SplitOf(wide);
	fft2d_zrip(setup.get(), &packedSplit, 1, 0, std::ilogb(W), std::ilogb(H), kFFTDirection_Forward);
	// The same data with a row stride of 6 must give the same values in each row and leave -99 in
	// the padding.
	fft2d_zrip(setup.get(), &wideSplit, 1, rowStride, std::ilogb(W), std::ilogb(H), kFFTDirection_Forward);
	for (int y = 0; y < H; ++y)
		for (int k = 0; k < rowStride; ++k)
		{
			bool const inRow = k < M;
			EXPECT_EQ(wide[y * rowStride + k], inRow ? packed[y * M + k] : -99.0f);
			EXPECT_EQ(wide[rowStride * H + y * rowStride + k], inRow ? packed[W * H / 2 + y * M + k] : -99.0f);
		}
}

TEST(RealFFT1D, ForwardMatchesNaiveDFTAndInverseGivesTwiceNTimesTheInput)
{
	for (int n : {2, 8, 64})
	{
		std::vector<float> const signal = Wendale::TestSupport::RandomValues(n, unsigned(n));
		std::vector<double> const expected =
			Wendale::TestSupport::PackedSlots(Wendale::TestSupport::TransformReal(signal, n, 1), n, 1);
		// With H = 1, MakeSetup uses log2 n.
		SetupHandle setup = MakeSetup(n, 1);
		// spectrum and back each hold n floats, that is n / 2 complex values in split form.
		std::vector<float> source = Wendale::TestSupport::Split(signal), spectrum(n), back(n);
		DSPSplitComplex sourceSplit = SplitOf(source), spectrumSplit = SplitOf(spectrum), backSplit = SplitOf(back);
		fft_zropt(setup.get(), &sourceSplit, 1, &spectrumSplit, 1, nullptr, std::ilogb(n), kFFTDirection_Forward);
		for (int i = 0; i < n; ++i)
			ASSERT_NEAR(spectrum[i], expected[i], Tolerance(n, 1)) << "n " << n << " float " << i;
		fft_zropt(setup.get(), &spectrumSplit, 1, &backSplit, 1, nullptr, std::ilogb(n), kFFTDirection_Inverse);
		// The inverse again scales by 2 n, so back is compared with the split input source times 2
		// n.
		for (int i = 0; i < n; ++i)
			ASSERT_NEAR(back[i], 2.0 * n * source[i], Tolerance(n, 1) * 2 * n) << "n " << n << " float " << i;
	}
}
