// Pictures rendered offscreen (Mesa's EGL, no display), checked at known pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "Scratch.h"
#include "engine/core/Core.h"
#include "engine/data/Content.h"
#include "engine/motion/LineRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Frustum.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/view/Input.h"
#include "engine/view/Rendering.h"
#include "engine/view/UI.h"

using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

class RenderTest : public ::testing::Test {
protected:
    testenv::ScopedEnv _env;  // put back after the window goes
    void SetUp() override {
        _env.Set("SDL_VIDEODRIVER", "offscreen");
        std::string error;
        window = Window::Open(WindowOptions{}, &error);
        // No silent skip: a machine that cannot render offscreen fails here, saying why.
        ASSERT_TRUE(window) << "cannot render offscreen (SDL offscreen driver, EGL, Mesa): "
                            << error;
        world = std::make_unique<World>();
        world->AddSystem<RenderSystem>(RenderSystem::SystemOrder, *world, *window);
    }
    void TearDown() override {
        world.reset();
        window.reset();
    }

    SceneObject& AddBox(const Vec3& position, float size, const Color& color) {
        SceneObject& o = world->CreateObject("Box");
        o.transform().SetLocalPosition(position);
        o.transform().SetLocalScale(Vec3(size));
        o.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Box);
        o.AddComponent<MeshRenderer>().SetColor(color);
        return o;
    }

    // A camera 5 units behind the origin looking along +z.
    void AddCamera() {
        SceneObject& o = world->CreateObject("Main Camera");
        o.SetTag("MainCamera");
        o.transform().SetLocalPosition({0, 0, -5});
        o.AddComponent<Camera>().SetClearColor(Background);
    }

    SceneObject& AddCanvas() {
        SceneObject& o = world->CreateObject("Canvas");
        o.AddComponent<Canvas>();
        return o;
    }

    // Position and size are in canvas units, with y growing upwards. The pivot is the point of the
    // image placed at the position: {0, 0} is its bottom-left corner and {1, 1} its top-right.
    Image& AddImage(SceneObject& canvas, const Vec2& position, const Vec2& pivot, const Vec2& size,
                    const Color& color) {
        SceneObject& o = world->CreateObject("Image", &canvas.transform());
        o.transform().SetLocalPosition(Vec3(position, 0.0f));
        Image& image = o.AddComponent<Image>();
        image.SetPivot(pivot);
        image.SetSize(size);
        image.SetColor(color);
        return image;
    }

    // The pixels, width and height are refreshed only here, so this must run after a scene change
    // and before At is used.
    void Frame() {
        world->RunFrames(1);
        window->ReadPixels(pixels, width, height);
    }

    // There are four bytes per pixel, with the fourth ignored. At width 540, At(270, 480) starts
    // at byte (480 * 540 + 270) * 4 = 1037880. The coordinates are not checked, so they must lie
    // inside the last picture read.
    Rgb At(int x, int y) const {  // y from the top
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static void ExpectNear(Rgb got, Rgb want, int tolerance, const char* where) {
        EXPECT_NEAR(got.r, want.r, tolerance) << where;
        EXPECT_NEAR(got.g, want.g, tolerance) << where;
        EXPECT_NEAR(got.b, want.b, tolerance) << where;
    }

    static constexpr Color Background{0.2f, 0.4f, 0.6f, 1.0f};
    // The same colour as Background in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153.
    static constexpr Rgb BackgroundRgb{51, 102, 153};

    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(RenderTest, BoxInFrontOfCameraAndCornerImageShowTheirColours) {
    AddCamera();
    AddBox({0, 0, 0}, 1.0f, {1, 0, 0, 1});
    // Right of the red box in the world: it must show right of it on screen, not mirrored.
    AddBox({1.0f, 0, 0}, 0.5f, {0, 1, 0, 1});
    SceneObject& canvas = AddCanvas();
    AddImage(canvas, {0, 0}, {0, 0}, {200, 200}, {0, 0, 1, 1});
    // A quarter-filled bar in the top-right corner: only its left quarter shows.
    Image& bar = AddImage(canvas, {1080, 1920}, {1, 1}, {400, 100}, {1, 1, 1, 1});
    // The bar covers canvas x 680 to 1080, which is pixels 340 to 540 on rows 0 to 50. A quarter
    // of its 200 pixels ends at x 390, so the probe at 365 is filled and the one at 420 is not.
    bar.SetFilled(true);
    bar.SetFillAmount(0.25f);
    Frame();

    ASSERT_EQ(width, 540);
    ASSERT_EQ(height, 960);
    const Rgb centre = At(270, 480);
    // Lighting changes the shade of a box, so its colour is only bounded, not matched exactly.
    EXPECT_GT(centre.r, 120) << "the lit red box fills the centre";
    EXPECT_LT(centre.g, 20);
    EXPECT_LT(centre.b, 20);
    // The green box's front face is 4.75 units from the camera, where one unit covers about 175
    // pixels. Its centre is therefore at x 270 + 175 = 445, and a mirrored picture would put it at
    // 95.
    const Rgb right = At(445, 480);
    EXPECT_GT(right.g, 120) << "+x is to the right on screen";
    EXPECT_LT(right.r, 20);
    ExpectNear(At(95, 480), BackgroundRgb, 1, "the mirrored place is empty");
    ExpectNear(At(270, 150), BackgroundRgb, 1, "clear colour above the boxes");
    // The UI is unlit: its colours come out exactly (the canvas is 1080 x 1920 on 540 x 960).
    ExpectNear(At(50, 910), {0, 0, 255}, 1, "corner image");
    ExpectNear(At(105, 910), BackgroundRgb, 1, "just right of the corner image");
    ExpectNear(At(365, 25), {255, 255, 255}, 1, "filled part of the bar");
    ExpectNear(At(420, 25), BackgroundRgb, 1, "unfilled part of the bar");
}

TEST_F(RenderTest, CircleAndRingImagesAreRound) {
    AddCamera();
    SceneObject& canvas = AddCanvas();
    AddImage(canvas, {300, 960}, {0.5f, 0.5f}, {400, 400}, {1, 1, 0, 1}).SetTexture("Circle");
    AddImage(canvas, {780, 960}, {0.5f, 0.5f}, {400, 400}, {1, 1, 0, 1}).SetTexture("Ring");
    Frame();
    // Each is 200 pixels across, centred at x 150 and 390 on row 480.
    ExpectNear(At(150, 480), {255, 255, 0}, 1, "disc centre");
    // This point is about 130 pixels from the centre, outside the radius of 100 but inside the
    // 200-pixel square, so an image drawn as a plain rectangle would fail here.
    ExpectNear(At(150 - 92, 480 - 92), BackgroundRgb, 1, "disc's rectangle corner");
    ExpectNear(At(390, 480), BackgroundRgb, 1, "ring centre");
    ExpectNear(At(390 + 90, 480), {255, 255, 0}, 1, "ring band");
    ExpectNear(At(390 + 92, 480 - 92), BackgroundRgb, 1, "ring's rectangle corner");
}

TEST_F(RenderTest, ButtonImagesShowHeldAndDisabledStates) {
    AddCamera();
    SceneObject& canvas = AddCanvas();
    Image& image = AddImage(canvas, {540, 960}, {0.5f, 0.5f}, {400, 200}, {1, 1, 1, 1});
    Button& button = image.sceneObject().AddComponent<Button>();
    // The button's size is set apart from the image's; both are 400 x 200 here.
    button.SetSize({400, 200});
    Frame();
    ExpectNear(At(270, 480), {255, 255, 255}, 1, "idle");

    Input& input = Input::Of(*world);
    // Pointer positions are in canvas units, so {540, 960} is the middle of the button. The event
    // is queued now and the press shows after the next frame.
    input.PushPointer({PointerEvent::Type::Down, 0, {540, 960}});
    Frame();
    ASSERT_TRUE(button.pressed());
    ExpectNear(At(270, 480), {199, 199, 199}, 1, "held");

    input.PushPointer({PointerEvent::Type::Up, 0, {540, 960}});
    // The pointer is released as well, so the next picture shows the disabled look and not the
    // held one.
    button.SetInteractable(false);
    Frame();
    // White at half opacity over the background: (255 + 51) / 2 = 153, (255 + 102) / 2 = 178.5 and
    // (255 + 153) / 2 = 204.
    ExpectNear(At(270, 480), {153, 178, 204}, 1, "half faded over the clear colour");
}

TEST_F(RenderTest, MovingBodiesCastABlobShadowOnTheGround) {
    world->AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    // Looking down at 45 degrees at the origin, which the falling box does not hide.
    SceneObject& cam = world->CreateObject("Main Camera");
    cam.transform().SetLocalPosition({0, 6, -6});
    cam.transform().SetLocalEulerAngles({45, 0, 0});
    cam.AddComponent<Camera>().SetClearColor(Background);
    SceneObject& ground = AddBox({0, -0.5f, 0}, 1.0f, {0.5f, 0.5f, 0.5f, 1});
    // This replaces the uniform scale from AddBox. The slab is one unit thick around y -0.5, so
    // its top is at y 0, where the camera looks.
    ground.transform().SetLocalScale({20, 1, 20});
    ground.AddComponent<BoxCollider>();
    SceneObject& box = AddBox({0, 3, 0}, 1.0f, {1, 0, 0, 1});
    box.AddComponent<BoxCollider>();
    Rigidbody& body = box.AddComponent<Rigidbody>();
    // A kinematic body casts no blob shadow, so the first frame gives the brightness of the bare
    // ground. Only this flag changes before the second frame, which ties the darkening to the
    // shadow.
    body.SetIsKinematic(true);
    Frame();
    const Rgb lit = At(270, 480);
    body.SetIsKinematic(false);
    Frame();
    const Rgb shaded = At(270, 480);
    // With a lit value of 100, the shaded one must fall between 50 and 80: clearly darker, but not
    // black.
    EXPECT_LT(shaded.r, lit.r * 0.8) << "a falling box darkens the ground under it";
    EXPECT_GT(shaded.r, lit.r * 0.5) << "softly";
    // Far from the box the ground stays as it was.
    const Rgb aside = At(60, 700);
    EXPECT_GT(aside.r, lit.r * 0.9);
}

// The offscreen swap returns at once; the fence makes each shown frame wait for the one before
// it, so frames are counted drawn and never pile up.
TEST_F(RenderTest, ShownFramesWaitForTheFrameBeforeThem) {
    AddCamera();
    AddBox({0, 0, 0}, 1.0f, {1, 0, 0, 1});
    Renderer& renderer = window->renderer();
    const uint64_t drawnBefore = renderer.framesDrawn() + renderer.framesInFlight();
    for (int i = 1; i <= 20; ++i) {
        world->RunFrames(1);
        window->Present(Window::Uncapped);
        ASSERT_LE(renderer.framesInFlight(), Renderer::MaxFramesInFlight - 1) << "frame " << i;
        ASSERT_EQ(renderer.framesDrawn() + renderer.framesInFlight(), drawnBefore + i);
    }
    EXPECT_GE(renderer.framesDrawn(), drawnBefore + 19);
}

TEST_F(RenderTest, WideWindowLetterboxesTheCanvas) {
    AddCamera();
    AddBox({0, 0, 0}, 1.0f, {1, 0, 0, 1});
    SceneObject& canvas = AddCanvas();
    AddImage(canvas, {0, 0}, {0, 0}, {200, 200}, {0, 0, 1, 1});
    // The view keeps its 9:16 shape at full height, so it stays 540 wide and spans x 210 to 750,
    // with (960 - 540) / 2 = 210 pixels of bar on each side.
    window->SetSize(960, 960);
    Frame();

    ASSERT_EQ(width, 960);
    ASSERT_EQ(height, 960);
    // The 540 x 960 view sits in the middle; the bars are black.
    ExpectNear(At(100, 480), {0, 0, 0}, 0, "left bar");
    ExpectNear(At(860, 480), {0, 0, 0}, 0, "right bar");
    EXPECT_GT(At(480, 480).r, 120) << "box in the middle";
    ExpectNear(At(210 + 50, 910), {0, 0, 255}, 1, "image at the view's corner");
    // The image starts at x 210, so ten pixels to its left must still be black.
    ExpectNear(At(200, 910), {0, 0, 0}, 0, "not in the bar");
}

// A slow device draws the world at a fraction of the view's pixels; the UI over it keeps the
// full size, so its edges stay exact, and the letterbox stays black.
TEST_F(RenderTest, ReducedWorldScaleKeepsTheSceneAndAFullSizeUi) {
    AddCamera();
    AddBox({0, 0, 0}, 1.0f, {1, 0, 0, 1});
    SceneObject& canvas = AddCanvas();
    AddImage(canvas, {0, 0}, {0, 0}, {200, 200}, {0, 0, 1, 1});
    window->SetSize(960, 960);
    Renderer& renderer = window->renderer();
    struct Case {
        float asked, kept;
    };
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.3f, 0.3f}, Case{0.01f, 0.25f}, Case{2.0f, 1.0f},
                         Case{0.77f, 0.77f}}) {
        SCOPED_TRACE(c.asked);
        renderer.SetWorldScale(c.asked);
        EXPECT_FLOAT_EQ(renderer.worldScale(), c.kept);
        Frame();
        ASSERT_EQ(width, 960);
        EXPECT_GT(At(480, 480).r, 120) << "the box in the middle";
        EXPECT_LT(At(480, 480).g, 20);
        ExpectNear(At(480, 150), BackgroundRgb, 1, "clear colour above the box");
        ExpectNear(At(100, 480), {0, 0, 0}, 0, "left bar");
        ExpectNear(At(860, 480), {0, 0, 0}, 0, "right bar");
        ExpectNear(At(210 + 99, 910), {0, 0, 255}, 1, "the image's last column");
        ExpectNear(At(210 + 100, 910), BackgroundRgb, 1, "just right of the image");
    }
    renderer.SetWorldScale(1.0f);
}

