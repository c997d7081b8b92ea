// Small images and OTFs shared by the lens-modelling tests.
#pragma once

#include <cmath>
#include <vector>

#include "XOTF.h"
#include "XRasterSpace.h"

namespace Wendale::TestSupport
{
	// An n x n image held by the test, viewed with its left corner at corner.
	struct Image
	{
		explicit Image(int n, float value = 0.0f, XMathVector<2, int> corner = MakeVector(0, 0))
			: side(n), samples(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), value),
			  view(XMathRectInt<2, int>(corner, corner + MakeVector(n, n)), samples.data())
		{
		}
		Image(Image const& other) : Image(other.side) { *this = other; }
		Image& operator=(Image const& other)
		{
			samples = other.samples;
			return *this;
		}

		float& At(int x, int y) { return samples[static_cast<std::size_t>(y * side + x)]; }
		float At(int x, int y) const { return samples[static_cast<std::size_t>(y * side + x)]; }

		int side;
		std::vector<float> samples;
		XRasterSpace<2, float> view;
	};

	// Bright squares, a disc and a ramp on a mid-grey ground, values 0.1 to 0.9.
	inline Image Scene(int n)
	{
		Image image(n, 0.4f);
		for (int y = 0; y < n; ++y)
			for (int x = 0; x < n; ++x)
			{
				float v = 0.4f;
				if ((x / (n / 8) + y / (n / 8)) % 3 == 0 && y < n / 2)
					v = 0.85f;
				float const dx = float(x - 3 * n / 4), dy = float(y - 3 * n / 4);
				if (dx * dx + dy * dy < float(n * n) / 64.0f)
					v = 0.1f;
				if (y > 7 * n / 8)
					v = 0.1f + 0.8f * float(x) / float(n);
				image.At(x, y) = v;
			}
		return image;
	}

	inline boost::shared_ptr<XOTF::XHalfSpectrumBuffer> DiscOTF(float diameter, int n)
	{
		return XGeometricOTF::Manufacture(diameter, 1.0f)->ManufactureOTF(MakeVector(n, n));
	}

	// Peak signal-to-noise ratio in dB for a full scale of 1.
	inline double PSNR(Image const& a, Image const& b)
	{
		double sum = 0.0;
		for (std::size_t i = 0; i < a.samples.size(); ++i)
		{
			double const d = double(a.samples[i]) - double(b.samples[i]);
			sum += d * d;
		}
		return 10.0 * std::log10(double(a.samples.size()) / sum);
	}
}
