// The estimate's pixel blocks and the vector-maths wrapper over them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "XException.h"
#include "XMathFuncWrapper.h"

namespace
{
	// Dereferences the shared wrapper on every call; the tests below reach all of its vector
	// operations through this.
	XMathFuncWrapper const& W()
	{
		return *GetXMathFuncWrapper();
	}

	// Makes a float block and copies the given values into it from index 0, treating the data as
	// packed rows. CreateBuffer takes the channel type 2 before the channel count, as the first
	// test checks.
	XWdnBuffer Block(int w, int h, std::vector<float> const& values = {}, int channels = 1)
	{
		XWdnBuffer b;
		EXPECT_TRUE(b.CreateBuffer(w, h, kWdnBufferFloat, 2, channels, 8, true));
		for (std::size_t i = 0; i < values.size(); ++i)
			b.GetDataPtr()[i] = values[i];
		return b;
	}

	// Each sample is its index.
	XWdnBuffer Indexed(int w, int h)
	{
		XWdnBuffer b = Block(w, h);
		for (int i = 0; i < w * h; ++i)
			b.GetDataPtr()[i] = static_cast<float>(i);
		return b;
	}

	// Reads width × height × channels floats from the start of the data, which assumes there is no
	// padding between rows.
	std::vector<float> Values(XWdnBuffer const& b)
	{
		return std::vector<float>(b.GetDataPtr(),
								  b.GetDataPtr() + b.GetWidth() * b.GetHeight() * b.GetNumberOfChannels());
	}
}

TEST(WdnBufferTests, DescriptionAndSizes)
{
	XWdnBuffer empty;
	EXPECT_EQ(empty.GetType(), 0u);
	EXPECT_EQ(empty.GetWidth(), 0);
	EXPECT_EQ(empty.GetDataPtr(), nullptr);
	EXPECT_FALSE(empty.IsSet());

	struct Case
	{
		XBufferType type;
		unsigned depth, typeSize;
		std::size_t step;
	};
	// The step is the width times the type size, doubled by the double-step flag: 128 × 4 = 512
	// bytes, or 1024 with the flag.
	for (Case const c : {Case{kWdnBufferFloat, 32, 4, 512}, Case{kWdnBufferFloat | kWdnBufferDoubleStep, 32, 4, 1024},
						 Case{kWdnBuffer16Bit, 16, 2, 256}, Case{kWdnBuffer8Bit, 8, 1, 128}})
	{
		XWdnBuffer b;
		ASSERT_TRUE(b.CreateBuffer(128, 128, c.type, 2, 1, 8, false));
		EXPECT_EQ(b.GetDepth(), c.depth);
		EXPECT_EQ(b.GetTypeSize(), c.typeSize);
		EXPECT_EQ(b.GetStep(), c.step);
		// The data size is the step times the height: 512 × 128 for the first case.
		EXPECT_EQ(b.GetDataSize(), c.step * 128);
		EXPECT_TRUE(b.IsSet());
	}
	XWdnBuffer b = Block(128, 128);
	// 128 × 128 floats × 4 bytes = 65536; the loop below checks that a block made by Block starts
	// filled with zeros.
	EXPECT_EQ(b.GetDataSize(), 65536u);
	for (float v : Values(b))
		ASSERT_EQ(v, 0.0f);
	// The image-library view uses the same row stride as the block: 512 bytes.
	EXPECT_EQ(b.CreateVImageFromBuffer().rowBytes, 512u);
	// The channel type comes before the count in CreateBuffer.
	XWdnBuffer order;
	ASSERT_TRUE(order.CreateBuffer(2, 2, kWdnBufferFloat, 7, 3, 16, true));
	EXPECT_EQ(order.GetChannelType(), 7u);
	EXPECT_EQ(order.GetNumberOfChannels(), 3);
	XWdnBuffer odd;
	// CreateBuffer accepts a type value that is not one of the named types, but converting that
	// block to an image view throws.
	ASSERT_TRUE(odd.CreateBuffer(2, 2, 32, 2, 1, 8, false));
	EXPECT_THROW(odd.CreateVImageFromBuffer(), XAssertionFailedException);
}

