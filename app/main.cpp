#include <cstdio>
#include <exception>

#include "app/Hooks.h"
#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
    rubble::Options options;
    if (auto code = rubble::ParseOptions(argc, argv, options)) return *code;
    rubble::InstallGameHooks(options);
    try {
        return rubble::RunGame(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rubble: %s\n", e.what());
        return 1;
    }
}
