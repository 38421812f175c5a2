#pragma once

// The one way into libtweeny: its headers use fixed-width integers without including <cstdint>.
#include <tweeny/easing.h>
#include <cstdint>