TEST_F(RenderTest, TextIsDrawnInsideItsBoxWithItsAlignment) {
    // No camera is added: canvas text has to draw without one.
    SceneObject& canvas = AddCanvas();
    SceneObject& label = world->CreateObject("Label", &canvas.transform());
    label.transform().SetLocalPosition({540, 960, 0});
    Text& text = label.AddComponent<Text>();
    text.SetSize({1000, 300});
    text.SetText("HHH");
    text.SetFontSize(200);
    text.SetColor({1, 1, 1, 1});
    text.SetAlignment(TextAlignment::Left);
    Frame();

    // The box spans canvas x 40..1040 and y 810..1110: pixels x 20..520, rows 405..555.
    int litLeft = 0, litRight = 0, litOutside = 0;
    // The rows scanned reach about a hundred pixels above and below the box, so text spilling out
    // vertically is counted as well.
    for (int y = 300; y < 660; ++y) {
        for (int x = 0; x < width; ++x) {
            // Only nearly white pixels count, which leaves out the faint smoothed edges of the
            // glyphs.
            if (At(x, y).r < 200) continue;
            const bool inBox = y >= 405 && y < 555 && x >= 20 && x < 520;
            if (!inBox)
                ++litOutside;
            else if (x < 270)
                ++litLeft;
            else
                ++litRight;
        }
    }
    EXPECT_GT(litLeft, 2000) << "the glyphs start at the left edge";
    EXPECT_EQ(litRight, 0) << "three letters of 200 units do not reach the middle";
    EXPECT_EQ(litOutside, 0);
}

