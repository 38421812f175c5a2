#include "engine/render/Texture.h"

#include <stb_image.h>

#include <cstring>

namespace engine {

bool LoadImageFile(const std::string& path, ImageData& out, std::string* problem) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        if (problem) *problem = std::string("cannot read the picture: ") + stbi_failure_reason();
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return true;
}

bool CheckImageFile(const std::string& path, std::string* problem) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(path.c_str(), &w, &h, &channels)) {
        if (problem) *problem = std::string("not a picture: ") + stbi_failure_reason();
        return false;
    }
    ImageData image;
    return LoadImageFile(path, image, problem);
}

}  // namespace engine