TEST(WdnBufferTests, CopiesAreDeepAndSelfAssignmentKeepsTheBlock)
{
	XWdnBuffer a = Block(3, 2, {1, 2, 3, 4, 5, 6});
	XWdnBuffer b(a);
	b.GetDataPtr()[0] = 9.0f;
	EXPECT_EQ(a.GetDataPtr()[0], 1.0f);
	// Assigning through a reference to the same object checks that self-assignment keeps both the
	// data and the description.
	XWdnBuffer& same = a;
	a = same;
	ASSERT_TRUE(a.IsSet());
	EXPECT_EQ(Values(a), (std::vector<float>{1, 2, 3, 4, 5, 6}));

	// A described block without data copies only its description.
	XWdnBuffer described;
	described.width = 4;
	described.height = 4;
	described.type = kWdnBufferFloat;
	described.channels = 1;
	b = described;
	EXPECT_EQ(b.GetWidth(), 4);
	EXPECT_EQ(b.GetDataPtr(), nullptr);

	// Borrowed memory is never released by the block; CopyData fills it.
	float outside[6] = {};
	{
		XWdnBuffer view = Block(3, 2);
		// The block writes into the caller's array. When it is destroyed at the end of this scope
		// the array stays valid and keeps a's values.
		view.SetDataPtr(outside);
		view.CopyData(a.GetDataPtr());
	}
	EXPECT_EQ(outside[5], 6.0f);
	// A block that has a description but no data refuses both copying data in and setting a data
	// pointer.
	EXPECT_THROW(described.CopyData(outside), XAssertionFailedException);
	EXPECT_THROW(described.SetDataPtr(nullptr), XAssertionFailedException);
}

// Each operation is checked against the same scalar formula applied to a[i] and b[i]. b has no
// zeros, so the division never reaches the zero replacement tested below.
TEST(WdnBufferTests, ArithmeticAgainstDirectLoops)
{
	XWdnBuffer const a = Block(3, 2, {1, -2, 3, 0, 5, -6});
	XWdnBuffer const b = Block(3, 2, {2, 4, -1, 8, 0.5f, 3});
	struct Case
	{
		char const* name;
		std::function<XWdnBuffer()> run;
		std::function<float(float, float)> direct;
	};
	std::vector<Case> const cases = {
		{"a+b", [&] { return a + b; }, [](float x, float y) { return x + y; }},
		{"a-b", [&] { return a - b; }, [](float x, float y) { return x - y; }},
		{"a*b", [&] { return a * b; }, [](float x, float y) { return x * y; }},
		{"a/b", [&] { return a / b; }, [](float x, float y) { return x / y; }},
		{"a+2", [&] { return a + 2.0f; }, [](float x, float) { return x + 2.0f; }},
		{"a-2", [&] { return a - 2.0f; }, [](float x, float) { return x - 2.0f; }},
		{"a*100", [&] { return a * 100.0f; }, [](float x, float) { return x * 100.0f; }},
		{"a/4", [&] { return a / 4.0f; }, [](float x, float) { return x / 4.0f; }},
		{"abs", [&] { return W().Abs(a); }, [](float x, float) { return std::fabs(x); }},
		{"sqrt b", [&] { return W().Sqrt(W().Abs(b)); }, [](float, float y) { return std::sqrt(std::fabs(y)); }},
		{"ln b", [&] { return W().Ln(W().Abs(b)); }, [](float, float y) { return std::log(std::fabs(y)); }},
	};
	for (Case const& c : cases)
	{
		std::vector<float> const got = Values(c.run());
		for (std::size_t i = 0; i < got.size(); ++i)
			EXPECT_NEAR(got[i], c.direct(a.GetDataPtr()[i], b.GetDataPtr()[i]), 1e-5f) << c.name << " at " << i;
	}
	EXPECT_EQ(Values(a), (std::vector<float>{1, -2, 3, 0, 5, -6})) << "operands unchanged";
	// Subtracting a constant must match adding its negation bit for bit, not just within a
	// tolerance.
	EXPECT_EQ(Values(W().SubC(a, 2.0f)), Values(W().AddC(a, -2.0f)));

	XWdnBuffer ones = Block(128, 128);
	W().SetUnmanaged(ones, 1.0f);
	// 128 × 128 ones sum to exactly 16384, which a double holds without rounding.
	EXPECT_EQ(W().Sum(ones), 16384.0);
	// Max of an all-negative block is its largest element, -3, not a value clamped at 0.
	EXPECT_EQ(W().Max(Block(2, 2, {-3, -4, -5, -9})), -3.0f);
}

