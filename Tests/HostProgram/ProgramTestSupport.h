// What the tests of the host program share: running its commands through the library
// against the test bundles, and a few image files.
#pragma once

#include "FilterHostProgram.h"
#include "HostImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FilterHostTest {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// The program's commands with the test bundles as the only installed filters.
ProgramResult RunFilterHost(std::vector<std::string> const& arguments,
                            std::function<void(int32_t, int32_t)> progressObserver = {});

// The environment the program sees in these tests.
char const* TestEnvironment(char const* name);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(std::string const& text);

// Writes a small TIFF in CMYK, a mode the filters do not take.
void WriteCmykTiff(std::string const& path, int width, int height);

} // namespace FilterHostTest
