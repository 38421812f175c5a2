// The game's sounds in a real level scene: the moments of play start their sounds in the
// process-wide mixer (no device: rendered here), and the HUD's audio toggle mutes them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/services/Audio.h"
#include "engine/view/Input.h"
#include "engine/view/UI.h"
#include "game/audio/GameAudio.h"
#include "game/buildings/BuildPart.h"
#include "game/buildings/SuperBuilding.h"
#include "game/core/GameManager.h"
#include "game/demolisher/Ball.h"
#include "game/demolisher/Demolisher.h"
#include "game/demolisher/StackController.h"
#include "game/gameplay/stack/ItemPool.h"
#include "game/trigger_zones/Factory.h"
#include "game/ui/InGameMenu.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UpgradeMenu.h"
#include "tests/game/ContentWorld.h"

namespace {

class GameAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.UseScenes().LoadSceneNow(1);
        content.RunFrames(3);
        std::vector<game::GameAudio*> audio;
        world.FindObjectsOfType(audio);
        ASSERT_EQ(audio.size(), 1u) << "the level scene places the audio component";
        sounds = audio[0]->sounds();
    }

    engine::Button* ButtonNamed(const std::string& name) {
        std::vector<engine::Button*> buttons;
        world.FindObjectsOfType(buttons, true);
        for (engine::Button* b : buttons)
            if (b->sceneObject().name() == name) return b;
        return nullptr;
    }

    engine::AudioMixer& mixer() { return engine::Audio::Mixer(); }
    int Plays(engine::SoundId sound) { return mixer().Plays(sound); }

    float RenderLoudest(int frames) {
        std::vector<float> out(2 * static_cast<size_t>(frames));
        mixer().Render(out.data(), frames);
        float loudest = 0.0f;
        for (float s : out)
            loudest = std::max(loudest, std::fabs(s));
        return loudest;
    }

    game::test::ContentWorld content{RUBBLE_CONTENT_DIR};
    engine::World& world = content.world;
    game::GameSounds sounds;
};

TEST_F(GameAudioTest, AHitABreakAndAPaymentEachSoundOnce) {
    EXPECT_FALSE(engine::Audio::DeviceOpen()) << "tests never open a device";
    EXPECT_EQ(mixer().ActiveVoices(sounds.engineHum), 1);
    EXPECT_EQ(mixer().ActiveVoices(sounds.music), 1);

    // A part and a single-piece building break: one crash each, however long they lie broken.
    engine::SceneObject* wall = world.Find("Island1/Buildings/LongHouse3/WallLeft/Part");
    std::vector<game::SuperBuilding*> towers;
    world.FindObjectsOfType(towers);
    ASSERT_TRUE(wall && !towers.empty());
    wall->GetComponent<game::BuildPart>()->HP = 0.0f;
    towers[0]->HP = 0.0f;
    content.RunFrames(30);
    EXPECT_EQ(Plays(sounds.partBreak), 1);
    EXPECT_EQ(Plays(sounds.buildingCollapse), 1);

    // An item flown into the factory: the till rings as it is paid.
    engine::SceneObject* factoryObject = world.Find("Base/Factory");
    ASSERT_NE(factoryObject, nullptr);
    game::Factory* factory = factoryObject->GetComponent<game::Factory>();
    game::ItemBase* item = game::ItemPool::Instance()->ObjectPool()->Get();
    ASSERT_TRUE(factory && item);
    item->transform().SetPosition(factory->Position() + engine::Vec3(0, 2, 6));
    const int cash = game::GameManager::Instance->CashAmount();
    factory->AddItem(item, false);
    EXPECT_EQ(Plays(sounds.itemPaid), 0) << "not before it arrives";
    content.RunFrames(180);
    ASSERT_GT(game::GameManager::Instance->CashAmount(), cash) << "the item was paid";
    EXPECT_EQ(Plays(sounds.itemPaid), 1);

    // The ball put against a wall of the next house: every strike, one thud.
    game::Ball* ball = nullptr;
    {
        std::vector<game::Ball*> balls;
        world.FindObjectsOfType(balls);
        ASSERT_EQ(balls.size(), 1u);
        ball = balls[0];
    }
    int strikes = 0;
    ball->OnStrikeEvent.Subscribe([&](float) { ++strikes; });
    engine::SceneObject* target = world.Find("Island1/Buildings/Cottage6/WallFront/Part");
    ASSERT_NE(target, nullptr);
    ball->transform().SetPosition(target->transform().position());
    content.RunFrames(10);
    ASSERT_GE(strikes, 1) << "the ball struck the wall";
    EXPECT_EQ(Plays(sounds.ballHit), strikes);

    // Heard: the mixer has something to render.
    EXPECT_GT(RenderLoudest(4800), 0.0f);
}

