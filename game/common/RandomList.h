#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/data/Fields.h"
#include "game/collections/CollectionExtensions.h"

namespace game {

// Something with a whole-number weight.
class IRandomElement {
public:
    virtual ~IRandomElement() = default;
    virtual uint32_t Point() const = 0;
};

// A list of values with whole-number weights ("points"), drawn with probability proportional to
// their points. Elements taken out with Remove keep their place in Values (so positions stay
// valid) and come back at the next rebuild, which every read from content does.
template <class T>
class RandomList {
public:
    struct Element : IRandomElement {
        T value{};
        uint32_t point = 1;
        // Display value: point / total, filled by ShowProbabilities.
        float Probability = 0.0f;

        Element() = default;
        // Zero points are raised to one.
        Element(T v, uint32_t points) : value(std::move(v)), point(points == 0 ? 1 : points) {}

        uint32_t Point() const override { return point; }
        operator const T&() const { return value; }  // NOLINT: an element reads as its value
        friend bool operator==(const Element& a, const Element& b) {
            return a.value == b.value && a.point == b.point && a.Probability == b.Probability;
        }

        void Fields(engine::FieldVisitor& f) {
            f("value", value);
            // Content has no editor to keep the weight at one or more; a read keeps it so.
            int points = static_cast<int>(point);
            f("point", points);
            point = points < 1 ? 1u : static_cast<uint32_t>(points);
        }
    };

    const std::vector<Element>& Values() const { return values; }
    // Each distinct weight in the draw, once.
    const std::vector<uint32_t>& ProbValues() const { return probValues; }
    // The sum of the weights in the draw.
    uint32_t Total() const { return total; }
    bool InDraw(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= values.size()) return false;
        auto it = dictIndexes.find(values[static_cast<size_t>(index)].point);
        return it != dictIndexes.end() &&
               std::find(it->second.begin(), it->second.end(), index) != it->second.end();
    }

    void Add(const Element& element) {
        bool needSort = false;
        AddItem(element.point, static_cast<int>(values.size()), needSort);
        values.push_back(element);
        if (needSort) std::sort(probValues.begin(), probValues.end());
    }

    // Takes the first element equal to `element` out of the draw; it stays in Values.
    void Remove(const Element& element) {
        auto found = std::find(values.begin(), values.end(), element);
        if (found == values.end()) return;
        const int index = static_cast<int>(found - values.begin());
        auto group = dictIndexes.find(found->point);
        if (group == dictIndexes.end()) return;
        auto position = std::find(group->second.begin(), group->second.end(), index);
        if (position == group->second.end()) return;  // already out of the draw
        total -= found->point;
        group->second.erase(position);
        if (group->second.empty()) {
            probValues.erase(std::find(probValues.begin(), probValues.end(), group->first));
            dictIndexes.erase(group);
        }
    }

    void Clear() {
        values.clear();
        Reset();
    }

    // A value drawn with the engine's random generator. Throws std::out_of_range on an empty
    // draw.
    const T& Random() const { return GetRandom(engine::Random::Value()).value; }

    // The element that `value` (in [0, 1]) selects: the weight groups are laid end to end in
    // ProbValues order, and the element is picked uniformly within the group. Throws
    // std::out_of_range on an empty draw.
    const Element& GetRandom(float value) const {
        const float target = static_cast<float>(total) * value;
        uint32_t sum = 0;
        for (uint32_t p : probValues) {
            const std::vector<int>& positions = dictIndexes.at(p);
            sum += p * static_cast<uint32_t>(positions.size());
            if (target <= static_cast<float>(sum))
                return values.at(static_cast<size_t>(CollectionExtensions::GetRandom(positions)));
        }
        throw std::out_of_range("RandomList: nothing to draw from");
    }

    // Rebuilds, then sets every element's Probability (for inspection).
    void ShowProbabilities() {
        Rebuild();
        for (Element& e : values)
            e.Probability =
                total == 0 ? 0.0f : static_cast<float>(e.point) / static_cast<float>(total);
    }

    void Fields(engine::FieldVisitor& f) {
        f("values", values);
        Rebuild();
    }

private:
    void Rebuild() {
        Reset();
        bool needSort = false;
        for (size_t i = 0; i < values.size(); ++i)
            AddItem(values[i].point, static_cast<int>(i), needSort);
    }

    void Reset() {
        dictIndexes.clear();
        probValues.clear();
        total = 0;
    }

    void AddItem(uint32_t point, int index, bool& needSort) {
        auto it = dictIndexes.find(point);
        if (it != dictIndexes.end()) {
            needSort = false;
        } else {
            needSort = true;
            it = dictIndexes.emplace(point, std::vector<int>{}).first;
            probValues.push_back(point);
        }
        total += point;
        it->second.push_back(index);
    }

    std::vector<Element> values;
    std::vector<uint32_t> probValues;
    std::unordered_map<uint32_t, std::vector<int>> dictIndexes;
    uint32_t total = 0;
};

}  // namespace game
