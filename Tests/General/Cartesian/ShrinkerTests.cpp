// The band gains and the grey and colour shrink rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "XNoiseFilterParameters.h"

namespace
{
	// v is passed as both input and output, so the shrinker is exercised in place. Because v is a
	// copy, the caller's vector is untouched.
	XMathVector<3, float> Shrink(XNoiseFilterParameters::XCLShrinker const& shrinker, XMathVector<3, float> v)
	{
		shrinker(v, v);
		return v;
	}
}

TEST(NoiseFilterParameters, BandGainsPerLevel)
{
	// Expected gains per level: bands 1 and 2 share one gain and band 3 has its own. In this table
	// each level down scales both gains by about 0.4534.
	struct
	{
		int level;
		double sides, diagonal;
	} const cases[] = {{0, 1.104698, 2.691650},
					   {-1, 0.500855, 1.220358},
					   {-2, 0.227081, 0.553294},
					   {-3, 0.102955, 0.250856},
					   {-4, 0.046679, 0.113735}};
	for (auto const& c : cases)
	{
		EXPECT_NEAR(c.sides, XNoiseFilterParameters::GetLevelAndBandScaling(c.level, 1), 5e-7) << c.level;
		EXPECT_NEAR(c.sides, XNoiseFilterParameters::GetLevelAndBandScaling(c.level, 2), 5e-7) << c.level;
		EXPECT_NEAR(c.diagonal, XNoiseFilterParameters::GetLevelAndBandScaling(c.level, 3), 5e-7) << c.level;
	}
	// The thresholds: the gain in single precision times the level.
	XNoiseFilterParameters p;
	p.SetLumaNoise(0.05f);
	p.SetChromaNoise(0.3f);
	EXPECT_EQ(static_cast<float>(XNoiseFilterParameters::GetLevelAndBandScaling(-4, 3)) * 0.05f,
			  p.GetFloatShrinker(-4, 3).GetThreshold());
	// The bottom level is the last row of the table above.
	EXPECT_EQ(-4, XNoiseFilterParameters::GetBottomLevel());
}

TEST(NoiseFilterParameters, GreyRuleShrinksMagnitudesInQuadrature)
{
	struct
	{
		// Magnitudes at or below t become 0. Above t, |x| becomes sqrt(x^2 - t^2) with the sign
		// kept, e.g. sqrt(1.3^2 - 0.5^2) = 1.2. With t = 0, x comes back as it was.
		float t, x, expected;
	} const cases[] = {{0.5f, 0.3f, 0.0f},   {0.5f, 0.5f, 0.0f}, {0.5f, -0.3f, 0.0f},   {0.5f, 1.3f, 1.2f},
					   {0.5f, -1.3f, -1.2f}, {0.0f, 0.7f, 0.7f}, {0.0f, -0.25f, -0.25f}};
	for (auto const& c : cases)
	{
		float x = c.x;
		XNoiseFilterParameters::XFloatShrinker(c.t)(x, x);
		EXPECT_FLOAT_EQ(c.expected, x) << c.t << " " << c.x;
	}
	float zero = 0.0f;
	XNoiseFilterParameters::XFloatShrinker(0.0f)(zero, zero);
	EXPECT_EQ(0.0f, zero);
	// A zero input with a zero threshold comes back as negative zero, which EXPECT_EQ alone would
	// not tell apart from +0.
	EXPECT_TRUE(std::signbit(zero));
}