// A house whose last part falls rumbles with a sound of its own, a lone part's break does not;
// the cargo filling up sounds once, and its label says where to go.
TEST_F(GameAudioTest, AFallenHouseAndAFullCargoHaveTheirOwnSounds) {
    engine::SceneObject* house = world.Find("Island1/Buildings/LongHouse3");
    ASSERT_NE(house, nullptr);
    std::vector<game::BuildPart*> parts;
    house->GetComponentsInChildren(parts);
    ASSERT_GE(parts.size(), 2u);
    parts[0]->HP = 0.0f;
    content.RunFrames(3);
    EXPECT_EQ(Plays(sounds.houseCollapse), 0);
    for (game::BuildPart* part : parts)
        part->HP = 0.0f;
    content.RunFrames(30);
    EXPECT_EQ(Plays(sounds.houseCollapse), 1);
    EXPECT_NE(sounds.houseCollapse, sounds.partBreak);

    game::Demolisher* vehicle = game::GameManager::Instance->Demolisher.Get();
    game::StackController* cargo =
        vehicle->sceneObject().GetComponentInChildren<game::StackController>(true);
    ASSERT_NE(cargo, nullptr);
    cargo->OnStackFullEvent.Raise();
    content.RunFrames(2);
    EXPECT_EQ(Plays(sounds.cargoFull), 1);
    engine::SceneObject* label = world.Find("UI/InGameMenu/MaxStack");
    ASSERT_NE(label, nullptr);
    std::vector<engine::Text*> texts;
    label->GetComponentsInChildren(texts, true);
    std::string said;
    for (const engine::Text* t : texts)
        said += t->text() + " ";
    EXPECT_NE(said.find("FULL"), std::string::npos);
    EXPECT_NE(said.find("Sell at the factory"), std::string::npos);
}

TEST_F(GameAudioTest, PurchasesAndRefusalsSoundAtTheUpgradeMenu) {
    game::UpgradeMenu* menu = nullptr;
    {
        std::vector<game::UpgradeMenu*> menus;
        world.FindObjectsOfType(menus);
        ASSERT_EQ(menus.size(), 1u);
        menu = menus[0];
    }
    game::GameManager::Instance->SetCashAmount(0);
    menu->UpgradeSpeed();
    EXPECT_EQ(Plays(sounds.purchaseRefused), 1);
    EXPECT_EQ(Plays(sounds.purchase), 0);
    game::GameManager::Instance->SetCashAmount(100000);
    menu->UpgradeBall();
    menu->UpgradeStack();
    EXPECT_EQ(Plays(sounds.purchase), 2);
    EXPECT_EQ(Plays(sounds.purchaseRefused), 1);
}