// Zeros in a divisor or a logarithm's operand are replaced by 0.01 inside the operand itself, even
// a const one: 3 / 0.01 = 300 and ln(0.01) ≈ -4.60517. Negative zero is replaced the same way.
TEST(WdnBufferTests, ZerosOfLogarithmAndDivisorBecomeOneHundredth)
{
	XWdnBuffer const three = Block(2, 1, {3, 3});
	XWdnBuffer const divisor = Block(2, 1, {0.0f, 2.0f});
	XWdnBuffer const q = three / divisor;
	EXPECT_NEAR(q.GetDataPtr()[0], 300.0f, 1e-3f);
	EXPECT_EQ(q.GetDataPtr()[1], 1.5f);
	EXPECT_EQ(divisor.GetDataPtr()[0], 0.01f);

	XWdnBuffer const zeros = Block(2, 1, {0.0f, -0.0f});
	XWdnBuffer const l = W().Ln(zeros);
	EXPECT_NEAR(l.GetDataPtr()[0], -4.60517f, 1e-4f);
	EXPECT_NEAR(l.GetDataPtr()[1], -4.60517f, 1e-4f);
	EXPECT_EQ(zeros.GetDataPtr()[1], 0.01f);
}

TEST(WdnBufferTests, RefusedOperands)
{
	XWdnBuffer const a = Block(3, 2);
	XWdnBuffer wide = Block(4, 2);
	XWdnBuffer two = Block(2, 2, {}, 2);
	XWdnBuffer bytes;
	ASSERT_TRUE(bytes.CreateBuffer(2, 2, kWdnBuffer8Bit, 2, 1, 8, true));
	bytes.GetDataPtr()[0] = 1.5f;
	XWdnBuffer shorts;
	ASSERT_TRUE(shorts.CreateBuffer(2, 2, kWdnBuffer16Bit, 2, 1, 16, true));
	// 4 × 5 has an even width, which the blur and deconvolution kernels below both refuse.
	XWdnBuffer evenKernel = Block(4, 5);

	std::vector<std::pair<char const*, std::function<void()>>> const refused = {
		{"widths", [&] { (void)(a + wide); }},
		{"types", [&] { (void)W().Mul(bytes, Block(2, 2)); }},
		{"divide by constant 0", [&] { (void)(a / 0.0f); }},
		{"abs of 16 bits", [&] { (void)W().Abs(shorts); }},
		{"sqrt of bytes", [&] { (void)W().Sqrt(bytes); }},
		{"set two channels", [&] { W().SetUnmanaged(two, 1.0f); }},
		{"clip two channels", [&] { (void)W().ThresholdUnmanaged(two, 1.0f, 0.0f); }},
		{"blur two channels", [&] { (void)W().BlurUnmanaged(two, Block(3, 3)); }},
		{"even blur kernel", [&] { (void)W().BlurUnmanaged(a, evenKernel); }},
		{"even deconvolution kernel", [&] { (void)W().DeconvolutionUnmanaged(a, evenKernel); }},
		{"deconvolve two channels", [&] { (void)W().DeconvolutionUnmanaged(two, Block(3, 3)); }},
		{"truncate into larger", [&] { W().TruncateUnmanaged(a, wide); }},
		{"copy across channel counts",
		 [&] {
			 W().Copy(two, 0, wide, 0, XSize{1, 1});
		 }},
	};
	for (auto const& r : refused)
		EXPECT_THROW(r.second(), XAssertionFailedException) << r.first;
	// Unlike the refused cases, Abs of an 8-bit block does not throw; it returns a copy with the
	// value 1.5 unchanged.
	EXPECT_EQ(W().Abs(bytes).GetDataPtr()[0], 1.5f) << "a byte block's absolute value is a copy";
}

