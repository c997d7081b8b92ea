// Writes the seed corpus of the fuzz targets into a folder, one sub-folder per target:
// small valid files (with EXIF, XMP, IPTC and Photoshop resources) and EXIF blocks in both
// byte orders, made by the host's own writers (and libtiff for the TIFF layouts other
// programs write).
//   make_fuzz_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>
#include <tiffio.h>

#include "CraftedImageFiles.h"
#include "ExifBlock.h"
#include "ImageFile.h"
#include "ImageIOTestSupport.h"
#include "PngMetadataChunks.h"
#include "XmpPacket.h"

using namespace Wendale::ImageIO;

namespace
{

	TiffEntry Entry(std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> const& values, ByteOrder order)
	{
		TiffEntry entry;
		entry.tag = tag;
		entry.type = type;
		std::size_t const unit = TiffTypeSize(type);
		std::size_t const perValue = type == TiffType::kRational || type == TiffType::kSRational ? 4 : unit;
		entry.count = static_cast<std::uint32_t>(values.size() * perValue / unit);
		entry.value.resize(values.size() * perValue);
		for (std::size_t i = 0; i < values.size(); ++i)
		{
			std::uint8_t* at = entry.value.data() + i * perValue;
			if (perValue == 1)
				*at = static_cast<std::uint8_t>(values[i]);
			else if (perValue == 2)
				WriteU16(at, static_cast<std::uint16_t>(values[i]), order);
			else
				WriteU32(at, values[i], order);
		}
		return entry;
	}

	TiffEntry Text(std::uint16_t tag, std::string const& text, std::uint16_t type = TiffType::kAscii)
	{
		TiffEntry entry;
		entry.tag = tag;
		entry.type = type;
		entry.value.assign(text.begin(), text.end());
		entry.value.push_back(0);
		entry.count = static_cast<std::uint32_t>(entry.value.size());
		return entry;
	}

	// IFD0 with the camera's identity and orientation; the Exif directory with the exposure,
	// the focal-plane resolution, a comment and an interoperability directory; a GPS directory.
	std::vector<std::uint8_t> CameraBlock(ByteOrder order)
	{
		using namespace TiffType;
		TiffDirectory ifd0;
		ifd0.entries = {Text(TiffTag::kMake, "Seedmaker"), Text(TiffTag::kModel, "Seed 1"),
						Entry(TiffTag::kOrientation, kShort, {6}, order), Entry(282, kRational, {72, 1}, order),
						Text(306, "2026:01:02 03:04:05")};
		TiffDirectory& exif = ifd0.subDirectories[TiffTag::kExifIfd];
		exif.entries = {Entry(33434, kRational, {1, 250}, order),
						Entry(33437, kRational, {28, 10}, order),
						Entry(34855, kShort, {400}, order),
						Entry(37380, kSRational, {0xFFFFFFFF, 3}, order),
						Entry(37386, kRational, {50, 1}, order),
						Entry(41486, kRational, {2000, 1}, order),
						Entry(41487, kRational, {2000, 1}, order),
						Entry(41488, kShort, {3}, order),
						Text(37510, "ASCII\0\0\0a comment", kUndefined),
						Entry(36864, kUndefined, {'0', '2', '3', '0'}, order)};
		exif.subDirectories[TiffTag::kInteropIfd].entries = {Text(1, "R98")};
		TiffDirectory& gps = ifd0.subDirectories[TiffTag::kGpsIfd];
		gps.entries = {Entry(0, kByte, {2, 3, 0, 0}, order), Text(1, "N"),
					   Entry(2, kRational, {52, 1, 31, 1, 1200, 100}, order)};
		return SerialiseTiffBlock(ifd0, order);
	}

