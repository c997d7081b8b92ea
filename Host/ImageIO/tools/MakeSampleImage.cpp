// Makes the sample photograph kept in the repository: a small procedurally drawn RGB scene
// (sky, hills, a tree line, a striped sign, fine texture) with an EXIF block that gives the
// focus filter a camera, an f-number and the sensor's pixel pitch.
//
//   make_sample_image <output.jpg|.tif|.png>

#include <cmath>
#include <cstdint>
#include <iostream>

#include <exiv2/exiv2.hpp>

#include "ImageFile.h"

namespace
{

	constexpr int kWidth = 512;
	constexpr int kHeight = 384;

	// Small deterministic generator so the image is the same on every machine.
	struct Lcg
	{
		std::uint32_t state;
		double Next()
		{
			state = state * 1664525u + 1013904223u;
			return (state >> 8) / 16777216.0;
		}
	};

	double Clamp(double v)
	{
		return v < 0 ? 0 : (v > 255 ? 255 : v);
	}

	void Paint(Wendale::ImageIO::HostImage& image)
	{
		Lcg noise{20261213u};
		for (int y = 0; y < kHeight; ++y)
		{
			std::uint8_t* row = image.Row(y);
			for (int x = 0; x < kWidth; ++x)
			{
				double const u = x / double(kWidth), v = y / double(kHeight);
				double const hill = 0.55 + 0.08 * std::sin(u * 7.0) + 0.04 * std::sin(u * 23.0 + 1.0);
				double r, g, b;
				if (v < hill)
				{ // sky with a soft sun
					double const sun = std::exp(-(std::pow(u - 0.75, 2) + std::pow(v - 0.2, 2)) * 90.0);
					r = 110 + 90 * v + 140 * sun;
					g = 150 + 70 * v + 120 * sun;
					b = 230 - 40 * v + 60 * sun;
				}
				else
				{ // grass with rows of furrows
					double const furrow = 0.5 + 0.5 * std::sin((x + 3.0 * y) * 0.35);
					r = 60 + 30 * furrow + 40 * (v - hill);
					g = 110 + 50 * furrow;
					b = 40 + 20 * furrow;
				}
				// a tree line along the hill top
				double const treeTop = hill - 0.03 - 0.03 * std::abs(std::sin(u * 61.0));
				if (v > treeTop && v < hill + 0.01)
					r = 30, g = 70, b = 35;
				// a sign with sharp black and white stripes
				if (x > 80 && x < 176 && y > 250 && y < 310)
				{
					bool const stripe = ((x - 80) / 8) % 2 == 0;
					r = g = b = stripe ? 240 : 20;
				}
				if (x > 124 && x < 132 && y >= 310 && y < 360)
					r = 90, g = 60, b = 30; // its post
				double const grain = (noise.Next() - 0.5) * 12.0;
				row[x * 3 + 0] = static_cast<std::uint8_t>(Clamp(r + grain));
				row[x * 3 + 1] = static_cast<std::uint8_t>(Clamp(g + grain));
				row[x * 3 + 2] = static_cast<std::uint8_t>(Clamp(b + grain));
			}
		}
	}

	std::vector<std::uint8_t> CameraExif()
	{
		Exiv2::ExifData exif;
		exif["Exif.Image.Make"] = "Wendale";
		exif["Exif.Image.Model"] = "Sample Camera";
		exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
		exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
		exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
		// 2000 pixels per centimetre: a 5 micrometre pixel pitch.
		exif["Exif.Photo.FocalPlaneXResolution"] = Exiv2::URational(2000, 1);
		exif["Exif.Photo.FocalPlaneYResolution"] = Exiv2::URational(2000, 1);
		exif["Exif.Photo.FocalPlaneResolutionUnit"] = std::uint16_t{3};
		Exiv2::Blob blob;
		Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
		return blob;
	}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::cerr << "usage: make_sample_image <output.jpg|.tif|.png>\n";
		return 2;
	}
	try
	{
		Wendale::ImageIO::HostImage image(kWidth, kHeight, 3, 8);
		Paint(image);
		image.SetExif(CameraExif());
		Wendale::ImageIO::ImageWriteOptions options;
		options.jpegQuality = 90;
		Wendale::ImageIO::WriteImageFile(image, argv[1], options);
	}
	catch (std::exception const& error)
	{
		std::cerr << error.what() << '\n';
		return 1;
	}
	return 0;
}
