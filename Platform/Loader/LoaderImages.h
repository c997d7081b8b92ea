#pragma once

#include <cstdint>
#include <string>

// The dynamic loader's list of loaded images (the program and its shared
// libraries), in load order: image 0 is the program itself. An image is
// identified by its header, the address its first byte is loaded at.

std::uint32_t LoaderGetImageCount();
// Null when there is no such image.
void const* LoaderGetImageHeader(std::uint32_t index);
// The image's file path; empty when there is no such image.
std::string LoaderGetImageName(std::uint32_t index);
// The header of the image that holds the address; null when none does.
void const* LoaderGetHeaderOfImageContaining(void const* address);
