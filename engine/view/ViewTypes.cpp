#include "engine/view/ViewTypes.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/view/Joystick.h"
#include "engine/view/Rendering.h"
#include "engine/view/UI.h"
#include "engine/view/VirtualCamera.h"

namespace engine {

void RegisterViewTypes(ComponentRegistry& registry) {
    // Bindings find their component by type name, so changing a string here stops those that use
    // the old one from matching.
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<Camera>("Camera");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<CameraBrain>("CameraBrain");
    registry.Register<Canvas>("Canvas");
    registry.Register<Widget>("Widget");
    registry.Register<Image>("Image");
    registry.Register<Text>("Text");
    registry.Register<Button>("Button").Operation("Press", &Button::Press);
    registry.Register<Joystick>("Joystick").Operation("Reset", &Joystick::Reset);
}

}  // namespace engine
