// The hit flash: every shown mesh of a struck part lights up and fades back together, under one
// tween however many meshes the part has (its windows and doors among them).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Core.h"
#include "engine/motion/Tween.h"
#include "engine/view/Rendering.h"
#include "game/buildings/HitFlash.h"

namespace {

class HitFlashTest : public ::testing::Test {
protected:
    // A part with `shown` meshes on it and below it, beside a hidden child (a building's pieces
    // before it breaks) and a switched-off mesh.
    engine::SceneObject& AddPart(int shown) {
        engine::SceneObject& part = world.CreateObject("Part");
        lit.push_back(&part.AddComponent<engine::MeshRenderer>());
        for (int i = 1; i < shown; ++i)
            lit.push_back(&world.CreateObject("Window", &part.transform())
                               .AddComponent<engine::MeshRenderer>());
        hidden = &world.CreateObject("Pieces", &part.transform());
        unlit.push_back(&hidden->AddComponent<engine::MeshRenderer>());
        hidden->SetActive(false);
        engine::MeshRenderer& off =
            world.CreateObject("Off", &part.transform()).AddComponent<engine::MeshRenderer>();
        off.SetEnabled(false);
        unlit.push_back(&off);
        return part;
    }
    // The one amount every lit mesh shows (they fade together).
    float LitAmount() {
        const float amount = lit.front()->tintAmount();
        for (const engine::MeshRenderer* r : lit)
            EXPECT_EQ(r->tintAmount(), amount);
        for (const engine::MeshRenderer* r : unlit)
            EXPECT_EQ(r->tintAmount(), 0.0f);
        return amount;
    }
    static constexpr int FlashFrames = static_cast<int>(game::FlashSeconds * 60.0f) + 1;

    engine::World world;
    engine::TweenManager& tweens = engine::TweenManager::Of(world);
    std::vector<engine::MeshRenderer*> lit, unlit;
    engine::SceneObject* hidden = nullptr;
};

TEST_F(HitFlashTest, OneTweenFadesEveryShownMeshOfThePartTogether) {
    for (int shown : {1, 12}) {
        SCOPED_TRACE(shown);
        lit.clear();
        unlit.clear();
        engine::SceneObject& part = AddPart(shown);
        game::FlashHit(part);
        EXPECT_EQ(tweens.activeCount(), 1) << "one tween, however many meshes";
        EXPECT_EQ(LitAmount(), 1.0f);

        world.RunFrames(3);
        const float fading = LitAmount();
        EXPECT_GT(fading, 0.0f);
        EXPECT_LE(fading, 0.85f);
        // The pieces shown mid-flash (the building broke) never flash; the part itself, hidden
        // as a broken part is, still fades, so it shows no tint if it comes back.
        hidden->SetActive(true);
        part.SetActive(false);
        world.RunFrames(FlashFrames);
        EXPECT_EQ(LitAmount(), 0.0f);
        EXPECT_EQ(tweens.activeCount(), 0);
        engine::Destroy(part);
        world.RunFrames(1);
    }
}

TEST_F(HitFlashTest, ASecondStrikeStartsTheFlashOverAndAGonePartEndsIt) {
    engine::SceneObject& part = AddPart(4);
    game::FlashHit(part);
    world.RunFrames(FlashFrames / 2);
    game::FlashHit(part);
    EXPECT_EQ(LitAmount(), 1.0f);
    world.RunFrames(FlashFrames - FlashFrames / 2);  // past the first flash's end
    EXPECT_GT(LitAmount(), 0.0f) << "the first flash's end does not cut the second short";
    world.RunFrames(FlashFrames);
    EXPECT_EQ(LitAmount(), 0.0f);

    game::FlashHit(part);
    engine::Destroy(part);
    world.RunFrames(2);
    EXPECT_EQ(tweens.activeCount(), 0) << "the tween goes with the part";
}

}  // namespace
