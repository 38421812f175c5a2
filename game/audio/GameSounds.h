#pragma once

#include "engine/services/Audio.h"

namespace game {

// The game's sounds in a mixer. Every one is synthesised from a few numbers the first time it
// is needed (no recordings ship with the game).
struct GameSounds {
    engine::SoundId ballHit;           // the wrecking ball strikes a part
    engine::SoundId partBreak;         // a part of a house breaks
    engine::SoundId buildingCollapse;  // a single-piece building comes down
    engine::SoundId houseCollapse;     // the last standing part of a house falls
    engine::SoundId itemLand;          // a loot item lands on the cargo
    engine::SoundId itemPaid;          // the factory pays for an item
    engine::SoundId cargoFull;         // the cargo has just filled up
    engine::SoundId purchase;          // an upgrade is bought
    engine::SoundId purchaseRefused;   // a buy button that cannot buy
    engine::SoundId islandComplete;    // the island's fanfare
    engine::SoundId islandSlide;       // the islands slide along
    engine::SoundId buttonTap;         // any button
    engine::SoundId engineHum;         // the vehicle's engine, a loop
    engine::SoundId music;             // the background tune, a loop of over a minute

    // The ids in `mixer`, registering whatever it lacks.
    static GameSounds LoadInto(engine::AudioMixer& mixer);
};

}  // namespace game