TEST(WdnBufferTests, RegionsBordersAndMasks)
{
	struct Case
	{
		int sw, sh, tw, th, x0, y0;
	};
	// The target is cut from the middle of the source at offset (source − target + 1) / 2: 7 → 4
	// gives 2, 6 → 4 gives 1, and 3 → 3 gives 0.
	for (Case const c : {Case{7, 5, 4, 2, 2, 2}, Case{6, 6, 4, 4, 1, 1}, Case{3, 3, 3, 3, 0, 0}})
	{
		XWdnBuffer const source = Indexed(c.sw, c.sh);
		XWdnBuffer target = Block(c.tw, c.th);
		W().TruncateUnmanaged(source, target);
		for (int y = 0; y < c.th; ++y)
			for (int x = 0; x < c.tw; ++x)
				EXPECT_EQ(target.GetDataPtr()[y * c.tw + x], static_cast<float>((y + c.y0) * c.sw + x + c.x0))
					<< c.sw << "x" << c.sh << " into " << c.tw << "x" << c.th;
	}

	XWdnBuffer framed = Indexed(5, 4);
	// A border 1 cell wide on every side is set to 7, and the interior keeps its index values.
	W().SetBorderUnmanaged(framed, 7.0f, XSize{1, 1});
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 5; ++x)
		{
			bool const border = x == 0 || x == 4 || y == 0 || y == 3;
			EXPECT_EQ(framed.GetDataPtr()[y * 5 + x], border ? 7.0f : static_cast<float>(y * 5 + x));
		}
	XWdnBuffer unchanged = Indexed(5, 4);
	W().SetBorderUnmanaged(unchanged, 7.0f, XSize{0, 0});
	EXPECT_EQ(Values(unchanged), Values(Indexed(5, 4)));

	XWdnBuffer mask = Indexed(8, 6);
	// Whatever the contents were, the mask becomes 1 inside an inset of 2 columns and 1 row on
	// each side (x 2–5, y 1–4) and 0 outside.
	W().CreateDeconvMask(mask, XSize{2, 1});
	for (int y = 0; y < 6; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(mask.GetDataPtr()[y * 8 + x], x >= 2 && x <= 5 && y >= 1 && y <= 4 ? 1.0f : 0.0f);

	// With an upper limit of 1 and a lower limit of 0, values are clamped to [0, 1]: -0.5 becomes
	// 0 and 1.5 becomes 1.
	XWdnBuffer const clipped = W().ThresholdUnmanaged(Block(2, 1, {-0.5f, 1.5f}), 1.0f, 0.0f);
	EXPECT_EQ(Values(clipped), (std::vector<float>{0.0f, 1.0f}));
}

TEST(WdnBufferTests, NeighbourhoodOperationsThroughTheImageLibrary)
{
	// A centred delta kernel leaves the block as it is, in both operations.
	XWdnBuffer delta = Block(3, 3);
	delta.GetDataPtr()[4] = 1.0f;
	XWdnBuffer const image = Indexed(6, 5);
	EXPECT_EQ(Values(W().BlurUnmanaged(image, delta)), Values(image));
	// Deconvolution goes through an approximate solve, so it is compared within 1e-4 instead of
	// exactly.
	std::vector<float> const same = Values(W().DeconvolutionUnmanaged(image + 1.0f, delta));
	std::vector<float> const original = Values(image + 1.0f);
	for (std::size_t i = 0; i < same.size(); ++i)
		EXPECT_NEAR(same[i], original[i], 1e-4f);
	// A box blur of a constant block stays constant at the edges (edge extension).
	XWdnBuffer box = Block(3, 3);
	// Nine weights of 1/9 sum to 1, so a constant input keeps its level wherever the edge is
	// extended.
	W().SetUnmanaged(box, 1.0f / 9.0f);
	XWdnBuffer flat = Block(4, 4);
	W().SetUnmanaged(flat, 2.0f);
	for (float v : Values(W().BlurUnmanaged(flat, box)))
		EXPECT_NEAR(v, 2.0f, 1e-5f);
}

TEST(WdnBufferTests, GaussianNoiseIsRepeatableAndStandard)
{
	XWdnBuffer a = Block(256, 256), b = Block(256, 256), c = Block(256, 256);
	W().RandGauss(a, 1234u);
	W().RandGauss(b, 1234u);
	W().RandGauss(c, 1235u);
	EXPECT_EQ(Values(a), Values(b));
	// Seeds that differ by one must give different fields, and the same seed must give the same
	// field.
	EXPECT_NE(Values(a), Values(c));
	double const n = 256.0 * 256.0;
	double const mean = W().Sum(a) / n;
	// The variance is E[a²] − mean², computed over the 65536 samples with the wrapper's Sum.
	double const variance = W().Sum(a * a) / n - mean * mean;
	EXPECT_NEAR(mean, 0.0, 0.01);
	EXPECT_NEAR(variance, 1.0, 0.02);
}
