#pragma once

// Where the game finds its content when --content is not given, so that a copied, installed or
// packaged binary plays as well as the one in the build tree.

#include <string>

namespace rubble {

// The first folder holding a build list of: the checkout's content for a binary still in the
// build tree it was built in; `share/rubble` beside the executable's folder (an install under
// any prefix); the install prefix compiled in; the checkout's content (a build tree's binary
// moved elsewhere); else "content" in the working folder.
std::string DefaultContentDir();

}  // namespace rubble
