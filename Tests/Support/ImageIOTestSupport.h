#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "HostImage.h"
#include "TiffStructure.h"

namespace Wendale::ImageIOTests
{

	// A folder of its own for each test, removed with everything in it afterwards.
	class TemporaryFolder
	{
	public:
		TemporaryFolder();
		~TemporaryFolder();
		std::string Path(const std::string& name) const { return path_ + "/" + name; }
		std::vector<std::string> Names() const; // the folder's entries, sorted

	private:
		std::string path_;
	};

	// A deterministic image covering the whole sample range, 0 and full scale included.
	Wendale::ImageIO::HostImage PatternImage(int width, int height, int channels, int bitDepth);

	bool SamePixels(const Wendale::ImageIO::HostImage& a, const Wendale::ImageIO::HostImage& b);
	double MeanAbsoluteDifference(const Wendale::ImageIO::HostImage& a, const Wendale::ImageIO::HostImage& b);

	// An EXIF block made by exiv2: Make, Model, FNumber 28/10, focal-plane resolution
	// 2000/1 per centimetre (unit 3 as SHORT), a user comment and a GPS directory.
	std::vector<std::uint8_t> CameraExifBlock(Wendale::ImageIO::ByteOrder order);
	Exiv2::ExifData DecodeExif(const std::vector<std::uint8_t>& block);
	// The EXIF metadata exiv2 finds in a file.
	Exiv2::ExifData ExifOfFile(const std::string& path);
	void AddExifToFile(const std::string& path, const std::vector<std::uint8_t>& block);

	// A small ICC profile header that libpng accepts for the given colour space ("RGB " or "GRAY").
	std::vector<std::uint8_t> MinimalIccProfile(const char colourSpace[4]);

	// TIFF layouts other programs write: byte order, compression, separate planes, tiles.
	struct TiffLayout
	{
		const char* name;
		const char* mode;
		std::uint16_t compression;
		std::uint16_t planar;
		bool tiled;
	};

	void WriteTiffWithLibtiff(const std::string& path, const Wendale::ImageIO::HostImage& image,
							  const TiffLayout& layout);

	std::vector<std::uint8_t> ReadBytes(const std::string& path);
	void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace Wendale::ImageIOTests