TEST(NoiseFilterParameters, ColourRule)
{
	XMathVector<3, float> const w = XNoiseFilterParameters::XCLShrinker::GetSensitivityVector();
	// The squares of the three weights sum to about 1.
	EXPECT_NEAR(0.6217710f, w[0], 1e-7f);
	EXPECT_NEAR(0.7676186f, w[1], 1e-7f);
	EXPECT_NEAR(0.1554428f, w[2], 1e-7f);

	// Gains of 1 give every vector back.
	XNoiseFilterParameters::XCLShrinker const none(0.0f, 0.0f);
	XMathVector<3, float> const vectors[] = {MakeVector(1.0f, 0.0f, 0.0f), MakeVector(0.0f, 1.0f, 0.0f),
											 MakeVector(0.0f, 0.0f, -1.0f), MakeVector(0.3f, -0.2f, 0.05f)};
	for (auto const& v : vectors)
	{
		XMathVector<3, float> const back = Shrink(none, v);
		for (int k = 0; k < 3; ++k)
			EXPECT_NEAR(v[k], back[k], 1e-6f) << k;
	}

	// No luminance threshold and a large chrominance one: the vector's luminance, grey.
	XMathVector<3, float> const v = MakeVector(0.3f, -0.2f, 0.05f);
	XMathVector<3, float> const grey = Shrink(XNoiseFilterParameters::XCLShrinker(0.0f, 10.0f), v);
	float const y = 0.299148f * v[0] + 0.586656f * v[1] + 0.114072f * v[2];
	EXPECT_EQ(grey[0], grey[1]);
	EXPECT_EQ(grey[0], grey[2]);
	// Y of a grey (g, g, g) is g times the weights' sum.
	EXPECT_NEAR(y / (0.299148f + 0.586656f + 0.114072f), grey[0], 1e-7f);

	// An energy at the luminance threshold (the smallest threshold whose square
	// reaches it) takes the luminance out.
	XMathVector<3, float> const red = MakeVector(1.0f, 0.0f, 0.0f);
	// Steps t up until t*t reaches w[0], then down while the next smaller float would still reach
	// it. This ends on the smallest float whose square reaches w[0].
	float t = std::sqrt(w[0]);
	while (t * t < w[0])
		t = std::nextafter(t, 2.0f);
	while (std::nextafter(t, 0.0f) * std::nextafter(t, 0.0f) >= w[0])
		t = std::nextafter(t, 0.0f);
	XMathVector<3, float> const chroma = Shrink(XNoiseFilterParameters::XCLShrinker(t, 0.0f), red);
	// These are red's chrominance pair. Sent back with zero luminance, they go only through
	// columns 1 and 2 of the backward matrix.
	float const cr = 0.439f, cb = -0.148f;
	XLuminanceChrominanceMatrices const& m = XLuminanceChrominanceMatrices::Get();
	for (int k = 0; k < 3; ++k)
		EXPECT_FLOAT_EQ(m.backward[k][1] * cr + m.backward[k][2] * cb, chroma[k]) << k;

	// Both thresholds above the energy: nothing is left.
	XMathVector<3, float> const gone = Shrink(XNoiseFilterParameters::XCLShrinker(2.0f, 2.0f), red);
	for (int k = 0; k < 3; ++k)
		EXPECT_EQ(0.0f, gone[k]);
}

TEST(NoiseFilterParameters, BackwardMatrixInvertsTheForwardOneAndKeepsGreyGrey)
{
	XLuminanceChrominanceMatrices const& m = XLuminanceChrominanceMatrices::Get();
	for (int i = 0; i < 3; ++i)
		for (int j = 0; j < 3; ++j)
		{
			double sum = 0.0;
			for (int k = 0; k < 3; ++k)
				sum += static_cast<double>(m.backward[i][k]) * m.forward[k][j];
			// Backward times forward, summed in double, must be the identity within 1e-6.
			EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-6) << i << " " << j;
		}
	// Column 0 is equal in every row, so a luminance-only vector (Y, 0, 0) goes back to a grey.
	EXPECT_EQ(m.backward[0][0], m.backward[1][0]);
	EXPECT_EQ(m.backward[0][0], m.backward[2][0]);
}

// The row form the pipeline uses gives the call operator's results bit for bit,
// over strided runs longer than one chunk.
TEST(NoiseFilterParameters, RowShrinkingMatchesTheCallOperator)
{
	int const n = 150, step = 2;
	std::vector<float> grey(n * step);
	std::vector<XMathVector<3, float>> colour(n * step);
	for (int i = 0; i < n * step; ++i)
	{
		// Every seventh sample is zero to cover the signed-zero case. Only even indices are
		// shrunk, so the odd ones must stay as copied.
		float const x = (i % 7 == 0) ? 0.0f : std::sin(0.37f * i) * 0.3f;
		grey[i] = x;
		colour[i] = MakeVector(x, std::cos(0.11f * i) * 0.2f, (i % 5 == 0) ? 0.0f : x * x - 0.01f);
	}
	// t = 0 covers pass-through and signed zero. The colour shrinker uses twice t as its chroma
	// threshold.
	for (float t : {0.0f, 0.05f, 0.2f})
	{
		std::vector<float> rowGrey = grey, cellGrey = grey;
		XNoiseFilterParameters::XFloatShrinker const g(t);
		g.ShrinkRun(rowGrey.data(), step, n);
		for (int i = 0; i < n; ++i)
			g(cellGrey[i * step], cellGrey[i * step]);
		// memcmp over the whole vector checks the shrunk cells bit for bit, and also that the
		// cells between them were left alone.
		EXPECT_EQ(0, std::memcmp(rowGrey.data(), cellGrey.data(), rowGrey.size() * sizeof(float))) << t;

		std::vector<XMathVector<3, float>> rowColour = colour, cellColour = colour;
		XNoiseFilterParameters::XCLShrinker const c(t, 2.0f * t);
		c.ShrinkRun(rowColour.data(), step, n);
		for (int i = 0; i < n; ++i)
			c(cellColour[i * step], cellColour[i * step]);
		EXPECT_EQ(0, std::memcmp(rowColour.data(), cellColour.data(), rowColour.size() * sizeof(cellColour[0]))) << t;
	}
}
