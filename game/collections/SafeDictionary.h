#pragma once

#include <unordered_map>

namespace game {

// A read-write indexer by key.
template <class TKey, class TValue>
class IIndexer {
public:
    virtual ~IIndexer() = default;
    virtual TValue Get(const TKey& key) const = 0;
    virtual void Set(const TKey& key, TValue value) = 0;
};

namespace detail {
// What `dict[key]` gives: reads without adding, writes through the dictionary's Set.
template <class Dict, class TKey, class TValue>
class IndexerSlot {
public:
    IndexerSlot(Dict& dict, const TKey& key) : _dict(dict), _key(key) {}
    operator TValue() const { return _dict.Get(_key); }  // NOLINT: reads the value
    IndexerSlot& operator=(TValue value) {
        _dict.Set(_key, std::move(value));
        return *this;
    }
    IndexerSlot& operator=(const IndexerSlot& other) { return *this = TValue(other); }

private:
    Dict& _dict;
    TKey _key;
};
}  // namespace detail

// A dictionary whose indexer never fails: a missing key reads as the default value (and is not
// added); a write replaces or adds.
template <class TKey, class TValue>
class SafeDictionary : public std::unordered_map<TKey, TValue>, public IIndexer<TKey, TValue> {
public:
    using Base = std::unordered_map<TKey, TValue>;
    using Base::Base;

    TValue Get(const TKey& key) const override {
        auto it = Base::find(key);
        return it == Base::end() ? TValue{} : it->second;
    }
    void Set(const TKey& key, TValue value) override {
        Base::insert_or_assign(key, std::move(value));
    }

    detail::IndexerSlot<SafeDictionary, TKey, TValue> operator[](const TKey& key) {
        return {*this, key};
    }
    TValue operator[](const TKey& key) const { return Get(key); }
};

// Counts by key: a missing key reads as 0 and no key is ever stored with 0 (writing 0 removes).
template <class TKey>
class SafeIntDictionary : public std::unordered_map<TKey, int>, public IIndexer<TKey, int> {
public:
    using Base = std::unordered_map<TKey, int>;
    using Base::Base;

    int Get(const TKey& key) const override {
        auto it = Base::find(key);
        return it == Base::end() ? 0 : it->second;
    }
    void Set(const TKey& key, int value) override {
        if (value == 0)
            Base::erase(key);
        else
            Base::insert_or_assign(key, value);
    }

    detail::IndexerSlot<SafeIntDictionary, TKey, int> operator[](const TKey& key) {
        return {*this, key};
    }
    int operator[](const TKey& key) const { return Get(key); }
};

}  // namespace game
