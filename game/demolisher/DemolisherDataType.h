#pragma once

#include <utility>

#include "engine/data/Fields.h"

namespace game {

// The vehicle's four stats, as Demolisher::GetDemolisherData reads them.
enum class DemolisherDataType : int { Speed = 0, Damage = 1, MaxStack = 2, BodyRotateTime = 3 };

}  // namespace game

template <>
struct engine::EnumNames<game::DemolisherDataType> {
    static constexpr std::pair<const char*, int> values[] = {
        {"Speed", 0}, {"Damage", 1}, {"MaxStack", 2}, {"BodyRotateTime", 3}};
};