TEST_F(GameAudioTest, TheAudioToggleMutesEverythingAtOnce) {
    engine::Button* off = ButtonNamed("AudioOff");
    engine::Button* on = ButtonNamed("AudioOn");
    ASSERT_TRUE(off && on);
    EXPECT_TRUE(game::GameManager::Instance->IsAudioActive) << "the HUD opens with sound on";
    EXPECT_FALSE(mixer().muted());
    EXPECT_GT(RenderLoudest(4800), 0.0f) << "the hum and the tune";

    off->Press();
    content.RunFrames(1);
    EXPECT_FALSE(game::GameManager::Instance->IsAudioActive);
    EXPECT_TRUE(mixer().muted());
    EXPECT_EQ(Plays(sounds.buttonTap), 1) << "the tap itself";
    world.Find("Island1/Buildings/LongHouse3/WallLeft/Part")->GetComponent<game::BuildPart>()->HP =
        0.0f;
    content.RunFrames(2);
    ASSERT_EQ(Plays(sounds.partBreak), 1);
    RenderLoudest(480);  // the fade
    EXPECT_EQ(RenderLoudest(4800), 0.0f) << "muted: a crash, the hum and the tune unheard";

    on->Press();
    content.RunFrames(1);
    EXPECT_TRUE(game::GameManager::Instance->IsAudioActive);
    EXPECT_FALSE(mixer().muted());
    EXPECT_GT(RenderLoudest(4800), 0.0f);

    // Switched off while the next scene loads, before anything in it has started: the scene
    // starts muted, its HUD and flag agreeing.
    content.UseScenes().LoadSceneNow(1);
    std::vector<game::InGameMenu*> huds;
    world.FindObjectsOfType(huds);
    ASSERT_EQ(huds.size(), 1u);
    huds[0]->AudioStatusSwitcher(false);
    content.RunFrames(3);
    EXPECT_FALSE(game::GameManager::Instance->IsAudioActive);
    EXPECT_FALSE(huds[0]->AudioShownOn());
    EXPECT_TRUE(mixer().muted());
    RenderLoudest(480);
    EXPECT_EQ(RenderLoudest(4800), 0.0f);
}

// The pause menu hushes the game: the hum and the world's sounds fall silent and the tune plays
// softer, while the menu's buttons still answer; Resume brings it all back. The sound toggle
// wins either way, and a scene left while paused leaves nothing hushed.
TEST_F(GameAudioTest, ThePauseSilencesTheHumAndTheWorldAndDucksTheTune) {
    using game::GameAudio;
    auto groupsAre = [&](float effects, float hum, float music) {
        EXPECT_EQ(mixer().groupVolume(GameAudio::Effects), effects);
        EXPECT_EQ(mixer().groupVolume(GameAudio::Hum), hum);
        EXPECT_EQ(mixer().groupVolume(GameAudio::Music), music);
        EXPECT_EQ(mixer().groupVolume(GameAudio::Interface), 1.0f) << "buttons always answer";
    };
    auto pause = [&] {
        engine::Input::Of(world).RequestPause(engine::PauseRequest::Open);
        content.RunFrames(1);
        ASSERT_TRUE(game::PauseMenu::Instance && game::PauseMenu::Instance->IsPaused());
    };
    groupsAre(1.0f, 1.0f, 1.0f);

    pause();
    groupsAre(0.0f, 0.0f, GameAudio::PausedMusicVolume);
    EXPECT_EQ(mixer().ActiveVoices(sounds.engineHum), 1) << "silenced, ready to come back";
    EXPECT_EQ(mixer().ActiveVoices(sounds.music), 1);
    EXPECT_FALSE(mixer().muted());
    EXPECT_GT(RenderLoudest(48000), 0.0f) << "the tune, softer";

    // The pause menu's sound toggle mutes everything; Resume leaves it muted.
    ButtonNamed("Sound")->Press();
    content.RunFrames(1);
    EXPECT_TRUE(mixer().muted());
    ButtonNamed("Resume")->Press();
    content.RunFrames(1);
    groupsAre(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(mixer().muted()) << "the toggle wins";
    ButtonNamed("AudioOn")->Press();
    content.RunFrames(1);
    EXPECT_FALSE(mixer().muted());

    // Paused while the next scene loads: it starts with everything heard.
    pause();
    content.UseScenes().LoadSceneNow(1);
    content.RunFrames(3);
    groupsAre(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(game::PauseMenu::Instance->IsPaused());
}

}  // namespace
