#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Fields.h"
#include "game/collections/Ref.h"
#include "game/common/Singleton.h"
#include "game/gameplay/stack/ItemInterfaces.h"

namespace game {

// A process-wide list of receivers set in the scene, read once the instance registers.
class FreeSources : public Singleton<FreeSources> {
public:
    void Fields(engine::FieldVisitor& f) { f("stacks", stacks); }
    void SetStacks(std::vector<Ref<IItemReceiver>> value);

    // The receivers as they were when the instance registered.
    const std::vector<IItemReceiver*>& Values() const { return values; }

protected:
    void Init() override;

private:
    std::vector<Ref<IItemReceiver>> stacks;
    std::vector<IItemReceiver*> values;
};

}  // namespace game
