#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/data/Content.h"
#include "engine/data/Fields.h"

namespace game {

// A dictionary that content stores as two parallel arrays. Ordered by key, so that its
// enumeration order survives a write and a read.
template <class TKey, class TValue>
class SerializedDictionary : public std::map<TKey, TValue> {
public:
    using std::map<TKey, TValue>::map;

    // Before content is written: the arrays mirror the entries (an emptied dictionary writes
    // empty arrays, so that what is written is what it holds).
    void OnBeforeSerialize() {
        mKeys.clear();
        mValues.clear();
        mKeys.reserve(this->size());
        mValues.reserve(this->size());
        for (const auto& [key, value] : *this) {
            mKeys.push_back(key);
            mValues.push_back(value);
        }
    }

    // After content was read: the entries are rebuilt from the arrays, which are then emptied.
    // A repeated key or a missing value fails at that index (ContentError); the entries before
    // it remain.
    void OnAfterDeserialize() {
        this->clear();
        for (size_t i = 0; i < mKeys.size(); ++i) {
            if (i >= mValues.size()) {
                Discard();
                throw std::out_of_range("mValues: no value for key at index " + std::to_string(i));
            }
            if (!this->emplace(mKeys[i], mValues[i]).second) {
                Discard();
                throw engine::ContentError("mKeys: the key at index " + std::to_string(i) +
                                           " occurs twice");
            }
        }
        Discard();
    }

    void Fields(engine::FieldVisitor& f) {
        OnBeforeSerialize();
        f("mKeys", mKeys);
        f("mValues", mValues);
        OnAfterDeserialize();
    }

    const std::vector<TKey>& Keys() const { return mKeys; }
    const std::vector<TValue>& Values() const { return mValues; }

private:
    void Discard() {
        mKeys.clear();
        mValues.clear();
    }

    std::vector<TKey> mKeys;
    std::vector<TValue> mValues;
};

}  // namespace game
