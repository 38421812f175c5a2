#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A picture read from a PNG file (stb_image), as 8-bit RGBA rows from the top.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// A texture named by a content path of a PNG file is drawn from that picture; other names are
// shapes the renderer draws itself.
bool IsPictureName(std::string_view texture);
// Reads a PNG; false (with the reason) when the file is missing or not a picture stb_image reads.
bool LoadImageFile(const std::string& path, ImageData& out, std::string* problem);
// Checks that a PNG file decodes as LoadImageFile does, without keeping its pixels.
bool CheckImageFile(const std::string& path, std::string* problem);

}  // namespace engine
