#include <algorithm>
#include <vector>

#include "Check.h"
#include "ExifBlock.h"
#include "SameDirectory.h"

using namespace Wendale::ImageIO;

// The input as an EXIF block: parsed, validated and laid out again. (The image targets carry
// the blocks of their files into TIFF files, the one format that rewrites them.)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const std::vector<std::uint8_t> block(data, data + size);
	ParsedExif parsed;
	try
	{
		parsed = ParseExifBlock(block);
	}
	catch (const TiffStructureError&)
	{
		Fuzz::Check(ValidatedExifBlock(block).empty(), "a malformed block is dropped");
		return 0;
	}
	Fuzz::Check(ValidatedExifBlock(block) == block, "a readable block is kept unchanged");
	for (const TiffEntry& entry : parsed.ifd0.entries)
		Fuzz::Check(entry.value.size() == entry.count * TiffTypeSize(entry.type), "an entry holds all its values");

	const ParsedExif relaid = ParseExifBlock(SerialiseTiffBlock(parsed.ifd0, parsed.order));
	Fuzz::Check(relaid.order == parsed.order && Fuzz::SameDirectory(relaid.ifd0, parsed.ifd0),
				"a block laid out again reads as the same directories");
	return 0;
}