// The passing looks a game lays over a mesh: a fade lets what is behind show through, a tint
// brightens it; neither touches the material.
TEST_F(RenderTest, AFadedMeshShowsWhatIsBehindItAndATintedOneBrightens) {
    AddCamera();
    SceneObject& front = AddBox({0, 0, 0}, 1.0f, {1, 0, 0, 1});
    AddBox({0, 0, 3}, 4.0f, {0, 1, 0, 1});
    MeshRenderer& look = *front.GetComponent<MeshRenderer>();
    Frame();
    const Rgb solid = At(270, 480);
    EXPECT_LT(solid.g, 20) << "the red box hides the green one";

    look.SetFade(0.3f);
    Frame();
    const Rgb faded = At(270, 480);
    EXPECT_GT(faded.g, 60) << "the green box shows through";
    EXPECT_GT(faded.r, 20) << "and the red one is still there";

    look.SetFade(1.0f);
    look.SetTint({1, 1, 1, 1}, 0.8f);
    Frame();
    const Rgb flashed = At(270, 480);
    EXPECT_GT(flashed.g, solid.g + 60) << "near white";
    EXPECT_GT(flashed.b, solid.b + 60);
    EXPECT_EQ(look.color().g, 0.0f) << "the material is untouched";

    look.SetTint({1, 1, 1, 1}, std::nanf(""));
    look.SetFade(std::nanf(""));
    EXPECT_EQ(look.tintAmount(), 0.0f);
    EXPECT_EQ(look.fade(), 1.0f);
}

