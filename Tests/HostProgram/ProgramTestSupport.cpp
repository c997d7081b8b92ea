/*
 * Runs the host program in-process for tests. RunFilterHost gives RunProgram string streams for
 * output and errors, a fixed environment lookup and an optional progress observer, and returns the
 * status with both texts. Lines splits that output, and WriteCmykTiff makes input in a mode the
 * filters refuse.
 */
#include "ProgramTestSupport.h"

#include <tiffio.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace FilterHostTest {

char const* TestEnvironment(char const* name)
{
    // Built once, this joins the two bundle directories with ':' as a search-path list.
    static std::string const pluginPath = std::string(INVERT_BUNDLES_DIR) + ":" + WAIT_BUNDLES_DIR;
    if (std::strcmp(name, "WENDALE_PLUGIN_PATH") == 0)
        return pluginPath.c_str();
    // The data home is a fixed path, not the user's own.
    if (std::strcmp(name, "XDG_DATA_HOME") == 0)
        return "/nonexistent-wendale-test-data";
    // Any other variable reads as unset.
    return nullptr;
}

ProgramResult RunFilterHost(std::vector<std::string> const& arguments,
                            std::function<void(int32_t, int32_t)> progressObserver)
{
    std::ostringstream out, err;
    FilterHost::ProgramContext context(out, err);
    context.environment = TestEnvironment;
    context.version = "test";
    context.progressObserver = std::move(progressObserver);
    ProgramResult result;
    result.status = FilterHost::RunProgram(arguments, context);
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::vector<std::string> Lines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each line end; a last line without one is still kept, and empty text gives no
    // lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void WriteCmykTiff(std::string const& path, int width, int height)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The whole image goes in one strip, with every sample set to 100.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 4, 100);
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0);
    TIFFClose(tiff);
}

} // namespace FilterHostTest
