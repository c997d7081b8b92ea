#include <algorithm>
#include <vector>

#include "Check.h"
#include "ExifBlock.h"
#include "SameDirectory.h"

using namespace Wendale::ImageIO;

namespace
{
	bool ReadsCompletely(std::vector<std::uint8_t> const& block)
	{
		try
		{
			ParseExifBlock(block);
			return true;
		}
		catch (TiffStructureError const&)
		{
			return false;
		}
	}
} // namespace

// The input as an EXIF block: parsed, validated and laid out again. (The image targets carry
// the blocks of their files into TIFF files, the one format that rewrites them.)
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
	std::vector<std::uint8_t> const block(data, data + size);
	ParsedExif parsed;
	try
	{
		parsed = ParseExifBlock(block);
	}
	catch (TiffStructureError const&)
	{
		std::vector<std::uint8_t> const kept = ReadableExifBlock(block, "fuzz");
		Fuzz::Check(kept.empty() || ReadsCompletely(kept), "what is kept of a malformed block reads completely");
		return 0;
	}
	Fuzz::Check(ReadableExifBlock(block, "fuzz") == block, "a readable block is kept unchanged");
	std::vector<std::uint8_t> const output = ExifBlockForOutput(block, 65527, "fuzz");
	Fuzz::Check(output.size() <= 65527 && (output.empty() || ReadsCompletely(output)),
				"a block for an output fits and reads completely");
	for (TiffEntry const& entry : parsed.ifd0.entries)
		Fuzz::Check(entry.value.size() == entry.count * TiffTypeSize(entry.type), "an entry holds all its values");

	ParsedExif const relaid = ParseExifBlock(SerialiseTiffBlock(parsed.ifd0, parsed.order));
	Fuzz::Check(relaid.order == parsed.order && Fuzz::SameDirectory(relaid.ifd0, parsed.ifd0),
				"a block laid out again reads as the same directories");
	return 0;
}