// A bold, outlined label: the outline's colour rings the glyphs (none without an outline) and
// the bold glyphs cover more than the plain ones.
TEST_F(RenderTest, OutlinedAndBoldTextIsDrawnThickerWithARing) {
    SceneObject& canvas = AddCanvas();
    SceneObject& label = world->CreateObject("Label", &canvas.transform());
    label.transform().SetLocalPosition({540, 960, 0});
    Text& text = label.AddComponent<Text>();
    text.SetSize({1000, 300});
    text.SetText("FULL");
    text.SetFontSize(160);
    text.SetColor({1, 1, 1, 1});
    auto count = [&] {
        Frame();
        int white = 0, dark = 0;
        for (int y = 380; y < 580; ++y)
            for (int x = 0; x < width; ++x) {
                const Rgb p = At(x, y);
                if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
                if (p.r < 30 && p.g < 30 && p.b < 30) ++dark;
            }
        return std::pair{white, dark};
    };
    const auto [plainWhite, plainDark] = count();
    EXPECT_EQ(plainDark, 0);
    text.SetBold(true);
    const auto [boldWhite, boldDark] = count();
    EXPECT_GT(boldWhite, plainWhite * 11 / 10);
    text.SetOutline(6.0f, {0, 0, 0, 1});
    const auto [outlinedWhite, outlinedDark] = count();
    EXPECT_GT(outlinedDark, plainWhite / 4) << "the ring";
    EXPECT_GT(outlinedWhite, boldWhite * 8 / 10) << "the glyphs are drawn over it";
}

