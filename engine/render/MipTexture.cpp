#include "engine/render/MipTexture.h"

#include <algorithm>

namespace engine {
namespace {

// Uploads every mip level, each the 2x2 box average of the one above. Built on the CPU: a
// driver's glGenerateMipmap on a software rasteriser costs a tenth of a second for the font
// atlas, this a millisecond.
void UploadMipChain(const std::vector<uint8_t>& image, int width, int height, int channels) {
    const GLint internal = channels == 4 ? GL_RGBA8 : GL_R8;
    const GLenum format = channels == 4 ? GL_RGBA : GL_RED;
    const size_t c = static_cast<size_t>(channels);
    std::vector<uint8_t> level(image), next;
    int w = width, h = height;
    for (int mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        next.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * c);
        for (int y = 0; y < nh; ++y) {
            const size_t y0 = static_cast<size_t>(std::min(2 * y, h - 1)) * w;
            const size_t y1 = static_cast<size_t>(std::min(2 * y + 1, h - 1)) * w;
            for (int x = 0; x < nw; ++x) {
                const size_t x0 = static_cast<size_t>(std::min(2 * x, w - 1));
                const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, w - 1));
                for (size_t k = 0; k < c; ++k) {
                    const unsigned sum = level[(y0 + x0) * c + k] + level[(y0 + x1) * c + k] +
                                         level[(y1 + x0) * c + k] + level[(y1 + x1) * c + k];
                    next[(static_cast<size_t>(y) * nw + x) * c + k] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
            }
        }
        level.swap(next);
        w = nw;
        h = nh;
    }
}

}  // namespace

GLuint UploadMipmappedTexture(const std::vector<uint8_t>& image, int width, int height,
                              int channels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    UploadMipChain(image, width, height, channels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace engine
