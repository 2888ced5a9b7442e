#include "shared/mods/host/lua_collisions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/mods/host/lua_script.hpp"

namespace quorvel::mods {
namespace {

/// Keys that differ only where the interpreter's hash of a text does not look: bytes 58, 59, 61 and 62 of 64.
std::string UnhashedText(int index) {
    std::string text(64, 'x');
    text[58] = static_cast<char>('A' + index % 26);
    text[59] = static_cast<char>('A' + index / 26 % 26);
    text[61] = static_cast<char>('A' + index / 676 % 26);
    text[62] = static_cast<char>('A' + index / 17576 % 26);
    return text;
}

/// Keys of one table of `count` keys whose hashes leave the same remainder.
double SameSlotNumber(int index, int count) {
    const auto step = static_cast<double>((SlotsFor(static_cast<std::size_t>(count)) - 1) | 1);
    return 4503599627370496.0 - 1.0 + index * step;
}

std::shared_ptr<const HostMap> KeysTable(int count, const auto& key) {
    auto map = std::make_shared<HostMap>();
    for (int index = 0; index < count; ++index) {
        map->Add(key(index), 1.0);
    }
    return map;
}

TEST(LuaCollisions, NumberSlotsAreTheInterpreters) {
    // A table made for as many keys as it is given puts each key in its own slot when that is free, and walks its
    // slots in order: keys of distinct slots come back in the order of their slots.
    constexpr std::size_t kKeys = 40;
    const std::size_t slots = SlotsFor(kKeys);
    std::vector<double> keys;
    std::vector<std::size_t> taken;
    const double candidates[] = {0.5, -0.0, -1, -2.5, 1e10, -1e300, 3.25, 2147483648.0, 4503599627370496.0};
    for (int index = 0; keys.size() < kKeys; ++index) {
        const double key = index < static_cast<int>(std::size(candidates))
                               ? candidates[index]
                               : std::ldexp(index * 7919 % 1000, index % 40);
        const std::size_t slot = NumberSlot(key, slots);
        if (std::ranges::find(taken, slot) == taken.end() && std::ranges::find(keys, key) == keys.end()) {
            keys.push_back(key);
            taken.push_back(slot);
        }
    }
    auto map = std::make_shared<HostMap>();
    for (const double key : keys) {
        map->Add(key, 1.0);
    }
    LuaScript lua({});
    lua.RegisterGlobalObject("t", std::shared_ptr<const HostMap>(map));
    lua.LoadScript("order = {} for key in next, t do order[#order + 1] = key end", "walk.lua");
    std::ranges::sort(keys, {}, [&](double key) { return NumberSlot(key, slots); });
    std::vector<double> walked;
    const LuaValue order = lua.GetGlobal("order");
    for (const auto& [index, key] : std::get<std::shared_ptr<const HostMap>>(order)->Entries) {
        walked.push_back(std::get<double>(key));
    }
    EXPECT_EQ(walked, keys);
}

TEST(LuaCollisions, CountsTheComparisonsOfKeysThatFallTogether) {
    constexpr int kCount = 1000;
    constexpr std::int64_t kPairs = kCount * (kCount - 1) / 2;
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    // Texts longer than the interned ones are compared by their bytes; numbers at a step each.
    EXPECT_EQ(CollisionWork(*KeysTable(kCount, UnhashedText), kMost), kPairs * (1 + 64 / 4));
    EXPECT_EQ(CollisionWork(*KeysTable(kCount, [](int index) { return SameSlotNumber(index, kCount); }), kMost),
              kPairs);
    // Interned texts are compared by their bytes when they are made, and by identity in the table; as values, only
    // when they are made, however many tables hold them.
    const auto interned = [](int index) {
        std::string text(33, 'y');
        text[1] = static_cast<char>('A' + index % 26);
        text[3] = static_cast<char>('A' + index / 26 % 26);
        text[5] = static_cast<char>('A' + index / 676 % 26);
        return text;
    };
    EXPECT_EQ(CollisionWork(*KeysTable(kCount, interned), kMost), kPairs * (1 + (1 + 33 / 4)));
    auto values = std::make_shared<HostMap>();
    for (const char* name : {"a", "b", "c"}) {
        auto inner = std::make_shared<HostMap>();
        for (int index = 0; index < kCount; ++index) {
            inner->Add(fmt::format("k{}", index), interned(index));
        }
        values->Add(std::string(name), std::shared_ptr<const HostMap>(std::move(inner)));
    }
    EXPECT_EQ(CollisionWork(*values, kMost), kPairs * (1 + 33 / 4));

    // What falls together only by chance, or never, costs little.
    EXPECT_LT(CollisionWork(*KeysTable(kCount, [](int index) { return static_cast<double>(index + 1); }), kMost),
              kCount);
    EXPECT_EQ(CollisionWork(*KeysTable(kCount, [](int index) { return fmt::format("key {:24}", index); }), kMost), 0);
    // The count stops past the most that may be spent.
    EXPECT_GT(CollisionWork(*KeysTable(kCount, UnhashedText), 1000), 1000);
}

TEST(LuaCollisions, ATableOfKeysThatFallTogetherIsChargedBeforeItIsMade) {
    const std::pair<const char*, std::shared_ptr<const HostMap>> tables[] = {
        {"texts", KeysTable(12'000, UnhashedText)},
        {"numbers", KeysTable(20'000, [](int index) { return SameSlotNumber(index, 20'000); })},
    };
    for (const auto& [what, table] : tables) {
        LuaScript lua({});
        lua.RegisterGlobalObject("stored", MakeHostFunction<0>([table] { return LuaValue(table); }));
        try {
            lua.LoadScript("local t = stored()", "read.lua");
            ADD_FAILURE() << what << " were made";
        } catch (const ScriptTimeoutError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("read.lua:1: Script timed out after")) << what;
        }
    }
}

}  // namespace
}  // namespace quorvel::mods
