#pragma once

#include <string>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/common/RandomList.h"

namespace game {

// A sample of RandomList: copies the scene's list at scene start and draws from the copy.
class DemoRandomElement : public engine::Component {
public:
    void Fields(engine::FieldVisitor& f) { f("list", list); }

    RandomList<std::string>& List() { return list; }
    const RandomList<std::string>& RuntimeList() const { return runtimeList; }
    const RandomList<std::string>::Element& GetRandom(float value) const {
        return runtimeList.GetRandom(value);
    }

protected:
    void Start() override {
        runtimeList = RandomList<std::string>();
        for (const auto& element : list.Values())
            runtimeList.Add(element);
    }

private:
    RandomList<std::string> list;
    RandomList<std::string> runtimeList;
};

}  // namespace game
