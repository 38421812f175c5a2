// The web build draws with OpenGL ES 3.0 (WebGL 2). Mesa gives the desktop an ES 3.0 context
// too, so every shader variant the renderer makes for ES is compiled and linked here, and the
// picture is compared with the desktop target's.
#include <gtest/gtest.h>

#include "Scratch.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/LineRenderer.h"
#include "engine/render/GlTarget.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/view/Rendering.h"
#include "engine/view/UI.h"

using namespace engine;

namespace {

// A lit box, an unlit line and particles' shader, UI quads and text: every program.
std::vector<uint8_t> DrawSceneWith(GlTarget target, int& width, int& height) {
    testenv::ScopedEnv env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    std::string error;
    WindowOptions options;
    options.gl = target;
    std::unique_ptr<Window> window = Window::Open(options, &error);
    EXPECT_TRUE(window) << "cannot open an offscreen "
                        << (target == GlTarget::Es30 ? "ES 3.0" : "3.3 core")
                        << " context: " << error;
    std::vector<uint8_t> pixels;
    if (!window) return pixels;
    {
        World world;
        world.AddSystem<RenderSystem>(RenderSystem::SystemOrder, world, *window);
        SceneObject& cam = world.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetLocalPosition({0, 0, -5});
        cam.AddComponent<Camera>().SetClearColor({0.2f, 0.4f, 0.6f, 1.0f});
        SceneObject& box = world.CreateObject("Box");
        box.transform().SetLocalEulerAngles({20, 30, 0});
        box.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Box);
        box.AddComponent<MeshRenderer>().SetColor({1, 0.5f, 0, 1});
        SceneObject& lineObject = world.CreateObject("Line");
        LineRenderer& line = lineObject.AddComponent<LineRenderer>();
        line.SetPositionCount(2);
        line.SetPosition(0, {-1.5f, 1.2f, 0});
        line.SetPosition(1, {1.5f, 1.2f, 0});
        line.SetWidth(0.2f);
        line.SetColor({1, 0, 1, 1});
        SceneObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        SceneObject& imageObject = world.CreateObject("Image", &canvas.transform());
        imageObject.transform().SetLocalPosition({300, 300, 0});
        Image& image = imageObject.AddComponent<Image>();
        image.SetSize({300, 300});
        image.SetTexture("Circle");
        image.SetColor({0, 1, 0, 1});
        SceneObject& label = world.CreateObject("Label", &canvas.transform());
        label.transform().SetLocalPosition({540, 1600, 0});
        Text& text = label.AddComponent<Text>();
        text.SetSize({1000, 300});
        text.SetText("Rubble 123");
        text.SetFontSize(150);
        text.SetColor({1, 1, 1, 1});
        world.RunFrames(1);
        window->ReadPixels(pixels, width, height);
    }
    return pixels;
}

}  // namespace

TEST(EsTargetTest, ShaderVariantsCompileAndDrawTheDesktopPicture) {
    int coreWidth = 0, coreHeight = 0, esWidth = 0, esHeight = 0;
    const std::vector<uint8_t> core = DrawSceneWith(GlTarget::Core33, coreWidth, coreHeight);
    const std::vector<uint8_t> es = DrawSceneWith(GlTarget::Es30, esWidth, esHeight);
    ASSERT_FALSE(core.empty());
    ASSERT_FALSE(es.empty());
    ASSERT_EQ(esWidth, coreWidth);
    ASSERT_EQ(esHeight, coreHeight);
    ASSERT_EQ(es.size(), core.size());

    // Precision differs a little between the targets; nothing may be missing or moved.
    size_t differing = 0, background = 0;
    for (size_t i = 0; i + 3 < es.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(es[i + c]) - int(core[i + c])));
        if (worst > 8) ++differing;
        if (std::abs(int(core[i]) - 51) <= 1 && std::abs(int(core[i + 1]) - 102) <= 1 &&
            std::abs(int(core[i + 2]) - 153) <= 1)
            ++background;
    }
    const size_t count = es.size() / 4;
    EXPECT_LT(background, count * 9 / 10) << "the scene drew something besides the clear colour";
    EXPECT_LT(differing, count / 1000) << differing << " of " << count << " pixels differ";
}
