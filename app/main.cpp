#include <cstdio>

#include "engine/core/Core.h"

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    engine::World world;
    world.RunFrames(1);
    std::printf("rubble: nothing to play yet\n");
    return 0;
}
