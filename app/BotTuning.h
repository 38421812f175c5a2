#pragma once

// The bot's numbers, named: how it looks, plays the menus, breaks, collects, sells and gets
// unstuck. Distances in world units, times in seconds of game time, canvas units for the UI.

namespace rubble::bot {

// Looking.
inline constexpr int ScanEvery = 4;               // frames between looks at the whole scene
inline constexpr int MaxParts = 512;              // building parts it keeps track of
inline constexpr int MaxLoot = 512;               // loot items it keeps track of
inline constexpr float MovingIslandShift = 0.5f;  // parts' mean moving this far: a slide
inline constexpr double MovingIslandWait = 0.5;
inline constexpr float FullScale = 0.5f;    // the full label counts once scaled in this far
inline constexpr float BaseRadius = 16.0f;  // near the factory: at the base
inline constexpr float ButtonStill = 0.5f;  // a button moving less than this is not sliding

// Fingers.
inline constexpr int StickFinger = 9001;  // pointer ids, far from the window's own
inline constexpr int TapFinger = 9002;
inline constexpr float StickReach = 200.0f;  // past the ring, for a full deflection
inline constexpr float StickMinAmount = 0.3f, StickMaxAmount = 1.5f;

// Menus and buttons.
inline constexpr double BuyTapGap = 0.3;    // between purchases
inline constexpr double CloseTapGap = 1.0;  // after closing the menu
inline constexpr double NextIslandTapGap = 2.0;
inline constexpr double AfterNextIslandWait = 1.5;
// How much less an upgrade is worth than its price says: the ball and the cargo first, faster
// turning last.
inline constexpr float BallWorth = 1.0f, StackWorth = 1.2f, SpeedWorth = 1.5f, BodyWorth = 3.0f;

// Plans.
inline constexpr double WatchdogAfter = 60.0;  // nothing happened for this long: start afresh
inline constexpr double WatchdogAvoid = 60.0;
inline constexpr float WatchdogEscapeAngle = 40.0f;
inline constexpr double WatchdogEscape = 1.5;
inline constexpr float ClusterReach = 7.0f;    // parts this near the chosen one: its building
inline constexpr float ClusterCore = 4.5f;     // the building's parts round its middle
inline constexpr float CircleOffWalls = 2.6f;  // the circle's radius past the building's extent
inline constexpr float MinCircle = 3.6f, MaxCircle = 7.0f;
inline constexpr int LootToCollect = 14;  // this much loot lying about: go and collect it
inline constexpr double LootAfterCompletion = 25.0;  // collecting once the island is done
inline constexpr double ShortWait = 0.25, IdleWait = 0.5;

// Breaking.
inline constexpr double NoProgressFor = 10.0;  // nothing came down: another way round
inline constexpr int WaysBeforeGivingUp = 4;
inline constexpr double BuildingAvoid = 40.0;
inline constexpr float WhirlSpeed = 0.25f;  // radians a second round the building
inline constexpr float WhirlRadius = 1.0f;
inline constexpr float CirclePull = 0.7f, MaxCirclePull = 2.5f;

// Chain.
inline constexpr float CaughtStretch = 2.0f;  // the ball this many chain lengths away: caught
inline constexpr float FreedStretch = 1.3f;
inline constexpr double MaxFreeing = 6.0;
inline constexpr float FreeingAmount = 0.7f;

// Collecting.
inline constexpr double CollectTimeout = 9.0;
inline constexpr double LootAvoid = 30.0;
inline constexpr float ApproachBelow = 2.2f;  // loot is swept up ahead: come from the south
inline constexpr float NearestBias = 2.5f;
inline constexpr float LootBelowGround = -1.0f;
inline constexpr float Arrived = 0.8f, Near = 3.0f, NearAmount = 0.6f;
inline constexpr float CreepAmount = 0.5f;

// Selling and the pads.
inline constexpr double UnloadTimeout = 40.0;
inline constexpr double CargoSettled = 0.8;  // no change in the cargo this long: sold
inline constexpr double LeanInAfter = 3.0;
inline constexpr float LeanInAmount = 0.4f;
inline constexpr float ShopPadReach = 0.6f, ZonePadReach = 0.5f;
inline constexpr double PadWait = 3.0;  // on a pad this long and nothing opened
inline constexpr double ShopRetry = 15.0, ShopRetryAfterVisit = 20.0;
inline constexpr double ZoneHop = 0.8;

// Getting unstuck.
inline constexpr double StuckCheckEvery = 1.0;
inline constexpr float StuckDistance = 0.5f;  // per unit of stick amount, over a check
inline constexpr float EscapeAngle = 70.0f;
inline constexpr double Escape = 0.7, BallEscape = 1.0;
inline constexpr double CollectStuckProgressBack = 13.0;

}  // namespace rubble::bot
