#pragma once

#include <cstdio>
#include <string>

namespace rubble {

// Loads every scene of the build list (and any other scene file), every prefab and every data
// asset under the content root (already set), runs each scene for a moment, and prints one line
// per problem on `err`. Returns the number of problems found.
int CheckContent(std::FILE* err);

}  // namespace rubble
