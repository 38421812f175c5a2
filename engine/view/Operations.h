#pragma once

// Calling a component's public operation by name (button presses, animation events). The data
// layer's component registry knows the operations; it installs itself here, so the view and
// motion modules do not depend on it.

#include <string_view>

#include "engine/core/Component.h"
#include "engine/data/Fields.h"

namespace engine {

// Returns false when the component has no such operation or the argument kind differs.
using OperationInvoker = bool (*)(Component& target, std::string_view operation,
                                  const ButtonBinding* args);

void SetOperationInvoker(OperationInvoker invoker);
bool CallOperation(Component& target, std::string_view operation, const ButtonBinding* args);
// As CallOperation without an argument, logging nothing (events offered to every component).
bool CallOperationQuietly(Component& target, std::string_view operation);

// The component of a binding: on the target object, matched by its type's registered name.
Component* FindBoundComponent(const ButtonBinding& binding);
// Calls one binding; logs and returns false when the target or the operation is missing.
bool CallBinding(const ButtonBinding& binding);

}  // namespace engine
