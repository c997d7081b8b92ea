/*
 * Runs the pixel-map conversion functions on one-pixel maps. The functions covered copy between
 * modes and depths, read and write luminance and float colour, mask, upsample and clear. Each case
 * builds a source or target with the Pixel helper, runs one function, and compares the channel
 * samples read back. The expected values treat 32768 as full scale for 16-bit samples and 255 for
 * 8-bit samples.
 */
#include <gtest/gtest.h>

#include <vector>

#include "XException.h"
#include "XPSPixelMapFunctions.h"

namespace
{
	XMathRectInt<2, int> Box(int lx, int ly, int rx, int ry)
	{
		return XMathRectInt<2, int>(MakeVector<int>(lx, ly), MakeVector<int>(rx, ry));
	}

	// One pixel of a mode, with its own storage.
	struct Pixel
	{
		// Sixteen bytes cover the widest pixel used here, four 16-bit channels. The bytes member
		// must be declared before map, because map is built from bytes.data().
		explicit Pixel(long mode, std::vector<unsigned short> samples = {})
			: bytes(16, 0), map(Box(0, 0, 1, 1), mode, bytes.data())
		{
			for (size_t c = 0; c < samples.size(); ++c)
				Set(static_cast<int>(c), samples[c]);
		}
		// Writes sample c at the map's depth, so an 8-bit map keeps only the low byte of v.
		void Set(int c, unsigned short v)
		{
			if (map.Is8Bit())
				map.GetRasterSpace8()[MakeVector<int>(0, 0, c)] = static_cast<unsigned char>(v);
			else
				map.GetRasterSpace16()[MakeVector<int>(0, 0, c)] = v;
		}
		std::vector<unsigned short> Get() const
		{
			std::vector<unsigned short> v;
			for (int c = 0; c < map.GetChannelCount(); ++c)
				v.push_back(map.Is8Bit() ? map.GetRasterSpace8()[MakeVector<int>(0, 0, c)]
										 : map.GetRasterSpace16()[MakeVector<int>(0, 0, c)]);
			return v;
		}
		std::vector<unsigned char> bytes;
		XPSPixelMap map;
	};

	typedef std::vector<unsigned short> Samples;
}

TEST(PixelMapFunctions, CopyPixelMapConvertsModesAndDepths)
{
	struct Case
	{
		long from;
		Samples in;
		long to;
		Samples out;
	};
	// The 8-bit to 16-bit cases match sample × 32768 / 255 rounded (128 gives 16448.25 → 16448,
	// 100 gives 12849.9 → 12850). The 16-bit to 8-bit cases drop the fraction (32767 gives 254.99
	// → 254, 16384 gives 127.5 → 127).
	Case const cases[] = {
		{kWPModeGrey, {255}, kWPModeGrey16, {32768}},       {kWPModeGrey, {128}, kWPModeGrey16, {16448}},
		{kWPModeGrey16, {32768}, kWPModeGrey, {255}},       {kWPModeGrey16, {32767}, kWPModeGrey, {254}},
		{kWPModeGrey16, {16384}, kWPModeGrey, {127}},       {kWPModeRGB, {255, 0, 0}, kWPModeGrey, {76}},
		{kWPModeRGB, {255, 255, 255}, kWPModeGrey, {254}},  {kWPModeGrey, {100}, kWPModeRGB16, {12850, 12850, 12850}},
		{kWPModeRGB16, {1, 2, 3}, kWPModeRGB16, {1, 2, 3}},
	};
	for (Case const& c : cases)
	{
		Pixel source(c.from, c.in);
		Pixel destination(c.to);
		CopyPixelMap(source.map, destination.map);
		EXPECT_EQ(c.out, destination.Get()) << c.from << " -> " << c.to;
	}
}

TEST(PixelMapFunctions, CopyBetweenDisjointMapsWritesNothing)
{
	std::vector<unsigned char> a(4, 9), b(4, 0);
	XPSPixelMap source(Box(0, 0, 2, 2), kWPModeGrey, a.data());
	XPSPixelMap destination(Box(5, 5, 7, 7), kWPModeGrey, b.data());
	// The copy covers only the overlap of the two boxes, and here that overlap is empty, so the
	// returned map is empty and b stays all zero.
	EXPECT_TRUE(CopyPixelMap(source, destination).GetBounds().IsEmpty());
	EXPECT_EQ(std::vector<unsigned char>(4, 0), b);
}

