#include "shared/model/mods/mod_table.hpp"

#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/model/mods/script_error.hpp"

namespace quorvel {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::Pair;

ModValue Nested(ModTable table) {
    return std::make_shared<const ModTable>(std::move(table));
}

TEST(ModTable, IsStoredAsTaggedXml) {
    const ModTable table{{{"gold"s, 12.5}, {-1, {}}, {"inner"s, Nested({{{1.0, true}}})}, {Nested({}), 0.5f}}};
    const std::string text = R"(<m><e k="s|gold" v="d|12.5"/><e k="i|-1" v="null"/>)"
                             R"(<e k="s|inner"><v><e k="d|1" v="b|1"/></v></e><e v="f|0.5"><k/></e></m>)";
    EXPECT_EQ(SerializeModTable("key", table), text);
    EXPECT_EQ(SerializeModTable("key", DeserializeModTable(text)), text);
}

TEST(ModTable, ValuesComeBackExactlyAndOfTheirKind) {
    using Limits = std::numeric_limits<double>;
    const ModValue values[] = {5,
                               5.0,
                               5.0f,
                               0.1f,
                               0.1 + 0.2,
                               Limits::max(),
                               Limits::denorm_min(),
                               -Limits::infinity(),
                               false,
                               ""s,
                               "null"s,
                               " <a b=\"c\">&\r\n\t😀 "s};
    for (const ModValue& value : values) {
        const std::string text = SerializeModTable("key", {{{value, value}}});
        EXPECT_THAT(DeserializeModTable(text).Entries, ElementsAre(Pair(value, value))) << text;
    }
}

TEST(ModTable, ReadingIsLenientAboutLayout) {
    EXPECT_TRUE(DeserializeModTable("<Root/>").Entries.empty());
    const auto table =
        DeserializeModTable(R"(<m><e k="i|1" v="b|1"/><x/><e k="d|1,5" v="s|"/><e k="i|1" v="b|true"/></m>)");
    EXPECT_THAT(table.Entries, ElementsAre(Pair(ModValue(1), ModValue(false)), Pair(ModValue(1.5), ModValue(""s))));
}

TEST(ModTable, DamagedTextIsRefused) {
    for (const char* entry : {R"(<e k="x|1" v="null"/>)", R"(<e k="" v="null"/>)", R"(<e k="i|1.5" v="null"/>)",
                              R"(<e k="d|x" v="null"/>)", R"(<e k="null" v="null"/>)", R"(<e k="i|1"/>)", "<e"}) {
        EXPECT_ANY_THROW(DeserializeModTable("<m>"s + entry + "</m>")) << entry;
    }
}

TEST(ModTable, SizeIsLimitedInCharacters) {
    const auto withText = [](std::size_t length) { return ModTable{{{"é"s, std::string(length, 'a')}}}; };
    const std::size_t room = 1'000'000 - (SerializeModTable("key", withText(0)).size() - 1);
    EXPECT_NO_THROW(SerializeModTable("key", withText(room)));
    EXPECT_THAT([&] { SerializeModTable("PublicModData", withText(room + 1)); },
                testing::ThrowsMessage<ScriptError>(testing::StrEq(
                    "Mod table PublicModData exceeded maximum size.  Found 1000001 bytes, maximum is 1000000")));
}

TEST(ModTable, DepthIsLimitedAlikeInBothDirections) {
    ModTable table;
    for (int depth = 1; depth < ModTable::kMaxDepth; ++depth) {
        table = {{{1, Nested(table)}}};
    }
    const std::string deepest = SerializeModTable("key", table);
    EXPECT_NO_THROW(DeserializeModTable(deepest));
    EXPECT_THROW(SerializeModTable("key", {{{1, Nested(table)}}}), ScriptError);
    EXPECT_THROW(DeserializeModTable(R"(<m><e k="i|1"><v)" + deepest.substr(2, deepest.size() - 4) + "v></e></m>"),
                 ScriptError);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(ModTable, TextsAreKeptExactlyOrRefused) {
    std::vector<std::string> texts;
    for (int byte = 0; byte < 256; ++byte) {
        texts.push_back(std::string(1, static_cast<char>(byte)));
        texts.push_back("a" + std::string(1, static_cast<char>(byte)) + "b");
    }
    for (const char* text : {"\r\n", "\t \n", "é", "\xF0\x9F\x98\x80", "\xED\xA0\x80", "\xEF\xBF\xBE", "\xEF\xBF\xBD",
                             "\xC0\xAF", "\xF4\x90\x80\x80", "]]>", "&amp;", "\"'<>"}) {
        texts.emplace_back(text);
    }
    int kept = 0;
    for (const std::string& text : texts) {
        for (const bool asKey : {false, true}) {
            const ModTable table = asKey ? ModTable{{{text, 1}}} : ModTable{{{"k"s, text}}};
            std::string stored;
            try {
                stored = SerializeModTable("PublicModData", table);
            } catch (const ScriptError& error) {
                EXPECT_THAT(error.what(), testing::HasSubstr("cannot be stored")) << testing::PrintToString(text);
                continue;
            }
            EXPECT_TRUE(DeserializeModTable(stored).Entries == table.Entries)
                << testing::PrintToString(text) << " as key " << asKey;
            ++kept;
        }
    }
    // Printable text, line breaks and tabs, and every character of Unicode are kept.
    EXPECT_GE(kept, 2 * (2 * (256 - 128 - 29) + 6));
}

}  // namespace
}  // namespace quorvel