TEST_F(RenderTest, LineRendererDrawsAnUnlitRibbon) {
    AddCamera();
    SceneObject& o = world->CreateObject("Line");
    LineRenderer& line = o.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(0, {-1, 1, 0});
    line.SetPosition(1, {1, 1, 0});
    line.SetWidth(0.2f);
    line.SetColor({1, 0, 1, 1});
    Frame();

    // World y = 1 at 5 units with a 60 degree field: 480 - 480 / (5 tan 30) = row 314.
    ExpectNear(At(270, 314), {255, 0, 255}, 1, "on the line");
    // The ribbon is 0.2 units wide, about 33 pixels at this distance, so it covers roughly rows
    // 297 to 330 and row 290 lies just above it.
    ExpectNear(At(270, 290), BackgroundRgb, 1, "above the line");
    ExpectNear(At(270, 480), BackgroundRgb, 1, "the centre is empty");
}

TEST_F(RenderTest, ParticlesAreRoundAndMeshesLeaveTheCacheOnceUnused) {
    // This test hands a draw list straight to the window, without the world, so that it controls
    // exactly which meshes are submitted and who holds them.
    DrawList list;
    list.hasCamera = true;
    list.camera.position = {0, 0, -5};
    list.camera.background = Background;
    list.AddParticle({0, 0, 0}, 2.0f, {1, 0.5f, 0, 1});
    // A copy is made so that the shared primitive's own owners cannot keep this mesh alive. It is
    // placed two units down, clear of the particle.
    auto generated = std::make_shared<Mesh>(*Mesh::Primitive(PrimitiveType::Box));
    list.AddMesh(generated, glm::translate(Mat4(1.0f), Vec3(0, -2, 0)), {1, 1, 1, 1});
    window->Draw(list);
    window->ReadPixels(pixels, width, height);
    ExpectNear(At(270, 480), {255, 128, 0}, 1, "particle centre");
    // A disc, not a square: the square's corner stays clear.
    const int halfSide = static_cast<int>(480.0f / (5.0f * std::tan(30.0f * Deg2Rad)));
    ExpectNear(At(270 + halfSide - 4, 480 - halfSide + 4), BackgroundRgb, 1, "corner");
    EXPECT_EQ(window->renderer().cachedMeshCount(), 1);

    std::weak_ptr<Mesh> watch = generated;
    generated.reset();
    // The list holds a reference too. With it and the local pointer gone, only the cache can keep
    // the mesh alive.
    list.meshes.clear();
    EXPECT_FALSE(watch.expired()) << "the cache keeps a mesh it keys";
    // Frames that do not use the mesh have to pass before it is dropped, so the loop draws the now
    // meshless list for longer than MeshCacheFrames.
    for (uint64_t i = 0; i < Renderer::MeshCacheFrames + 61; ++i)
        window->Draw(list);
    EXPECT_EQ(window->renderer().cachedMeshCount(), 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(RenderTest, CullingKeepsMeshesThatReachIntoTheView) {
    AddCamera();
    // Centres outside the view on each side; each box reaches in by a few pixels' width.
    // The view is 5 units deep here: half height 2.89, half width 1.62.
    AddBox({-2.3f, 0, 0}, 1.6f, {1, 0, 0, 1});
    AddBox({2.3f, 0, 0}, 1.6f, {0, 1, 0, 1});
    AddBox({0, 3.6f, 0}, 1.6f, {0, 0, 1, 1});
    // Long and thin, its pivot far behind the camera: only its far end is in front.
    SceneObject& rod = AddBox({0, -2.0f, 0}, 1.0f, {1, 1, 0, 1});
    rod.transform().SetLocalScale({0.6f, 0.6f, 20.0f});
    rod.transform().SetLocalPosition({0, -2.0f, -8.0f});
    Frame();
    EXPECT_GT(At(3, 480).r, 100) << "left box at the left edge";
    EXPECT_GT(At(536, 480).g, 100) << "right box at the right edge";
    EXPECT_GT(At(270, 3).b, 60) << "top box at the top edge";
    EXPECT_LT(At(270, 3).r, 20);
    const Rgb rodPixel = At(270, 820);
    EXPECT_GT(rodPixel.r, 100) << "rod below the centre";
    EXPECT_GT(rodPixel.g, 100);
    ExpectNear(At(270, 480), BackgroundRgb, 1, "nothing in the middle");
}

// A frame's meshes are drawn from one merged stream: a mirroring transform still shows its outer
// faces, a transparent mesh blends over what lies behind it and hides behind what lies before it,
// and a round primitive far away (drawn coarse) still shows.
TEST_F(RenderTest, MergedMeshesKeepWindingBlendingAndFarShapes) {
    AddCamera();
    AddBox({-0.8f, 0.9f, 0}, 0.8f, {1, 0, 0, 1});
    SceneObject& mirrored = AddBox({0.8f, 0.9f, 0}, 0.8f, {1, 0, 0, 1});
    mirrored.transform().SetLocalScale({-0.8f, 0.8f, 0.8f});
    AddBox({0.8f, 0.9f, 1.5f}, 0.6f, {0, 1, 0, 0.5f});  // behind the mirrored box
    AddBox({-0.8f, -0.9f, 0}, 0.8f, {1, 0, 0, 1});
    AddBox({-0.52f, -0.59f, -2.0f}, 0.6f, {1, 1, 1, 0.5f});  // before the lower box
    SceneObject& far = world->CreateObject("Far ball");
    far.transform().SetLocalPosition({0, 0, 35});
    far.transform().SetLocalScale(Vec3(0.4f));
    far.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Sphere);
    far.AddComponent<MeshRenderer>().SetColor({0, 0, 1, 1});
    Frame();

    const Rgb plain = At(125, 317);
    EXPECT_GT(plain.r, 120);
    ExpectNear(At(415, 317), plain, 2, "the mirrored box shows its lit front face, unblended");
    const Rgb blended = At(125, 643);
    EXPECT_GT(blended.g, 60) << "the white box blends over the red one";
    EXPECT_GT(blended.r, blended.g + 30) << "the red box shows through";
    const Rgb ball = At(270, 480);
    EXPECT_GT(ball.b, 100) << "the far ball";
    EXPECT_LT(ball.r, 20);
}

// UI elements of one texture share a draw when nothing of another texture lies between them,
// and what is drawn later still lies on top where it overlaps a picture.
TEST_F(RenderTest, PicturesAndShapesKeepTheirOrderWhereTheyOverlap) {
    const std::string root = ContentRoot();
    const std::string dir = testenv::ScratchPath("render-picture");
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> rgba(4 * 4 * 4, 0);  // opaque green
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i + 1] = rgba[i + 3] = 255;
    ASSERT_TRUE(WritePng(dir + "/green.png", 4, 4, rgba, nullptr));
    SetContentRoot(dir);
    SceneObject& canvas = AddCanvas();
    AddImage(canvas, {100, 100}, {0, 0}, {400, 400}, {0, 0, 1, 1});
    AddImage(canvas, {200, 200}, {0, 0}, {200, 200}, {1, 1, 1, 1}).SetTexture("green.png");
    AddImage(canvas, {350, 350}, {0, 0}, {100, 100}, {1, 0, 0, 1});
    AddImage(canvas, {700, 700}, {0, 0}, {200, 200}, {1, 1, 1, 1});
    Frame();
    SetContentRoot(root);
    std::filesystem::remove_all(dir);

    // Canvas units are twice the pixels; y counts from the top here.
    ExpectNear(At(75, 960 - 75), {0, 0, 255}, 1, "the shape under the picture");
    ExpectNear(At(150, 960 - 150), {0, 255, 0}, 1, "the picture over it");
    ExpectNear(At(187, 960 - 187), {255, 0, 0}, 1, "the later shape over the picture");
    ExpectNear(At(400, 960 - 400), {255, 255, 255}, 1, "a later shape apart from the rest");
}

