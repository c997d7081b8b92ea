/*
 * Tests colour-space conversions on one-row raster views. It covers the luminance of white at each
 * depth and as a float, luminance shifts with one clamped offset, and float-to-integer clamping
 * and rounding. It also checks grey through LRG, residuals that force black, assertions that fire
 * before any write, disjoint views, and RGB→LRG→RGB round trips. Pixels wraps samples as a 3-D
 * view with axes x, row and channel.
 */
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "XColourSpaceConversions.h"
#include "XException.h"

namespace
{
	typedef XMathRectInt<2, int> C2;
	typedef XMathRectInt<3, int> C3;

	// Interleaved pixels, w wide and one row high, with c channels.
	template <class T>
	class Pixels
	{
	public:
		// The strides (channels, size, 1) step x over whole pixels and channels by one sample. Six
		// samples with three channels make two pixels. The view points into _samples, the member
		// copy, which is built first because it is declared first.
		Pixels(std::vector<T> const& samples, int channels)
			: _samples(samples), _view(C3(MakeVector(0, 0, 0), MakeVector(int(samples.size()) / channels, 1, channels)),
									   MakeVector(channels, int(samples.size()), 1), _samples.data())
		{
		}
		XRasterSpace<3, T> const& View() const { return _view; }
		std::vector<T> const& Samples() const { return _samples; }

	private:
		std::vector<T> _samples;
		XRasterSpace<3, T> _view;
	};

	// Row(w) is row 0 from x 0 to w.
	C2 Row(int w)
	{
		return MakeRect(0, 0, w, 1);
	}

	TEST(Colour, LuminanceOfWhite)
	{
		Pixels<unsigned char> const white8({255, 255, 255}, 3);
		Pixels<unsigned short> const white16({32768, 32768, 32768}, 3);
		unsigned char y8 = 0;
		unsigned short y16 = 0;
		float yf = 0;
		CopyLuminanceComponentFromRGB(white8.View(), MakeRasterSpaceFromConstant(y8, C2(Row(1))));
		// These values fit a white luminance of 0.999876 with truncated integer results: × 255
		// gives 254.97, stored as 254, and × 32768 gives 32763.9, stored as 32763.
		EXPECT_EQ(y8, 254);
		CopyLuminanceComponentFromRGB(white8.View(), MakeRasterSpaceFromConstant(y16, C2(Row(1))));
		EXPECT_EQ(y16, 32763);
		CopyLuminanceComponentFromRGB(white8.View(), MakeRasterSpaceFromConstant(yf, C2(Row(1))));
		EXPECT_FLOAT_EQ(yf, 0.999876f);
		CopyLuminanceComponentFromRGB(white16.View(), MakeRasterSpaceFromConstant(y8, C2(Row(1))));
		EXPECT_EQ(y8, 254);
		CopyLuminanceComponentFromRGB(white16.View(), MakeRasterSpaceFromConstant(y16, C2(Row(1))));
		EXPECT_EQ(y16, 32763);
		CopyLuminanceComponentFromRGB(white16.View(), MakeRasterSpaceFromConstant(yf, C2(Row(1))));
		EXPECT_FLOAT_EQ(yf, 0.999876f);
	}

	template <class T>
	std::vector<T> ChangeLuminance(std::vector<T> const& rgb, float l)
	{
		Pixels<T> pixels(rgb, 3);
		// The same target luminance l is given to every pixel of the row.
		ChangeLuminanceComponentOfRGB(MakeRasterSpaceFromConstant(l, C2(Row(int(rgb.size()) / 3))), pixels.View());
		return pixels.Samples();
	}