TEST(PixelMapFunctions, LuminanceReadsAndWrites)
{
	float luminance = 0;
	// A 1 × 1 float plane placed over a single local variable, so each call's result can be read
	// straight from luminance.
	XRasterSpace<2, float> plane(XMathRectInt<2, int>(MakeVector<int>(1, 1)), &luminance);
	CopyLuminanceComponentFromPixelMap(Pixel(kWPModeGrey, {255}).map, plane);
	EXPECT_EQ(1.0f, luminance);
	CopyLuminanceComponentFromPixelMap(Pixel(kWPModeRGB, {255, 255, 255}).map, plane);
	// White in RGB gives slightly less than 1, while white in grey gives exactly 1.
	EXPECT_FLOAT_EQ(0.999876f, luminance);

	struct Case
	{
		float value;
		long mode;
		Samples out;
	};
	// Values outside 0..1 are clamped (1.2 gives 255, -0.1 gives 0), and 0.5 gives 128 in 8 bits
	// and 16384 in 16 bits.
	Case const cases[] = {
		{1.2f, kWPModeGrey, {255}},     {-0.1f, kWPModeGrey16, {0}},         {0.5f, kWPModeGrey, {128}},
		{0.5f, kWPModeGrey16, {16384}}, {0.5f, kWPModeRGB, {128, 128, 128}},
	};
	for (Case const& c : cases)
	{
		luminance = c.value;
		Pixel target(c.mode);
		CopyFloatLuminanceToPixelMap(plane, target.map);
		EXPECT_EQ(c.out, target.Get()) << c.value << " mode " << c.mode;
	}

	Pixel rgb(kWPModeRGB, {200, 100, 50});
	RemoveLuminanceComponentOfPixelMap(rgb.map);
	// In this case each RGB channel rises by 3, and the grey pixel is left unchanged.
	EXPECT_EQ((Samples{203, 103, 53}), rgb.Get());
	Pixel grey(kWPModeGrey, {77});
	RemoveLuminanceComponentOfPixelMap(grey.map);
	EXPECT_EQ(Samples{77}, grey.Get());

	XMathVector<3, float> colour = MakeVector(0.5f, 0.5f, 0.5f);
	XRasterSpace<2, XMathVector<3, float>> colours(XMathRectInt<2, int>(MakeVector<int>(1, 1)), &colour);
	// Writing a colour vector into a grey map fails an assertion before anything is written.
	EXPECT_THROW(CopyCFloatVectorToPixelMap(colours, grey.map), XAssertionFailedException);
	EXPECT_EQ(Samples{77}, grey.Get());
}

TEST(PixelMapFunctions, FloatResultsAtZeroStrengthReturnTheInput)
{
	// A float colour a hair below k/255 (or k/32768) is written back as k.
	for (long mode : {kWPModeGrey, kWPModeRGB, kWPModeGrey16, kWPModeRGB16})
	{
		float const full = XPSPixelMap::Is8Bit(mode) ? 255.0f : 32768.0f;
		int const channels = XPSPixelMap::GetChannelCount(mode);
		for (int k : {0, 1, 77, 128, 254, 255})
		{
			std::vector<float> lrg(4, 0.0f);
			// The value sits just below k / full, and the expected result is still k, so the write
			// rounds rather than truncates.
			lrg[0] = k / full - 1e-6f;
			// The view has one plane for one-channel modes and four otherwise, with only plane 0
			// non-zero, yet every channel is expected to read k.
			XRasterSpace<3, float> view(XMathRectInt<3, int>(MakeVector<int>(1, 1, channels == 1 ? 1 : 4)), lrg.data());
			Pixel target(mode);
			CopyLRGToPixelMap(view, target.map);
			EXPECT_EQ(Samples(channels, static_cast<unsigned short>(k)), target.Get()) << mode << " " << k;
		}
	}
}

TEST(PixelMapFunctions, MaskPutsTheInputBackWhereUnselected)
{
	std::vector<unsigned char> maskValues = {0, 1, 255, 0};
	XRasterSpace<2, unsigned char> mask(XMathRectInt<2, int>(MakeVector<int>(4, 1)), maskValues.data());
	std::vector<unsigned short> result = {1000, 2000, 3000, 4000};
	std::vector<unsigned char> input = {255, 128, 7, 128};
	XPSPixelMap resultMap(Box(0, 0, 4, 1), kWPModeGrey16, result.data());
	XPSPixelMap inputMap(Box(0, 0, 4, 1), kWPModeGrey, input.data());
	// Where the mask is 0 the input is copied in at 16 bits (255 gives 32768, 128 gives 16448).
	// Any non-zero mask value, even 1, keeps the result.
	MaskPixelMap(mask, resultMap, inputMap);
	EXPECT_EQ((std::vector<unsigned short>{32768, 2000, 3000, 16448}), result);

	std::vector<unsigned char> rgb(12, 0);
	XPSPixelMap rgbMap(Box(0, 0, 4, 1), kWPModeRGB, rgb.data());
	// Masking an RGB result with a grey input fails an assertion.
	EXPECT_THROW(MaskPixelMap(mask, rgbMap, inputMap), XAssertionFailedException);
}

TEST(PixelMapFunctions, UpSamplingRepeatsCoarsePixelsInBlocks)
{
	std::vector<unsigned char> coarse = {1, 2, 3, 4};
	XPSPixelMap coarseMap(Box(0, 0, 2, 2), kWPModeGrey, coarse.data());
	std::vector<unsigned char> fine(8 * 4, 0);
	XPSPixelMap fineMap(Box(-2, 0, 6, 4), kWPModeGrey, fine.data());
	// Each coarse pixel becomes a 2 × 2 block at fine x 0..3, and the fine columns -2, -1, 4 and 5
	// lie outside the upsampled box and stay 0.
	CopyWithUpSampling(coarseMap, fineMap, MakeVector<int>(2, 2));
	std::vector<unsigned char> const expected = {0, 0, 1, 1, 2, 2, 0, 0, 0, 0, 1, 1, 2, 2, 0, 0,
												 0, 0, 3, 3, 4, 4, 0, 0, 0, 0, 3, 3, 4, 4, 0, 0};
	EXPECT_EQ(expected, fine);
}

TEST(PixelMapFunctions, ClearZeroesEverySample)
{
	Pixel rgb16(kWPModeRGB16, {1, 2, 3});
	// Clearing zeroes every channel at 16 bits as well.
	ClearPixelMap(rgb16.map);
	EXPECT_EQ((Samples{0, 0, 0}), rgb16.Get());
}