TEST(FrustumTest, SpheresOutsideOnePlaneAreCulledAndTheRestKept) {
    DrawCamera camera;  // at the origin looking along +z, 60 degrees, clip 0.3 to 1000
    const Frustum f(ViewProjectionOf(camera, 0.5f));
    struct Case {
        Vec3 centre;
        float radius;
        bool shows;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 10}, 0.1f, true, "straight ahead"},
        {{0, 0, -10}, 1.0f, false, "behind the camera"},
        {{0, 0, -10}, 10.5f, true, "behind, but reaching past the camera"},
        {{0, 0, 1100}, 50.0f, false, "beyond the far plane"},
        {{0, 0, 1020}, 50.0f, true, "across the far plane"},
        {{10, 0, 10}, 1.0f, false, "right of the view"},
        {{3.5f, 0, 10}, 1.0f, true, "overlapping the right edge"},
        {{0, 6.5f, 10}, 1.0f, true, "overlapping the top edge"},
        {{0, 8.0f, 10}, 1.0f, false, "above the view"},
        {{0, 0, 0}, 0.0f, false, "a point at the eye, nearer than the near plane"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.MayShow(c.centre, c.radius), c.shows) << c.what;
}

TEST(WindowToCanvasTest, MapsThroughTheLetterbox) {
    // Window positions are pixels with y growing downwards, while canvas positions are units with
    // y growing upwards from the view's bottom-left corner.
    struct Case {
        int w, h;
        Vec2 window, canvas;
    };
    const Case cases[] = {
        {540, 960, {0, 960}, {0, 0}},         // bottom-left corner
        {540, 960, {540, 0}, {1080, 1920}},   // top-right corner
        {540, 960, {270, 480}, {540, 960}},   // centre
        {960, 960, {210, 960}, {0, 0}},       // side bars: the view starts at x 210
        {960, 960, {100, 480}, {-220, 960}},  // in a bar: outside the canvas
        {540, 1920, {0, 1440}, {0, 0}},       // top and bottom bars: the view is 960 tall
    };
    for (const Case& c : cases) {
        // For the point in the side bar, x is (100 - 210) * 2 = -220 and y is (960 - 480) * 2 =
        // 960. The result is not clamped, so a point in a bar stays outside the canvas. In the
        // tall window the view covers rows 480 to 1440, so row 1440 maps to y 0.
        const Vec2 got = WindowToCanvas(c.window, c.w, c.h);
        EXPECT_NEAR(got.x, c.canvas.x, 0.5f) << c.w << "x" << c.h << " at " << c.window.x;
        EXPECT_NEAR(got.y, c.canvas.y, 0.5f) << c.w << "x" << c.h << " at " << c.window.y;
    }
}

}  // namespace