	// PNG kinds the host's writer does not make: indexed colour with transparency, and
	// 4-bit greyscale, interlaced.
	void WriteSmallPng(std::filesystem::path const& path, int colourType, int bitDepth, int interlace)
	{
		std::FILE* file = std::fopen(path.c_str(), "wb");
		png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		png_infop info = png_create_info_struct(png);
		png_init_io(png, file);
		constexpr int kWidth = 9, kHeight = 7;
		png_set_IHDR(png, info, kWidth, kHeight, bitDepth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
					 PNG_FILTER_TYPE_DEFAULT);
		png_color palette[] = {{10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
		png_byte alpha[] = {255, 128};
		if (colourType == PNG_COLOR_TYPE_PALETTE)
		{
			png_set_PLTE(png, info, palette, 3);
			png_set_tRNS(png, info, alpha, 2, nullptr);
		}
		png_write_info(png, info);
		std::vector<png_byte> pixels(kHeight * kWidth);
		for (std::size_t i = 0; i < pixels.size(); ++i)
			pixels[i] = static_cast<png_byte>(i % 3);
		std::vector<png_bytep> rows(kHeight);
		for (int y = 0; y < kHeight; ++y)
			rows[y] = pixels.data() + y * kWidth;
		if (bitDepth < 8)
			png_set_packing(png);
		png_write_image(png, rows.data());
		png_write_end(png, info);
		png_destroy_write_struct(&png, &info);
		std::fclose(file);
	}

	void Write(std::filesystem::path const& path, std::vector<std::uint8_t> const& bytes)
	{
		Wendale::TestSupport::WriteBytes(path.string(), bytes);
	}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
		return 2;
	}
	TIFFSetWarningHandler(nullptr);
	std::filesystem::path const folder = argv[1];
	for (char const* target : {"tiff", "png", "jpeg", "exif"})
		std::filesystem::create_directories(folder / target);

	std::vector<std::uint8_t> const icc = Wendale::TestSupport::MinimalIccProfile("RGB ");
	std::string const xmp = Wendale::TestSupport::PhotographXmp("Seed", 0);
	std::vector<std::uint8_t> const iptc = Wendale::TestSupport::PhotographIptc();
	std::vector<std::uint8_t> const resources = Wendale::TestSupport::PhotoshopBlock(iptc, true);
	for (ByteOrder const order : {ByteOrder::LittleEndian, ByteOrder::BigEndian})
	{
		std::string const suffix = order == ByteOrder::LittleEndian ? "-ii" : "-mm";
		std::vector<std::uint8_t> const exif = CameraBlock(order);
		Write(folder / "exif" / ("camera" + suffix + ".exif"), exif);

		struct Kind
		{
			char const* name;
			int channels;
			int bitDepth;
		};
		for (Kind const kind : {Kind{"grey8", 1, 8}, Kind{"greyalpha8", 2, 8}, Kind{"rgb8", 3, 8},
								Kind{"rgba16", 4, 16}, Kind{"grey16", 1, 16}})
		{
			HostImage image = Wendale::TestSupport::PatternImage(7, 5, kind.channels, kind.bitDepth);
			image.SetExif(exif);
			image.SetXmp(std::vector<std::uint8_t>(xmp.begin(), xmp.end()));
			image.SetIptc(iptc);
			image.SetPhotoshopResources(resources);
			if (kind.channels >= 3)
				image.SetIccProfile(icc);
			for (char const* extension : {"tif", "png", "jpg"})
			{
				std::string const format = extension == std::string("tif")   ? "tiff"
										   : extension == std::string("png") ? "png"
																			 : "jpeg";
				if (format == "jpeg" && (kind.bitDepth == 16 || kind.channels == 2))
					continue; // JPEG keeps 8 bits and no alpha: the same file as another kind
				WriteImageFile(image, (folder / format / (kind.name + suffix + "." + extension)).string());
			}
		}
	}

	// Layouts the host's writer does not make but other programs do.
	Wendale::TestSupport::TiffLayout const layouts[] = {
		{"lzw", "wl", COMPRESSION_LZW, PLANARCONFIG_CONTIG, false},
		{"deflate", "wb", COMPRESSION_ADOBE_DEFLATE, PLANARCONFIG_CONTIG, false},
		{"packbits", "wl", COMPRESSION_PACKBITS, PLANARCONFIG_CONTIG, false},
		{"planes", "wb", COMPRESSION_NONE, PLANARCONFIG_SEPARATE, false},
		{"tiles", "wl", COMPRESSION_LZW, PLANARCONFIG_CONTIG, true},
		{"bigtiff", "wl8", COMPRESSION_NONE, PLANARCONFIG_CONTIG, false},
		{"bigtiff-tiles", "wb8", COMPRESSION_LZW, PLANARCONFIG_CONTIG, true},
	};
	for (auto const& layout : layouts)
		Wendale::TestSupport::WriteTiffWithLibtiff(
			(folder / "tiff" / (std::string("layout-") + layout.name + ".tif")).string(),
			Wendale::TestSupport::PatternImage(20, 18, 3, 8), layout);
	// A camera's photograph as a raw converter writes it, in both forms and byte orders: its own
	// tags, Exif and GPS directories, XMP, IPTC, Photoshop resources and ICC profile.
	for (char const* mode : {"wl", "wb", "wl8", "wb8"})
		Wendale::TestSupport::WriteCameraTiff((folder / "tiff" / (std::string("camera-") + mode + ".tif")).string(),
											  mode, Wendale::TestSupport::PatternImage(12, 8, 3, 8),
											  Wendale::TestSupport::PhotographXmp("Seed", 0),
											  Wendale::TestSupport::MinimalIccProfile("RGB "));
	// An XMP packet with an extension in pieces, as photo managers write large ones.
	std::string const extension = Wendale::TestSupport::HistoryXmp(20000);
	std::string const jpeg = (folder / "jpeg" / "xmp-extension.jpg").string();
	WriteImageFile(Wendale::TestSupport::PatternImage(7, 5, 3, 8), jpeg);
	Wendale::TestSupport::InsertJpegSegments(
		jpeg, 0xE1,
		Wendale::TestSupport::XmpSegments(Wendale::TestSupport::XmpNamingExtension("Seed", extension), extension,
										  6000));
	// A packet in UTF-16 (little-endian, with its byte-order mark), and an extension with
	// pieces out of place: one past its length, one of only a header.
	std::string const packet = Wendale::TestSupport::PhotographXmp("Seed", 0);
	std::vector<std::uint8_t> wide = {0xFF, 0xFE};
	for (char const c : packet)
		wide.insert(wide.end(), {static_cast<std::uint8_t>(c), 0});
	std::vector<std::vector<std::uint8_t>> segments = Wendale::TestSupport::XmpSegments("", "", 1);
	segments[0].insert(segments[0].end(), wide.begin(), wide.end());
	std::vector<std::vector<std::uint8_t>> pieces =
		Wendale::TestSupport::XmpSegments(Wendale::TestSupport::XmpNamingExtension("Seed", extension), extension, 6000);
	std::vector<std::uint8_t> beyond = pieces[1];
	beyond[35 + 32 + 4] = 0x7F; // its offset far past the length
	pieces.push_back(beyond);
	pieces.push_back(std::vector<std::uint8_t>(pieces[1].begin(), pieces[1].begin() + 35 + 32 + 8));
	std::string const utf16 = (folder / "jpeg" / "xmp-utf16.jpg").string();
	WriteImageFile(Wendale::TestSupport::PatternImage(7, 5, 3, 8), utf16);
	Wendale::TestSupport::InsertJpegSegments(utf16, 0xE1, segments);
	std::string const outOfPlace = (folder / "jpeg" / "xmp-pieces-out-of-place.jpg").string();
	WriteImageFile(Wendale::TestSupport::PatternImage(7, 5, 3, 8), outOfPlace);
	Wendale::TestSupport::InsertJpegSegments(outOfPlace, 0xE1, pieces);
	// Packets large enough for the XMP reader to take them apart: one of about 50 KB, handed
	// from one parser to the next at an end tag past 32 KB (in one JPEG segment); one whose
	// rdf:Description is a start tag of 9,000 attributes (about 150 KB, a JPEG file's in its
	// extension), checked apart in groups of attributes; and, in a PNG file, one whose node
	// element, of a 60 KB name, is given again to each parser. Deflated in PNG files.
	using Wendale::TestSupport::XmpOfShape;
	using Wendale::TestSupport::XmpShape;
	std::string const handedOver = XmpOfShape(XmpShape::ManyProperties, 1800);
	std::string const longTag = XmpOfShape(XmpShape::ManyAttributes, 9000);
	for (auto const& [name, large] :
		 {std::pair{"xmp-handed-over", handedOver}, std::pair{"xmp-long-start-tag", longTag}})
	{
		HostImage image = Wendale::TestSupport::PatternImage(7, 5, 3, 8);
		image.SetXmp(std::vector<std::uint8_t>(large.begin(), large.end()));
		WriteImageFile(image, (folder / "tiff" / (name + std::string(".tif"))).string());
		image.SetXmp({});
		std::string const png = (folder / "png" / (name + std::string(".png"))).string();
		WriteImageFile(image, png);
		Wendale::TestSupport::InsertPngChunk(png, "iTXt", Wendale::TestSupport::XmpTextChunkData(large, true));
		std::string const jpg = (folder / "jpeg" / (name + std::string(".jpg"))).string();
		WriteImageFile(image, jpg);
		Wendale::TestSupport::InsertJpegSegments(
			jpg, 0xE1,
			large == handedOver ? Wendale::TestSupport::XmpSegments(large, "", 1)
								: Wendale::TestSupport::XmpSegments(
									  Wendale::TestSupport::XmpNamingExtension("Seed", large), large, 60000));
	}
	std::string const longName = (folder / "png" / "xmp-long-node-name.png").string();
	WriteImageFile(Wendale::TestSupport::PatternImage(7, 5, 3, 8), longName);
	Wendale::TestSupport::InsertPngChunk(
		longName, "iTXt", Wendale::TestSupport::XmpTextChunkData(XmpOfShape(XmpShape::LongNodeName, 10000), true));
	// The raw profiles other programs keep metadata in: exiv2's EXIF data, ImageMagick's XMP
	// packet, and the pieces of its extension one after another in an "app1" profile.
	std::string const rawProfiles = (folder / "png" / "raw-profiles.png").string();
	WriteImageFile(Wendale::TestSupport::PatternImage(7, 5, 3, 8), rawProfiles);
	std::vector<std::uint8_t> exifPayload = {'E', 'x', 'i', 'f', 0, 0};
	std::vector<std::uint8_t> const camera = CameraBlock(ByteOrder::LittleEndian);
	exifPayload.insert(exifPayload.end(), camera.begin(), camera.end());
	std::vector<std::vector<std::uint8_t>> const extended =
		Wendale::TestSupport::XmpSegments(Wendale::TestSupport::XmpNamingExtension("Seed", extension), extension, 6000);
	std::vector<std::uint8_t> app1;
	for (std::size_t i = 1; i < extended.size(); ++i)
		app1.insert(app1.end(), extended[i].begin(), extended[i].end());
	std::vector<std::uint8_t> const packetBytes(extended[0].begin() + sizeof Wendale::ImageIO::kXmpPacketSignature,
												extended[0].end());
	for (auto const& [type, bytes] :
		 {std::pair{"exif", exifPayload}, std::pair{"xmp", packetBytes}, std::pair{"app1", app1}})
	{
		std::string const text =
			std::string("Raw profile type ") + type + '\0' + Wendale::ImageIO::RawProfileText(type, bytes);
		Wendale::TestSupport::InsertPngChunk(rawProfiles, "tEXt", std::vector<std::uint8_t>(text.begin(), text.end()));
	}
	WriteSmallPng(folder / "png" / "palette-trns.png", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE);
	WriteSmallPng(folder / "png" / "grey4-interlaced.png", PNG_COLOR_TYPE_GRAY, 4, PNG_INTERLACE_ADAM7);
	return 0;
}
