/*
 * Turns an operation name into a call on a component, through one shared function pointer.
 * CallBinding looks up the component on the bound object, then passes the whole binding on as the
 * argument. Until SetOperationInvoker has installed a function, CallOperation logs and fails while
 * the quiet variant just returns false.
 */
#include "engine/view/Operations.h"

#include "engine/core/Core.h"

namespace engine {

namespace {
OperationInvoker g_invoker = nullptr;

bool NameMatches(const std::string& typeName, std::string_view wanted) {
    if (typeName == wanted) return true;
    // Unregistered types carry their C++ name: accept it without its namespaces.
    const size_t colon = typeName.rfind("::");
    // For "a::b::Door" rfind gives 4, so substr(6) leaves "Door" to compare. A name without "::"
    // has nothing to strip and does not match.
    return colon != std::string::npos && std::string_view(typeName).substr(colon + 2) == wanted;
}
}  // namespace

void SetOperationInvoker(OperationInvoker invoker) {
    g_invoker = invoker;
}

bool CallOperation(Component& target, std::string_view operation, const ButtonBinding* args) {
    if (!g_invoker) {
        Log::Error("cannot call '{}' on '{}': no operation registry is installed", operation,
                   target.name());
        return false;
    }
    return g_invoker(target, operation, args);
}

bool CallOperationQuietly(Component& target, std::string_view operation) {
    return g_invoker && g_invoker(target, operation, nullptr);
}

Component* FindBoundComponent(const ButtonBinding& binding) {
    SceneObject* target = binding.target.Get();
    if (!target) return nullptr;
    // The first match in component order wins, so a binding cannot reach a second component of the
    // same type on that object.
    for (int i = 0; i < target->componentCount(); ++i) {
        Component& c = target->GetComponentAt(i);
        if (NameMatches(c.typeInfo().name, binding.componentType)) return &c;
    }
    return nullptr;
}

bool CallBinding(const ButtonBinding& binding) {
    Component* c = FindBoundComponent(binding);
    if (!c) {
        Log::Error("binding of '{}': no {} on the target", binding.operation,
                   binding.componentType);
        return false;
    }
    if (CallOperation(*c, binding.operation, &binding)) return true;
    Log::Error("binding: {} on '{}' has no operation '{}' taking that argument",
               binding.componentType, c->name(), binding.operation);
    return false;
}

}  // namespace engine