// Shadows of bodies that have not moved are kept from the last cast; a static collider that
// moves under them casts them anew.
TEST(SceneDrawTest, AShadowKeptForARestingBodyFollowsAMovedGround) {
    World world;
    world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
    SceneObject& ground = world.CreateObject("Ground");
    ground.transform().SetPosition({0, -5.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    SceneObject& floating = world.CreateObject("Floating");
    floating.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Sphere);
    floating.AddComponent<MeshRenderer>();
    floating.AddComponent<SphereCollider>();
    Rigidbody& body = floating.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    world.RunFrames(120, 0.02f);
    ASSERT_TRUE(body.IsSleeping());
    SceneDraw scene;
    DrawList list;
    scene.Collect(world, list);
    ASSERT_EQ(list.shadows.size(), 1u);
    EXPECT_NEAR(list.shadows[0].position.y, -5.0f, 1e-3f);
    scene.Collect(world, list);
    ASSERT_EQ(list.shadows.size(), 1u) << "kept without a new cast";
    EXPECT_NEAR(list.shadows[0].position.y, -5.0f, 1e-3f);

    ground.transform().SetPosition({0, -2.5f, 0});
    world.RunFrames(1, 0.02f);
    ASSERT_TRUE(body.IsSleeping()) << "the ground moved far below it";
    EXPECT_NEAR(floating.transform().position().y, 0.0f, 1e-4f);
    scene.Collect(world, list);
    ASSERT_EQ(list.shadows.size(), 1u);
    EXPECT_NEAR(list.shadows[0].position.y, -2.0f, 1e-3f);
}

// A blob shadow is as big as what casts it: its area is the piece's footprint on the ground,
// whatever way a long, thin piece lies.
TEST(SceneDrawTest, ABlobShadowCoversThePiecesFootprint) {
    struct Case {
        const char* name;
        Vec3 scale;
        Vec3 rotation;  // Euler degrees
        float footprint;
    };
    const Case cases[] = {
        {"cube", {1, 1, 1}, {0, 0, 0}, 1.0f},
        {"fence rail", {5.2f, 0.15f, 0.12f}, {0, 0, 0}, 5.2f * 0.12f},
        {"fence rail turned", {5.2f, 0.15f, 0.12f}, {0, 45, 0}, 5.2f * 0.12f},
        {"picket fallen over", {0.2f, 1.2f, 0.2f}, {90, 0, 0}, 0.2f * 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        SceneObject& ground = world.CreateObject("Ground");
        ground.transform().SetPosition({0, -5.5f, 0});
        ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        SceneObject& piece = world.CreateObject("Piece");
        piece.transform().SetLocalScale(c.scale);
        piece.transform().SetRotation(EulerToQuat(c.rotation));
        piece.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Box);
        piece.AddComponent<MeshRenderer>();
        piece.AddComponent<Rigidbody>().SetUseGravity(false);
        world.RunFrames(1, 0.02f);
        SceneDraw scene;
        DrawList list;
        scene.Collect(world, list);
        ASSERT_EQ(list.shadows.size(), 1u);
        const float area = 3.14159265f * list.shadows[0].radius * list.shadows[0].radius;
        EXPECT_GT(area, c.footprint * 0.7f);
        EXPECT_LT(area, c.footprint * 1.4f);
    }
}

// A shadow lies on the first static surface below the mesh's centre, wherever in its ground
// cell the mesh is: on a slope at the height under the mesh, and under a roof on the floor
// below it, not on the roof.
TEST(SceneDrawTest, AShadowLiesOnTheFirstStaticSurfaceBelowTheMesh) {
    struct Case {
        const char* what;
        Vec3 at;
        bool slope, roof;
        float surfaceY;
    };
    const Case cases[] = {
        {"flat, off the cell's centre", {3.3f, 2.0f, -1.1f}, false, false, 0.0f},
        {"on a slope", {3.3f, 5.0f, 0.2f}, true, false, 0.0f},  // on its top face's plane
        {"under a roof", {1.1f, 2.0f, 0.7f}, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        World world;
        world.AddSystem<PhysicsWorld>(PhysicsWorld::SystemOrder);
        SceneObject& ground = world.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        if (c.slope) {
            ground.transform().SetPosition({0, 0, 0});
            ground.transform().SetEulerAngles({0, 0, 20});
        }
        ground.AddComponent<BoxCollider>().SetSize({20, 1, 20});
        if (c.roof) {
            SceneObject& roof = world.CreateObject("Roof");
            roof.transform().SetPosition({0, 4.5f, 0});
            roof.AddComponent<BoxCollider>().SetSize({10, 1, 10});
        }
        SceneObject& mesh = world.CreateObject("Mesh");
        mesh.transform().SetPosition(c.at);
        mesh.AddComponent<MeshFilter>().SetPrimitive(PrimitiveType::Sphere);
        mesh.AddComponent<MeshRenderer>();
        mesh.AddComponent<SphereCollider>();
        mesh.AddComponent<Rigidbody>().SetUseGravity(false);
        float surfaceY = c.surfaceY;
        if (c.slope) {  // the top face: n . p = half the thickness
            const Vec3 n = ground.transform().rotation() * Vec3(0, 1, 0);
            surfaceY = (0.5f - n.x * c.at.x - n.z * c.at.z) / n.y;
        }
        SceneDraw scene;
        DrawList list;
        scene.Collect(world, list);
        ASSERT_EQ(list.shadows.size(), 1u) << c.what;
        EXPECT_NEAR(list.shadows[0].position.x, c.at.x, 1e-3f) << c.what;
        EXPECT_NEAR(list.shadows[0].position.y, surfaceY, 1e-3f) << c.what;
        EXPECT_NEAR(list.shadows[0].position.z, c.at.z, 1e-3f) << c.what;
    }
}
