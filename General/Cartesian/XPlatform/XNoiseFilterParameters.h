// The two noise levels of the noise filter and the shrinkers they make.
//
// At every stage of a chain the three detail bands of a level are shrunk
// towards zero with a threshold t = g(L, b) · level, where g is a gain fixed per
// pyramid level L and band b (GetLevelAndBandScaling). Grey coefficients shrink
// one by one: x becomes sign(x)·sqrt(x² - t²), or 0 where |x| < t. Colour
// detail vectors shrink by two gains, one for their luminance and one for their
// chrominance, both driven by the vector's weighted energy.
//
// Stages hold a reference to one parameters object and make their shrinkers
// afresh at every request, so a change of the levels takes effect at the next
// request without rebuilding a chain.

#pragma once

#include <cmath>
#include <cstddef>

#include "XMathVector.h"

class XNoiseFilterParameters
{
public:
	// Shrinks a grey coefficient by its threshold.
	class XFloatShrinker
	{
	public:
		explicit XFloatShrinker(float t) : _threshold(t) {}

		// The input argument is not read: the referenced value shrinks in place.
		void operator()(float, float& x) const
		{
			if (_threshold > std::fabs(x))
				x = 0.0f;
			else
			{
				float const m = std::sqrt(x * x - _threshold * _threshold);
				x = x > 0.0f ? m : -m;
			}
		}

		float GetThreshold() const { return _threshold; }

		// The same for n values from first, step values apart, a chunk at a time
		// so that the arithmetic vectorises.
		void ShrinkRun(float* first, std::ptrdiff_t step, int n) const;

	private:
		float _threshold;
	};

	// Shrinks an RGB detail vector: its luminance by gL and its chrominance by gC,
	// with g = sqrt((E - t²)/E), or 0 where E <= t², and E the vector's energy
	// weighted by the eye's sensitivity to each primary.
	class XCLShrinker
	{
	public:
		XCLShrinker(float tL, float tC) : _luminanceThresholdSquared(tL * tL), _chrominanceThresholdSquared(tC * tC) {}

		void operator()(XMathVector<3, float> const&, XMathVector<3, float>& v) const;

		// The same for n vectors from first, step vectors apart, a chunk at a
		// time so that the arithmetic vectorises; the results are the call
		// operator's, bit for bit.
		void ShrinkRun(XMathVector<3, float>* first, std::ptrdiff_t step, int n) const;

		// (0.81, 1, 0.2025) divided by its length.
		static XMathVector<3, float> const& GetSensitivityVector();

	private:
		float _luminanceThresholdSquared;
		float _chrominanceThresholdSquared;
	};

	XNoiseFilterParameters() : _lumaNoise(0.0f), _chromaNoise(0.0f) {}

	float GetLumaNoise() const { return _lumaNoise; }
	float GetChromaNoise() const { return _chromaNoise; }
	void SetLumaNoise(float noise) { _lumaNoise = noise; }
	void SetChromaNoise(float noise) { _chromaNoise = noise; }

	// The coarsest level that gets a stage of its own.
	static int GetBottomLevel() { return -4; }

	// g(L, b) = 1.640625^h · 0.67333984375^(c - 2L), h the high-pass and c the
	// low-pass axes of band b.
	static double GetLevelAndBandScaling(int level, unsigned int band);

	XFloatShrinker GetFloatShrinker(int level, unsigned int band) const;
	XCLShrinker GetCLShrinker(int level, unsigned int band) const;

private:
	float _lumaNoise;
	float _chromaNoise;
};

// The matrices of the colour rule: from RGB to (Y, Cr, Cb), with the luminance
// weights of the colour conversions, and its exact inverse (computed in double,
// held in single precision), so that gains of 1 give the vector back.
struct XLuminanceChrominanceMatrices
{
	float forward[3][3];
	float backward[3][3];

	static XLuminanceChrominanceMatrices const& Get();
};

inline void XNoiseFilterParameters::XCLShrinker::operator()(XMathVector<3, float> const&,
															XMathVector<3, float>& v) const
{
	static XLuminanceChrominanceMatrices const& matrices = XLuminanceChrominanceMatrices::Get();
	XMathVector<3, float> const& w = GetSensitivityVector();
	float const r = v[0], g = v[1], b = v[2];
	float const e = w[0] * r * r + w[1] * g * g + w[2] * b * b;
	float const gL = e <= _luminanceThresholdSquared ? 0.0f : std::sqrt((e - _luminanceThresholdSquared) / e);
	float const gC = e <= _chrominanceThresholdSquared ? 0.0f : std::sqrt((e - _chrominanceThresholdSquared) / e);
	float const(&f)[3][3] = matrices.forward;
	float const(&k)[3][3] = matrices.backward;
	float const y = (f[0][0] * r + f[0][1] * g + f[0][2] * b) * gL;
	float const cr = (f[1][0] * r + f[1][1] * g + f[1][2] * b) * gC;
	float const cb = (f[2][0] * r + f[2][1] * g + f[2][2] * b) * gC;
	v[0] = k[0][0] * y + k[0][1] * cr + k[0][2] * cb;
	v[1] = k[1][0] * y + k[1][1] * cr + k[1][2] * cb;
	v[2] = k[2][0] * y + k[2][1] * cr + k[2][2] * cb;
}
