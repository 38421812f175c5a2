#include "app/ContentLocation.h"

#include <filesystem>
#include <system_error>

namespace rubble {
namespace {

namespace fs = std::filesystem;

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(dir / "build.json", ec);
}

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// True for the binary of the build tree it was built in, wherever the checkout is used from.
bool InBuildTree(const fs::path& exeDir) {
#ifdef RUBBLE_BUILD_DIR
    const fs::path build = fs::path(RUBBLE_BUILD_DIR).lexically_normal();
    const fs::path rel = exeDir.lexically_normal().lexically_relative(build);
    return !rel.empty() && *rel.begin() != "..";
#else
    (void)exeDir;
    return false;
#endif
}

}  // namespace

std::string DefaultContentDir() {
    const fs::path exeDir = ExecutableDir();
#ifdef RUBBLE_SOURCE_CONTENT_DIR
    // A developer's build plays the checkout it was built from, even beside an installed game.
    if (InBuildTree(exeDir) && HoldsContent(RUBBLE_SOURCE_CONTENT_DIR))
        return RUBBLE_SOURCE_CONTENT_DIR;
#endif
    if (!exeDir.empty()) {
        const fs::path beside = (exeDir / ".." / "share" / "rubble").lexically_normal();
        if (HoldsContent(beside)) return beside.string();
    }
#ifdef RUBBLE_INSTALL_CONTENT_DIR
    if (HoldsContent(RUBBLE_INSTALL_CONTENT_DIR)) return RUBBLE_INSTALL_CONTENT_DIR;
#endif
#ifdef RUBBLE_SOURCE_CONTENT_DIR
    if (HoldsContent(RUBBLE_SOURCE_CONTENT_DIR)) return RUBBLE_SOURCE_CONTENT_DIR;
#endif
    return "content";
}

}  // namespace rubble
