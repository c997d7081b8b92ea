#include "XNoiseFilterParameters.h"

#include "XColourSpaceConversions.h"
#include "XUsefulMaths.h"

double XNoiseFilterParameters::GetLevelAndBandScaling(int level, unsigned int band)
{
	int const high = static_cast<int>(GetBitCount(band));
	int const low = static_cast<int>(GetBitCount(band ^ 3u));
	return std::pow(1.640625, high) * std::pow(0.67333984375, low - 2 * level);
}

XNoiseFilterParameters::XFloatShrinker XNoiseFilterParameters::GetFloatShrinker(int level, unsigned int band) const
{
	return XFloatShrinker(static_cast<float>(GetLevelAndBandScaling(level, band)) * mLumaNoise);
}

XNoiseFilterParameters::XCLShrinker XNoiseFilterParameters::GetCLShrinker(int level, unsigned int band) const
{
	float const gain = static_cast<float>(GetLevelAndBandScaling(level, band));
	return XCLShrinker(gain * mLumaNoise, gain * mChromaNoise);
}

XMathVector<3, float> const& XNoiseFilterParameters::XCLShrinker::GetSensitivityVector()
{
	static XMathVector<3, float> const sensitivityVector = [] {
		XMathVector<3, float> w = MakeVector(0.81f, 1.0f, 0.2025f);
		return w / GetLength(w);
	}();
	return sensitivityVector;
}

namespace
{
	XLuminanceChrominanceMatrices MakeMatrices()
	{
		XLuminanceChrominanceMatrices m = {{{kLuminanceWeightRed, kLuminanceWeightGreen, kLuminanceWeightBlue},
											{0.439f, -0.368f, -0.071f},
											{-0.148f, -0.291f, 0.439f}},
										   {}};
		// The inverse by cofactors, in double, of the matrix with the chrominance
		// rows as written: they sum to zero, so grey maps to (Y, 0, 0) and back to
		// grey with one factor, 1 / (sum of the luminance weights), in all three
		// rows of the first column. (Their single-precision roundings do not sum
		// to zero exactly and would spread that column by an ulp.)
		double const a[3][3] = {
			{m.forward[0][0], m.forward[0][1], m.forward[0][2]}, {0.439, -0.368, -0.071}, {-0.148, -0.291, 0.439}};
		double const det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
						   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
						   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j)
			{
				int const r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
				m.backward[i][j] = static_cast<float>((a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det);
			}
		float const grey = static_cast<float>(1.0 / (a[0][0] + a[0][1] + a[0][2]));
		for (int i = 0; i < 3; ++i)
			m.backward[i][0] = grey;
		return m;
	}
}

XLuminanceChrominanceMatrices const& XLuminanceChrominanceMatrices::Get()
{
	static XLuminanceChrominanceMatrices const matrices = MakeMatrices();
	return matrices;
}
