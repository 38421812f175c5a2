#pragma once

#include <vector>

#include "engine/render/Gl.h"

namespace engine {

struct DrawList;

// The UI's pictures by DrawList::textures index, each loaded from content on first use.
class PictureCache {
public:
    // What a picture that cannot be read stands as.
    static constexpr GLuint NoPicture = ~0u;

    PictureCache() = default;
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The texture of picture `index`, or NoPicture when there is none or it cannot be read.
    GLuint Get(const DrawList& list, int index);
    // A picture Get has loaded.
    GLuint Loaded(int index) const { return _pictures[static_cast<size_t>(index)]; }

private:
    std::vector<GLuint> _pictures;  // 0 not loaded yet
};

}  // namespace engine
