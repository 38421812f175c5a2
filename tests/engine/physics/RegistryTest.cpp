#include "engine/physics/Registry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace engine::detail {
namespace {

struct Record {
    explicit Record(char n) : name(n) {}
    char name;
    RegistrySlot slot;
};

std::string Names(const Registry<Record>& r) {
    std::string s;
    for (const Record* rec : r.items())
        s += rec ? rec->name : '_';
    return s;
}

// Bullet is handed objects in registry order, so removals must keep the order of the rest, and
// every slot must still name its own entry afterwards.
TEST(RegistryTest, RemovalKeepsTheOrderOfTheRest) {
    struct Case {
        const char* removed;
        const char* before;  // before Compact, holes as '_'
        const char* after;
    };
    const Case cases[] = {
        {"", "abcde", "abcde"}, {"e", "abcd", "abcd"},  {"c", "ab_de", "abde"},
        {"bd", "a_c_e", "ace"}, {"de", "abc", "abc"},   {"cde", "ab", "ab"},
        {"dce", "ab", "ab"},    {"a", "_bcde", "bcde"}, {"abcde", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("removed ") + c.removed);
        std::array<Record, 5> recs{Record('a'), Record('b'), Record('c'), Record('d'), Record('e')};
        Registry<Record> r(&Record::slot);
        for (Record& rec : recs)
            r.Add(rec);
        for (const char* n = c.removed; *n; ++n)
            r.Remove(recs[*n - 'a']);
        EXPECT_EQ(Names(r), c.before);
        EXPECT_EQ(r.empty(), std::string(c.after).empty());
        r.Compact();
        EXPECT_EQ(Names(r), c.after);
        for (size_t i = 0; i < r.items().size(); ++i)
            EXPECT_EQ(r.items()[i]->slot.index, i);
        for (const Record& rec : recs)
            EXPECT_EQ(r.contains(rec), std::string(c.removed).find(rec.name) == std::string::npos);
    }
}

TEST(RegistryTest, PopBackAndAddAgainAfterHoles) {
    std::array<Record, 4> recs{Record('a'), Record('b'), Record('c'), Record('d')};
    Registry<Record> r(&Record::slot);
    for (Record& rec : recs)
        r.Add(rec);
    r.Remove(recs[2]);
    r.Remove(recs[0]);
    // The last entry is never a hole: popping goes d, b, then nothing.
    std::string popped;
    while (Record* rec = r.PopBack())
        popped += rec->name;
    EXPECT_EQ(popped, "db");
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(r.size(), 0u);
    // Records come back at the end, and a removal of one not listed is a no-op.
    r.Add(recs[1]);
    r.Remove(recs[3]);
    r.Add(recs[0]);
    EXPECT_EQ(Names(r), "ba");
    r.Sort([](const Record* x, const Record* y) { return x->name < y->name; });
    EXPECT_EQ(Names(r), "ab");
    EXPECT_EQ(recs[1].slot.index, 1u);
    r.Clear();
    EXPECT_FALSE(recs[0].slot.listed());
    EXPECT_FALSE(recs[1].slot.listed());
}

}  // namespace
}  // namespace engine::detail
