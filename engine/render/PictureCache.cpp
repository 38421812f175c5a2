#include "engine/render/PictureCache.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/render/DrawList.h"
#include "engine/render/MipTexture.h"
#include "engine/render/Texture.h"

namespace engine {

PictureCache::~PictureCache() {
    for (GLuint p : _pictures)
        if (p != 0 && p != NoPicture) glDeleteTextures(1, &p);
}

GLuint PictureCache::Get(const DrawList& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.textures.size()) return NoPicture;
    if (_pictures.size() < list.textures.size()) _pictures.resize(list.textures.size(), 0);
    GLuint& p = _pictures[static_cast<size_t>(index)];
    if (p != 0) return p;
    ImageData image;
    std::string problem;
    const std::string& name = list.textures[static_cast<size_t>(index)];
    problem = ContentPathProblem(name);
    if (!problem.empty() || !LoadImageFile(ContentFilePath(name), image, &problem)) {
        Log::Problem("picture {}: {}", name, problem);
        return p = NoPicture;
    }
    return p = UploadMipmappedTexture(image.rgba, image.width, image.height, 4);
}

}  // namespace engine
