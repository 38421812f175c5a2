#include "engine/render/Texture.h"

#include <stb_image.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

bool IsPictureName(std::string_view texture) {
    return texture.size() > 4 && texture.substr(texture.size() - 4) == ".png";
}

bool LoadImageFile(const std::string& path, ImageData& out, std::string* problem) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (problem) *problem = "missing file";
        return false;
    }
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

// The same decode as play, so the content check and the game give one verdict (stb_image's
// header probe alone calls a picture past its size limit an unknown image type).
bool CheckImageFile(const std::string& path, std::string* problem) {
    ImageData image;
    return LoadImageFile(path, image, problem);
}

}  // namespace engine
