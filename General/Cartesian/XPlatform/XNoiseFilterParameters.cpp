/*
 * Scales a gain for each level and band into thresholds and shrinks strided runs of values by
 * them. The scalar shrinker pulls each value toward zero by its threshold. The colour shrinker
 * measures a weighted energy of each triple, then scales the luminance and chrominance parts
 * separately through a fixed matrix and its inverse, which are built once on first use. Both copy
 * each run through 64-value stack chunks, so the arithmetic loop works on contiguous data whatever
 * the stride.
 */
#include "XNoiseFilterParameters.h"

#include <algorithm>

#include "XColourSpaceConversions.h"
#include "XUsefulMaths.h"

double XNoiseFilterParameters::GetLevelAndBandScaling(int level, unsigned int band)
{
	// high counts the set bits of band and low the clear bits among its lower two; for band 0 to 3
	// they sum to 2. Example: level 0, band 3 gives 1.640625², about 2.69; level 1, band 0 gives
	// exponent 0 and so 1.
	int const high = static_cast<int>(GetBitCount(band));
	int const low = static_cast<int>(GetBitCount(band ^ 3u));
	return std::pow(1.640625, high) * std::pow(0.67333984375, low - 2 * level);
}

XNoiseFilterParameters::XFloatShrinker XNoiseFilterParameters::GetFloatShrinker(int level, unsigned int band) const
{
	return XFloatShrinker(static_cast<float>(GetLevelAndBandScaling(level, band)) * _lumaNoise);
}

XNoiseFilterParameters::XCLShrinker XNoiseFilterParameters::GetCLShrinker(int level, unsigned int band) const
{
	float const gain = static_cast<float>(GetLevelAndBandScaling(level, band));
	// Both thresholds share one gain, so their ratio is the same at every level and band.
	return XCLShrinker(gain * _lumaNoise, gain * _chromaNoise);
}

XMathVector<3, float> const& XNoiseFilterParameters::XCLShrinker::GetSensitivityVector()
{
	// Built once, on the first call; dividing by the length makes the squared weights sum to 1.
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
		// Determinant by expansion along the first row.
		double const det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
						   a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
						   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j)
			{
				// The cyclic indices give the cofactor of a[j][i] with its sign built in, so
				// backward[i][j] is C[j][i] / det. Example: i = j = 0 gives a11·a22 − a12·a21.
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

namespace
{
	// Values are gathered into a chunk, shrunk there by a plain loop and put back.
	int const kShrinkChunk = 64;
}

void XNoiseFilterParameters::XFloatShrinker::ShrinkRun(float* first, std::ptrdiff_t step, int n) const
{
	float const t2 = _threshold * _threshold;
	float const t = _threshold;
	float x[kShrinkChunk];
	// step may be any signed stride; the last chunk is shorter (n = 150 gives 64, 64, 22), and n
	// <= 0 touches nothing.
	for (int start = 0; start < n; start += kShrinkChunk)
	{
		int const count = std::min(kShrinkChunk, n - start);
		float* const p = first + start * step;
		for (int i = 0; i < count; ++i)
			x[i] = p[i * step];
		for (int i = 0; i < count; ++i)
		{
			// m is computed even where |x| < t, where it is not a number, and the select then
			// drops it. Example: t = 3, x = -5 gives -4; x = 2 gives 0.
			float const m = std::sqrt(x[i] * x[i] - t2);
			float const shrunk = x[i] > 0.0f ? m : -m;
			x[i] = t > std::fabs(x[i]) ? 0.0f : shrunk;
		}
		for (int i = 0; i < count; ++i)
			p[i * step] = x[i];
	}
}

void XNoiseFilterParameters::XCLShrinker::ShrinkRun(XMathVector<3, float>* first, std::ptrdiff_t step, int n) const
{
	// Local copies of the constants, so that the compute loop holds them in registers.
	XLuminanceChrominanceMatrices const m = XLuminanceChrominanceMatrices::Get();
	float const f00 = m.forward[0][0], f01 = m.forward[0][1], f02 = m.forward[0][2];
	float const f10 = m.forward[1][0], f11 = m.forward[1][1], f12 = m.forward[1][2];
	float const f20 = m.forward[2][0], f21 = m.forward[2][1], f22 = m.forward[2][2];
	float const k00 = m.backward[0][0], k01 = m.backward[0][1], k02 = m.backward[0][2];
	float const k10 = m.backward[1][0], k11 = m.backward[1][1], k12 = m.backward[1][2];
	float const k20 = m.backward[2][0], k21 = m.backward[2][1], k22 = m.backward[2][2];
	XMathVector<3, float> const w = GetSensitivityVector();
	float const w0 = w[0], w1 = w[1], w2 = w[2];
	float const tL = _luminanceThresholdSquared, tC = _chrominanceThresholdSquared;
	float r[kShrinkChunk], g[kShrinkChunk], b[kShrinkChunk];
	for (int start = 0; start < n; start += kShrinkChunk)
	{
		int const count = std::min(kShrinkChunk, n - start);
		XMathVector<3, float>* const p = first + start * step;
		for (int i = 0; i < count; ++i)
		{
			r[i] = p[i * step][0];
			g[i] = p[i * step][1];
			b[i] = p[i * step][2];
		}
		for (int i = 0; i < count; ++i)
		{
			float const e = w0 * r[i] * r[i] + w1 * g[i] * g[i] + w2 * b[i] * b[i];
			// Scaling a triple by sqrt((e − t) / e) lowers its energy from e to e − t; e = 25, t =
			// 9 gives 0.8. At or below t the gain is 0, which also covers e = 0.
			float const sL = std::sqrt((e - tL) / e);
			float const sC = std::sqrt((e - tC) / e);
			float const gL = e <= tL ? 0.0f : sL;
			float const gC = e <= tC ? 0.0f : sC;
			// Luminance takes gL and both chrominance parts take gC before the inverse matrix maps
			// back.
			float const y = (f00 * r[i] + f01 * g[i] + f02 * b[i]) * gL;
			float const cr = (f10 * r[i] + f11 * g[i] + f12 * b[i]) * gC;
			float const cb = (f20 * r[i] + f21 * g[i] + f22 * b[i]) * gC;
			r[i] = k00 * y + k01 * cr + k02 * cb;
			g[i] = k10 * y + k11 * cr + k12 * cb;
			b[i] = k20 * y + k21 * cr + k22 * cb;
		}
		for (int i = 0; i < count; ++i)
		{
			p[i * step][0] = r[i];
			p[i * step][1] = g[i];
			p[i * step][2] = b[i];
		}
	}
}
