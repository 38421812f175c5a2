#pragma once

#include <string_view>

namespace game {

// The keys of the saved progress. Code names a key through its field, never by its text.
// Stats are floats except MaxStack; flags are integers 0 and 1; every key keeps one value kind.
struct StoreKeys {
    static constexpr std::string_view CashAmount = "CashAmount";
    static constexpr std::string_view CurrentSceneNumber = "CurrentSceneNumber";
    static constexpr std::string_view CurrentIslandNumber = "CurrentIslandNumber";
    static constexpr std::string_view LevelCounter = "LevelCounter";
    static constexpr std::string_view IsTutorialDone = "IsTutorialDone";
    static constexpr std::string_view TutorialFirstStep = "TutorialFirstStep";
    static constexpr std::string_view TutorialSecondStep = "TutorialSecondStep";
    static constexpr std::string_view TutorialThirdStep = "TutorialThirdStep";
    static constexpr std::string_view CanUseShop = "CanUseShop";
    static constexpr std::string_view Speed = "Speed";
    static constexpr std::string_view Damage = "Damage";
    static constexpr std::string_view MaxStack = "MaxStack";
    static constexpr std::string_view BodySpeed = "BodySpeed";  // the body rotate time
    static constexpr std::string_view SpeedLevel = "SpeedLevel";
    static constexpr std::string_view DamageLevel = "DamageLevel";
    static constexpr std::string_view StackLevel = "StackLevel";
    static constexpr std::string_view BodySpeedLevel = "BodySpeedLevel";
    static constexpr std::string_view SpeedPrice = "SpeedPrice";
    static constexpr std::string_view DamagePrice = "DamagePrice";
    // Saves in the field have always used this text; renaming it would reset every stack price.
    static constexpr std::string_view StackPrice = "MaxStackPrice";
    static constexpr std::string_view BodySpeedPrice = "BodySpeedPrice";
    // The player's settings (1 on, 0 off; absent reads on). Resetting progress keeps them.
    static constexpr std::string_view SoundOn = "SoundOn";
    static constexpr std::string_view VibrationOn = "VibrationOn";
};

}  // namespace game
