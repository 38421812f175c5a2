#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Gl.h"

namespace engine {

// A new texture, left bound, of an image (1 or 4 channels of bytes, rows in upload order) with
// every mip level, filtered trilinearly and clamped at the edges.
GLuint UploadMipmappedTexture(const std::vector<uint8_t>& image, int width, int height,
                              int channels);

}  // namespace engine
