// Reference transforms for the FFT tests: direct summation in double precision.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <vector>

namespace Wendale::TestSupport
{
	using Spectrum = std::vector<std::complex<double>>; // row-major, (u, v) at u + v * W

	// One-dimensional DFTs, in place, of `lines` lines of `length` elements each:
	// element i of line l sits at l * lineStep + i * step.
	inline void TransformLines(Spectrum& data, int length, int step, int lines, int lineStep, int sign)
	{
		double const pi = std::acos(-1.0);
		std::vector<std::complex<double>> line(length);
		for (int l = 0; l < lines; ++l)
		{
			for (int u = 0; u < length; ++u)
			{
				std::complex<double> sum;
				for (int i = 0; i < length; ++i)
					sum += data[l * lineStep + i * step] *
						   std::polar(1.0, sign * 2 * pi * double((u * i) % length) / length);
				line[u] = sum;
			}
			for (int u = 0; u < length; ++u)
				data[l * lineStep + u * step] = line[u];
		}
	}

	// X(u, v) = sum x(c, r) e^(sign 2 pi i (u c / W + v r / H)), summed along rows, then columns.
	inline Spectrum Transform(std::vector<std::complex<double>> const& image, int W, int H, int sign = -1)
	{
		Spectrum result(image);
		TransformLines(result, W, 1, H, W, sign);
		TransformLines(result, H, W, W, 1, sign);
		return result;
	}

	inline Spectrum TransformReal(std::vector<float> const& image, int W, int H)
	{
		return Transform(std::vector<std::complex<double>>(image.begin(), image.end()), W, H);
	}

	// The floats the platform's packed real layout holds for 2X, in block order
	// (real half, then imaginary half). H == 1 gives the one-dimensional layout.
	inline std::vector<double> PackedSlots(Spectrum const& X, int W, int H)
	{
		int const M = W / 2;
		std::size_t const half = std::size_t(W) * H / 2;
		std::vector<double> slots(std::size_t(W) * H);
		auto at = [&](int u, int v) { return 2.0 * X[std::size_t(u) + std::size_t(v) * W]; };
		for (int v = 0; v < H; ++v)
			for (int u = 1; u < M; ++u)
			{
				slots[u + std::size_t(v) * M] = at(u, v).real();
				slots[half + u + std::size_t(v) * M] = at(u, v).imag();
			}
		for (int column = 0; column < 2; ++column)
		{
			int const u = column == 0 ? 0 : M;
			std::size_t const base = column == 0 ? 0 : half;
			slots[base] = at(u, 0).real();
			if (H == 1)
				continue;
			slots[base + M] = at(u, H / 2).real();
			for (int v = 1; v < H / 2; ++v)
			{
				slots[base + std::size_t(2 * v) * M] = at(u, v).real();
				slots[base + std::size_t(2 * v + 1) * M] = at(u, v).imag();
			}
		}
		return slots;
	}

	// A row-major real image split as the platform's real transforms read it.
	inline std::vector<float> Split(std::vector<float> const& image)
	{
		std::size_t const half = image.size() / 2;
		std::vector<float> split(image.size());
		for (std::size_t k = 0; k < half; ++k)
		{
			split[k] = image[2 * k];
			split[half + k] = image[2 * k + 1];
		}
		return split;
	}

	inline std::vector<float> RandomValues(std::size_t count, unsigned seed)
	{
		std::mt19937 engine(seed);
		std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
		std::vector<float> values(count);
		for (float& value : values)
			value = distribution(engine);
		return values;
	}
}