	TEST(Colour, ChangeLuminanceMovesAllChannelsByOneClampedOffset)
	{
		typedef std::vector<unsigned char> V8;
		typedef std::vector<unsigned short> V16;
		// The offset itself is clamped: red already at 255 leaves no room upward, so nothing
		// moves.
		EXPECT_EQ(ChangeLuminance(V8{255, 0, 0}, 1.0f), (V8{255, 0, 0}));
		EXPECT_EQ(ChangeLuminance(V8{100, 100, 100, 0, 0, 0}, 0.5f), (V8{128, 128, 128, 128, 128, 128}));
		// All three channels move by the same +3.
		EXPECT_EQ(ChangeLuminance(V8{200, 100, 50}, 0.5f), (V8{203, 103, 53}));
		EXPECT_EQ(ChangeLuminance(V16{0, 0, 0}, 0.5f), (V16{16384, 16384, 16384}));
		// The result is 16388, not 16384, which fits white reading 32763.9 as in LuminanceOfWhite:
		// 16384 - 32763.9 = -16379.9, and 32768 - 16379.9 ≈ 16388.
		EXPECT_EQ(ChangeLuminance(V16{32768, 32768, 32768}, 0.5f), (V16{16388, 16388, 16388}));
		// A NaN target luminance yields black.
		EXPECT_EQ(ChangeLuminance(V8{10, 20, 30}, std::numeric_limits<float>::quiet_NaN()), (V8{0, 0, 0}));
	}

	TEST(Colour, FloatVectorsToRGBClampAndRound)
	{
		XMathVector<3, float> colour = MakeVector(1.0f, 0.5f, -0.2f);
		Pixels<unsigned char> eight({9, 9, 9}, 3);
		// 0.5 × 255 = 127.5 rounds to 128, and -0.2 clamps to 0.
		CopyCFloatVectorToRGB(MakeRasterSpaceFromConstant(colour, C2(Row(1))), eight.View());
		EXPECT_EQ(eight.Samples(), (std::vector<unsigned char>{255, 128, 0}));
		colour = MakeVector(1.7f, 0.5f, 0.0f);
		Pixels<unsigned short> sixteen({9, 9, 9}, 3);
		CopyCFloatVectorToRGB(MakeRasterSpaceFromConstant(colour, C2(Row(1))), sixteen.View());
		// 1.7 clamps to 32768, the 16-bit full scale here.
		EXPECT_EQ(sixteen.Samples(), (std::vector<unsigned short>{32768, 16384, 0}));
	}

	TEST(Colour, GreyThroughLRG)
	{
		Pixels<unsigned char> const grey({0, 77, 128, 255}, 1);
		// The samples start at -1 so that unwritten samples show.
		Pixels<float> lrg(std::vector<float>(16, -1.0f), 4);
		CopyRGBToLRG(grey.View(), lrg.View());
		// Index 4 is pixel 1's first channel. Every pixel's three other channels must be 0.
		EXPECT_FLOAT_EQ(lrg.Samples()[4], 77.0f / 255.0f);
		for (int i = 0; i < 4; ++i)
			for (int c = 1; c < 4; ++c)
				EXPECT_EQ(lrg.Samples()[i * 4 + c], 0.0f);

		Pixels<unsigned char> back1(std::vector<unsigned char>(4, 0), 1);
		CopyLRGToRGB(lrg.View(), back1.View());
		EXPECT_EQ(back1.Samples(), grey.Samples());
		Pixels<unsigned char> back3(std::vector<unsigned char>(12, 0), 3);
		Pixels<float> lOnly(std::vector<float>{0.0f, 77.0f / 255.0f, 128.0f / 255.0f, 1.0f}, 1);
		// A one-channel L input fills all three RGB channels with the grey.
		CopyLRGToRGB(lOnly.View(), back3.View());
		EXPECT_EQ(back3.Samples(), (std::vector<unsigned char>{0, 0, 0, 77, 77, 77, 128, 128, 128, 255, 255, 255}));
	}

	TEST(Colour, ResidualsSpanningMoreThanOneGiveBlack)
	{
		Pixels<float> const lrg({0.5f, -0.6f, 0.5f, 0.0f, 0.2f, 0.1f, -0.1f, 0.0f}, 4);
		Pixels<unsigned char> rgb(std::vector<unsigned char>(6, 9), 3);
		CopyLRGToRGB(lrg.View(), rgb.View());
		EXPECT_EQ(rgb.Samples()[0], 0);
		EXPECT_EQ(rgb.Samples()[1], 0);
		EXPECT_EQ(rgb.Samples()[2], 0);
		EXPECT_EQ(rgb.Samples()[3], 77); // 0.3 · 255 = 76.5, rounded
		// 51 is 0.2 · 255.
		EXPECT_EQ(rgb.Samples()[5], 51);
	}

