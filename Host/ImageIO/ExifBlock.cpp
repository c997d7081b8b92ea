#include "ExifBlock.h"

namespace ImageIO {
namespace {

bool KeepAll(int, std::uint16_t) { return true; }

// From a TIFF file's IFD0 only the camera's identity, the orientation (so that an output in
// another format is shown the same way up) and the Exif directory belong in the block;
// every entry of the Exif directory (and of its interoperability directory) is kept.
bool KeepForTiffFileBlock(int depth, std::uint16_t tag) {
  if (depth > 0) return true;
  return tag == TiffTag::kMake || tag == TiffTag::kModel || tag == TiffTag::kOrientation || tag == TiffTag::kExifIfd;
}

}  // namespace

ParsedExif ParseExifBlock(const std::vector<std::uint8_t>& block) {
  const MemoryByteSource source(block);
  const TiffHeader header = ReadTiffHeader(source);
  ParsedExif parsed;
  parsed.order = header.order;
  parsed.ifd0 = ReadTiffDirectory(source, header.order, header.firstDirectory, KeepAll);
  return parsed;
}

std::vector<std::uint8_t> ValidatedExifBlock(std::vector<std::uint8_t> block) {
  try {
    ParseExifBlock(block);
    return block;
  } catch (const TiffStructureError&) {
    return {};
  }
}

std::vector<std::uint8_t> ExifBlockFromTiffFile(const std::string& path) {
  try {
    const FileByteSource source(path);
    const TiffHeader header = ReadTiffHeader(source);
    const TiffDirectory ifd0 = ReadTiffDirectory(source, header.order, header.firstDirectory, KeepForTiffFileBlock);
    if (ifd0.Find(TiffTag::kMake) == nullptr && ifd0.Find(TiffTag::kModel) == nullptr && ifd0.subDirectories.empty())
      return {};
    return SerialiseTiffBlock(ifd0, header.order);
  } catch (const TiffStructureError&) {
    return {};  // BigTIFF, or metadata that cannot be read safely: no EXIF for this image
  }
}

std::string AsciiValue(const TiffEntry& entry) {
  std::string text(entry.value.begin(), entry.value.end());
  const std::size_t end = text.find('\0');
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace ImageIO
