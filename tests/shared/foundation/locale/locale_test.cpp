/*
 * Checks the country table, looked up by code, and the conversion of text in many scripts to
 * printable ASCII, first by samples and then over the whole 16-bit range.
 */
#include <gtest/gtest.h>

#include "shared/foundation/locale/countries.hpp"
#include "shared/foundation/locale/ununicode.hpp"

namespace quorvel {
namespace {

TEST(Countries, AreFoundByTheirExactCode) {
    EXPECT_EQ(Countries::All().size(), 247);
    for (const Country& country : Countries::All()) {
        // Comparing addresses shows that Find returns the table's own entry, and would also catch
        // two countries sharing a code.
        EXPECT_EQ(Countries::Find(country.Code), &country);
    }
    EXPECT_EQ(Countries::Find("GB")->FlagWidth, 610);
    EXPECT_EQ(Countries::Find("GB")->FlagHeight, 305);
    for (const char* unknown : {"ch", "", "ZZ", "CHE"}) {
        EXPECT_EQ(Countries::Find(unknown), nullptr) << unknown;
    }
}

TEST(Ununicode, ReadsEachScriptAsAscii) {
    // Each UTF-16 unit gives one character, so an emoji, which takes two, becomes two spaces.
    // Characters without a counterpart become a space, and apostrophe look-alikes a backslash,
    // while the ASCII apostrophe stays.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain 'text'", "plain 'text'"},
        {"a\tb\nc", "a b c"},
        {"éØıƒ×÷²", "eOifx/2"},
        {"ΑαοἉ", "AaoA"},
        {"АВЗбрсԝ", "AVZbrsw"},
        {"בש٣", "b 3"},
        {"अक७กᄀ", "ak7kg"},
        {"–“”ⅠⅤⅩⅬⅭⅮⅯ", "-\"\"IVXLCDM"},
        {"→↑─│┼█◀ⓐ⠓⠂", "-|-|+#<ah1"},
        {"あいうえおんゝぁァォ", "aiueon\"aao"},
        {"Ａｌ！", "Al!"},
        {"´ʼ‘’‛′″‴＇ъь‚", R"(\\\\\\\\\\\,)"},
        {"ßæÆ—…«»©®™€£¥½①⑴中", "                 "},
        {"a😀b", "a  b"},
    };
    for (const auto& [text, ascii] : cases) {
        EXPECT_EQ(Ununicode::Strip(text), ascii) << text;
    }
}

TEST(Ununicode, YieldsOnlyPrintableAsciiAndNeverAnApostrophe) {
    // The counter is an int because a char16_t would wrap at 0xFFFF and never end the loop. It
    // starts above ASCII, where a plain apostrophe passes through.
    for (int unit = 0x80; unit <= 0xFFFF; ++unit) {
        const char ascii = Ununicode::TransformChar(static_cast<char16_t>(unit));
        const bool isSurrogateOrPrivate = unit >= 0xD800 && unit <= 0xF8FF;
        ASSERT_TRUE(isSurrogateOrPrivate ? ascii == ' ' : ascii >= ' ' && ascii <= '~' && ascii != '\'') << unit;
    }
}

}  // namespace
}  // namespace quorvel