	TEST(Colour, UnsupportedChannelCountsAssertBeforeWriting)
	{
		Pixels<unsigned char> rgb({1, 2, 3}, 3);
		Pixels<float> three(std::vector<float>(3, -1.0f), 3);
		EXPECT_THROW(CopyRGBToLRG(rgb.View(), three.View()), XAssertionFailedException);
		EXPECT_THROW(CopyLRGToRGB(three.View(), rgb.View()), XAssertionFailedException);
		Pixels<unsigned char> four({1, 2, 3, 4}, 4);
		float l = 0.5f;
		EXPECT_THROW(ChangeLuminanceComponentOfRGB(MakeRasterSpaceFromConstant(l, C2(Row(1))), four.View()),
					 XAssertionFailedException);
		// These checks confirm that the failed calls wrote nothing.
		EXPECT_EQ(three.Samples()[0], -1.0f);
		EXPECT_EQ(four.Samples()[0], 1);
	}

	TEST(Colour, DisjointViewsLeaveTheDestinationUntouched)
	{
		Pixels<unsigned char> const rgb({1, 2, 3}, 3);
		float y = -1.0f;
		// The destination rectangle lies outside the one-pixel source, so nothing is written.
		CopyLuminanceComponentFromRGB(rgb.View(), MakeRasterSpaceFromConstant(y, C2(MakeRect(5, 5, 6, 6))));
		EXPECT_EQ(y, -1.0f);
	}

	template <class T>
	void ExpectEveryColourSurvivesTheLRGRoundTrip(int levelStep)
	{
		// One row per red level: all green and blue levels.
		std::vector<int> levels;
		// A step of 1 gives 256 levels. A step of 5 gives 0 to 250 (51 levels) plus 255, which
		// makes 52.
		for (int v = 0; v < 255; v += levelStep)
			levels.push_back(v);
		levels.push_back(255);
		int const n = int(levels.size());
		// The scale converts an 8-bit level to T's full scale before the cast truncates it.
		float const scale = GetNormalisedFullScale<T>() / 255.0f;
		std::vector<T> rgb(std::size_t(n) * n * 3);
		std::vector<float> lrg(std::size_t(n) * n * 4);
		std::vector<T> back(rgb.size());
		// One row holds every green and blue pair for one red level, and the buffers are reused
		// for each red level in turn, so the whole cube is checked.
		XRasterSpace<3, T> const in(C3(MakeVector(0, 0, 0), MakeVector(n * n, 1, 3)), MakeVector(3, 3 * n * n, 1),
									rgb.data());
		XRasterSpace<3, float> const mid(C3(MakeVector(0, 0, 0), MakeVector(n * n, 1, 4)), MakeVector(4, 4 * n * n, 1),
										 lrg.data());
		XRasterSpace<3, T> const out(C3(MakeVector(0, 0, 0), MakeVector(n * n, 1, 3)), MakeVector(3, 3 * n * n, 1),
									 back.data());
		int mismatches = 0;
		for (int r : levels)
		{
			for (int g = 0; g < n; ++g)
				for (int b = 0; b < n; ++b)
				{
					std::size_t const i = (std::size_t(g) * n + b) * 3;
					rgb[i] = T(float(r) * scale);
					rgb[i + 1] = T(float(levels[g]) * scale);
					rgb[i + 2] = T(float(levels[b]) * scale);
				}
			CopyRGBToLRG(in, mid);
			CopyLRGToRGB(mid, out);
			// Each red level whose row differs anywhere counts once.
			mismatches += int(rgb != back);
		}
		EXPECT_EQ(mismatches, 0);
	}

	TEST(Colour, EveryEightBitColourSurvivesTheLRGRoundTrip)
	{
		ExpectEveryColourSurvivesTheLRGRoundTrip<unsigned char>(1);
	}

	TEST(Colour, SixteenBitColoursSurviveTheLRGRoundTrip)
	{
		ExpectEveryColourSurvivesTheLRGRoundTrip<unsigned short>(5);
	}
} // namespace
