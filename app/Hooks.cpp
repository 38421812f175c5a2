/*
 * Holds one AppHooks for the whole program, built empty on first use.
 */
#include "app/Hooks.h"

namespace rubble {

AppHooks& Hooks() {
    static AppHooks hooks;
    return hooks;
}

}  // namespace rubble
