/*
 * Pins how values cross between Lua and the game: the import functions get hand-made LuaValue
 * objects, and the results or the exact refusal texts are compared. Numbers, texts and tables each
 * have their own rules for rounding, wrapping and refusing, which mods can come to depend on.
 * Refusals go through one helper that turns a ScriptError into its message, while tables are built
 * straight from key and value pairs, without an interpreter.
 */
#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/mods/host/lua_conversion.hpp"
#include "shared/mods/host/lua_script.hpp"

namespace quorvel::mods {
namespace {

using testing::ThrowsMessage;

// The entries are stored in the order given, so a test can decide which of two clashing keys comes
// last.
LuaValue Table(std::vector<std::pair<LuaValue, LuaValue>> entries) {
    auto map = std::make_shared<HostMap>();
    map->Entries = std::move(entries);
    return std::shared_ptr<const HostMap>(std::move(map));
}

// Gives the message of a ScriptError, or "accepted" if nothing is thrown. Another kind of
// exception passes through and fails the test, so this also checks the type of the refusal.
std::string Refusal(const std::function<void()>& import) {
    try {
        import();
    } catch (const ScriptError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(LuaConversion, TurnsNumbersAndTextsIntoIntegersAsModsExpect) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Fractions are cut towards zero, so -7.9 gives -7, and 3e9 stops at the largest integer.
    // Positive infinity does not follow 3e9: it gives the lowest integer.
    const std::pair<LuaValue, int> accepted[] = {
        {7.0, 7},
        {7.9, 7},
        {-7.9, -7},
        {std::string(" 42 "), 42},
        {std::string("+42"), 42},
        {std::string("-0"), 0},
        {3e9, 2147483647},
        {-3e9, -2147483648},
        {kInfinity, -2147483648},
        {std::nan(""), 0},
    };
    for (const auto& [value, integer] : accepted) {
        EXPECT_EQ(ImportFromLua_Int32(value), integer) << KindName(value);
    }
    // A text must be a whole number in plain digits: "4.0" is refused although the number 7.9 is
    // taken. The messages differ in case, "Integer" for texts and "integer" for other kinds, and
    // are compared exactly.
    const std::pair<LuaValue, const char*> refused[] = {
        {std::string("4.0"), "Found string of (4.0), expected Integer"},
        {std::string("1e3"), "Found string of (1e3), expected Integer"},
        {std::string(""), "Found string of (), expected Integer"},
        {true, "Found Boolean, expected integer"},
        {Table({}), "Found Dictionary`2, expected integer"},
        {LuaValue(), "Found nil, expected integer"},
    };
    for (const auto& [value, message] : refused) {
        EXPECT_EQ(Refusal([&] { ImportFromLua_Int32(value); }), message);
    }
}

TEST(LuaConversion, WrapsBytesAndKeepsEveryOtherKindApart) {
    // Small numbers are cut to an integer and wrap at 256: 300.7 becomes 300, then 44. Large ones
    // are clamped first, since 1e12 is a multiple of 256 and would otherwise give 0 instead of
    // 255. Positive infinity gives 255, so a byte is not simply the low part of what the Int32
    // import returns.
    for (const auto& [value, byte] :
         std::initializer_list<std::pair<LuaValue, int>>{{255.0, 255},
                                                         {256.0, 0},
                                                         {-1.0, 255},
                                                         {300.7, 44},
                                                         {-1.5, 255},
                                                         {1e12, 255},
                                                         {std::numeric_limits<double>::infinity(), 255},
                                                         {-std::numeric_limits<double>::infinity(), 0},
                                                         {std::nan(""), 0},
                                                         {std::numeric_limits<float>::infinity(), 255}}) {
        EXPECT_EQ(ImportFromLua_Byte(value), byte) << ImportFromLua_String(value);
    }
    EXPECT_EQ(Refusal([] { ImportFromLua_Byte(std::string("1")); }), "Found String, expected Byte");
    EXPECT_EQ(Refusal([] { ImportFromLua_Double(std::string("1")); }), "Found String, expected double");
    EXPECT_EQ(Refusal([] { ImportFromLua_Single(LuaValue()); }), "Found nil, expected Double");
    EXPECT_EQ(Refusal([] { ImportFromLua_Boolean(1.0); }), "Found Double, expected Boolean");
    // Nil counts as false, although the number 1 is refused as a Boolean.
    EXPECT_FALSE(ImportFromLua_Boolean(LuaValue()));
    EXPECT_TRUE(std::isinf(ImportFromLua_Single(1e300)));
    EXPECT_EQ(ImportFromLua_String(12.0), "12");
    EXPECT_EQ(ImportFromLua_String(2.5), "2.5");
    EXPECT_EQ(ImportFromLua_String(true), "True");
}

TEST(LuaConversion, ReadsGuidsInTheirUsualFormsAndTimesAsSeconds) {
    const Guid guid = Guid::NewGuid();
    const std::string text = std::get<std::string>(ExportToLua_Guid(guid));
    std::string upper = text;
    // The character is taken as unsigned because toupper is undefined for negative values.
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string plain = text;
    std::erase(plain, '-');
    for (const std::string& form : {text, upper, plain, "{" + text + "}", "(" + text + ")", " " + text + " "}) {
        EXPECT_EQ(ImportFromLua_Guid(form), guid) << form;
    }
    EXPECT_EQ(Refusal([] { ImportFromLua_Guid(std::string("abc")); }),
              "The following string did not parse to a Guid: abc");

    // Times are rounded to the nearest millisecond: 1.0004 s falls back to 1000 ms, and 1.0005 s
    // rises to 1001 ms.
    EXPECT_EQ(ImportFromLua_TimeSpan(1.0004), TimeSpan::FromSeconds(1));
    EXPECT_EQ(ImportFromLua_TimeSpan(1.0005), TimeSpan::FromMilliseconds(1001));
    // A span is exported as text but imported from a number only, and a text fails with
    // invalid_argument, not with a ScriptError.
    EXPECT_THROW(ImportFromLua_TimeSpan(std::string("90")), std::invalid_argument);
    EXPECT_EQ(std::get<std::string>(ExportToLua_TimeSpan(TimeSpan::FromSeconds(90))), "90");
    // The export keeps the place for milliseconds but writes 000, dropping the 456.
    EXPECT_EQ(std::get<std::string>(ExportToLua_DateTime(DateTime::Utc({2024, 3, 5, 7, 8, 9, 456}))),
              "2024-03-05 07:08:09:000");
}

TEST(LuaConversion, ImportsArraysSetsAndDictionaries) {
    const auto asInt = [](const LuaValue& value) { return ImportFromLua_Int32(value); };
    EXPECT_THAT(ImportFromLua_List<int>(Table({{1.0, 10.0}, {2.0, 20.0}, {3.0, 30.0}}), asInt),
                testing::ElementsAre(10, 20, 30));
    // The highest allowed index is the number of entries, so a gap shows itself: two entries with
    // the keys 1 and 3 fail at 3.
    EXPECT_EQ(Refusal([&] {
                  ImportFromLua_List<int>(Table({{1.0, 1.0}, {3.0, 3.0}}), asInt);
              }),
              "Expected a lua array, therefore indexes must be between 1 and 2.  Found an index of 3");
    EXPECT_EQ(Refusal([&] {
                  ImportFromLua_List<int>(Table({{std::string("x"), 1.0}}), asInt);
              }),
              "Found string of (x), expected Integer");
    EXPECT_EQ(Refusal([&] { ImportFromLua_List<int>(LuaValue(), asInt); }), "Expected table, found nil");
    // Two keys for one place leave another empty: numbers keep their default, objects are refused.
    EXPECT_THAT(ImportFromLua_List<int>(Table({{1.0, 5.0}, {1.5, 6.0}}), asInt), testing::ElementsAre(6, 0));
    EXPECT_EQ(Refusal([&] {
                  ImportFromLua_List<std::string>(Table({{1.0, std::string("a")}, {1.5, std::string("b")}}),
                                                  ImportFromLua_String);
              }),
              "Expected a lua array, but index 2 has no value");

    // A set takes the values and ignores the keys, so a text key does no harm and the repeated 5
    // is kept once.
    const HashSet<int> set =
        ImportFromLua_HashSet<int>(Table({{1.0, 5.0}, {2.0, 5.0}, {std::string("a"), 7.0}}), asInt);
    EXPECT_THAT(std::vector<int>(set.begin(), set.end()), testing::ElementsAre(5, 7));
    // The number 1 and the text "1" import to the same key, and the later entry wins.
    const auto dict = ImportFromLua_Dictionary<int, int>(Table({{1.0, 1.0}, {std::string("1"), 2.0}}), asInt, asInt);
    EXPECT_EQ(dict.size(), 1u);
    EXPECT_EQ(dict.at(1), 2);
}

TEST(LuaConversion, LimitsArraysToAMillionEntries) {
    auto map = std::make_shared<HostMap>();
    for (int index = 1; index <= 1'000'001; ++index) {
        map->Add(static_cast<double>(index), 1.0);
    }
    const LuaValue table = std::shared_ptr<const HostMap>(map);
    const auto asInt = [](const LuaValue& value) { return ImportFromLua_Int32(value); };
    // The mod's own fault, so it is told as a script error and not as a failure of the game.
    EXPECT_EQ(Refusal([&] { ImportFromLua_List<int>(table, asInt); }), "Tables too big");
    // The LuaValue shares this map, so removing an entry here also shortens the table, which then
    // lies exactly at the limit.
    map->Entries.pop_back();
    EXPECT_EQ(ImportFromLua_List<int>(table, asInt).size(), 1'000'000u);
}

}  // namespace
}  // namespace quorvel::mods
