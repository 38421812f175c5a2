#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A picture read from a PNG file (stb_image), as 8-bit RGBA rows from the top.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG; false (with the reason) when the file is missing or not a picture stb_image reads.
bool LoadImageFile(const std::string& path, ImageData& out, std::string* problem);
// Checks that a PNG file decodes, without keeping its pixels.
bool CheckImageFile(const std::string& path, std::string* problem);

}  // namespace engine
