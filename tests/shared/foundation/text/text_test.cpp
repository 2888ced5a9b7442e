/*
 * Checks the text helpers: UTF-16 lengths and cuts over UTF-8 strings, repair of malformed text,
 * letter case and sorting, trimming, splitting, English phrases and numerals, and regular
 * expressions. The letter tests run once for each region in test::kRegions, because their results
 * must not follow the device's settings. The others are independent of one another and share no
 * state.
 */
#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "tests/support/locale.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;
using testing::ElementsAre;
using testing::ThrowsMessage;

TEST(Unicode, LimitsCountUtf16UnitsAndNeverSplitACharacter) {
    // One, one, two and one UTF-16 units, five in all; the emoji is a surrogate pair.
    const std::string text = "é€😀z";
    EXPECT_EQ(Utf16Length(text), 5);
    // The index is the limit in units. A limit of 3 would cut the emoji in half and so gives the
    // same as 2, and a limit of 6, past the end, gives the whole text.
    const char* prefixes[] = {"", "é", "é€", "é€", "é€😀", "é€😀z", "é€😀z"};
    for (int units = 0; units < std::ssize(prefixes); ++units) {
        EXPECT_EQ(Utf16Prefix(text, units), prefixes[units]);
    }
    // The second number is an end, not a length: units 1 to 3 are the euro sign and the emoji.
    EXPECT_EQ(SubstringByIndex(text, 1, 4), "€😀");
    EXPECT_THROW(SubstringByIndex(text, 1, 6), std::out_of_range);
    EXPECT_TRUE(SubstringMatch(text, 4, "z"));
    EXPECT_TRUE(SubstringMatch(text, 5, ""));
    // Unit 3 is the second half of the emoji, where no character starts.
    EXPECT_FALSE(SubstringMatch(text, 3, "😀"));
    EXPECT_FALSE(SubstringMatch(text, -1, ""));
    EXPECT_EQ(Ellipse(text, 5), text);
    // Eight units must fit in six. The dots take three, and the three left would split the emoji,
    // so the cut falls back to "ab".
    EXPECT_EQ(Ellipse("ab😀cdef", 6), "ab...");
    EXPECT_THROW(Ellipse(text, 2), AssertFailedException);
}

TEST(Unicode, MalformedTextBecomesReplacementCharacters) {
    // The first two of the three bytes of a euro sign.
    EXPECT_FALSE(IsValidUtf8("a\xE2\x82"));
    EXPECT_TRUE(IsValidUtf8("\uFFFD"));
    // The literal is split because a b straight after \xFF would be read as another hex digit. The
    // unfinished sequence at the end becomes one replacement character, not one for each byte.
    EXPECT_EQ(ToValidUtf8("a\xFF"
                          "b\xE2\x82"),
              "a\uFFFDb\uFFFD");
    EXPECT_EQ(ToUtf16("é😀"), u"é😀");
    EXPECT_EQ(FromUtf16(std::u16string(u"😀") + u'\xD800'), "😀\uFFFD");
}

class Letters : public test::InEveryRegion {};
INSTANTIATE_TEST_SUITE_P(, Letters, test::kRegions, test::RegionName);

TEST_P(Letters, ChangeCaseAndSortTheSameEverywhere) {
    EXPECT_EQ(ToLower("TITLE Éж"), "title éж");
    EXPECT_EQ(ToUpper("title éж"), "TITLE ÉЖ");
    // The Greek capital sigma has two small forms, and the one at the end of a word must match it
    // too.
    EXPECT_TRUE(EqualsIgnoreCase("ΟΔΟΣ", "οδος"));
    EXPECT_TRUE(ContainsIgnoreCase("Große Welt", "E wE"));
    EXPECT_EQ(CompareStrings("apple", "Banana"), -1);
    // é sorts among the e's, ahead of f, and not by its code point, which lies after z.
    EXPECT_EQ(CompareStrings("fig", "éclair"), 1);
    EXPECT_EQ(CompareStrings("ÉCLAIR", "éclair"), 0);
    EXPECT_NE(CompareStrings("ÉCLAIR", "éclair", true), 0);
}

TEST(Unicode, SpacesOfEveryKindAreTrimmed) {
    EXPECT_EQ(Trim("\u3000 a b\n\u00A0"), "a b");
    EXPECT_EQ(Trim("\u2800x"), "\u2800x");
    // Unlike Trim, this also removes the blank braille pattern U+2800 and turns the no-break space
    // inside into a plain one. The zero-width non-joiner stays.
    EXPECT_EQ(SmartTrim("\u2800x\u00A0y\u200C\u2003"), "x y\u200C");
    EXPECT_EQ(NullIfEmpty(" \t "), std::nullopt);
    EXPECT_EQ(NullIfEmpty(" a"), " a");

    int spaces = 0;
    // The counter is wider than 16 bits, so it can pass 0xFFFF and end the loop.
    for (char32_t character = 0; character <= 0xFFFF; ++character) {
        spaces += IsSpace(character);
    }
    EXPECT_EQ(spaces, 27);
}

TEST(Strings, SplitAndCut) {
    // Split keeps empty pieces, even the last; SplitOnChar drops them.
    EXPECT_THAT(Split("a,,b,", ","), ElementsAre("a", "", "b", ""));
    EXPECT_THAT(SplitOnChar("a,,b,", ','), ElementsAre("a", "b"));
    // One pass from left to right: the first two letters become one, the third is left over, and
    // the result is not searched again.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
    // Overlapping finds count, here at 0 and at 1.
    EXPECT_EQ(NumOccurancesOf("aaa", "aa"), 2);
    EXPECT_EQ(EverythingBefore("a==b==c", "=="), "a");
    EXPECT_EQ(EverythingBeforeLast("a==b==c", "=="), "a==b");
    EXPECT_EQ(EverythingAfter("a==b==c", "=="), "b==c");
    EXPECT_EQ(EverythingAfterLast("a==b==c", "=="), "c");
    EXPECT_EQ(RemoveFromEndOfString("name.lua", ".lua"), "name");
}

TEST(Strings, ErrorsQuoteTheTextOnlyWhenAllowed) {
    // By default the message gives the length of the text and not the text itself; the last
    // argument, when true, allows quoting.
    EXPECT_THAT([] { EverythingAfter("secret", "="); },
                ThrowsMessage<AssertFailedException>("Could not find = in the 6 characters searched"));
    EXPECT_THAT([] { EverythingAfter("open", "=", true); },
                ThrowsMessage<AssertFailedException>("Could not find = in the 4 characters searched. Searched: open"));
    EXPECT_THAT([] { RemoveFromStartOfString("secret", "x"); },
                ThrowsMessage<std::runtime_error>("Does not start with"));
    EXPECT_THAT([] { RemoveFromEndOfString("open", "x", true); },
                ThrowsMessage<std::runtime_error>(R"("open" does not end with "x")"));
}

TEST(Phrases, ListsAndCounts) {
    EXPECT_EQ(AppendInEnglish({}), "");
    EXPECT_EQ(AppendInEnglish({"a"}), "a");
    EXPECT_EQ(AppendInEnglish({"a", "b"}, "or"), "a or b");
    EXPECT_EQ(AppendInEnglish({"a", "b", "c"}), "a, b, and c");
    EXPECT_EQ(FormatWithNoun(1, "hour"), "1 hour");
    EXPECT_EQ(FormatWithNoun(0, "hour"), "0 hours");
}

TEST(Phrases, OrdinalsLettersAndNumerals) {
    // Letters count from zero, so 25 would be Z, 26 is AA and 702 is AAA. 12 and 111 take th in
    // spite of their last digits. A numeral in brackets counts thousands: M(V) is 5000 less 1000,
    // so 4013 is M(V)XIII.
    const std::tuple<int, const char*, const char*, const char*> cases[] = {
        {1, "st", "B", "I"},
        {12, "th", "M", "XII"},
        {23, "rd", "X", "XXIII"},
        {26, "th", "AA", "XXVI"},
        {111, "th", "DH", "CXI"},
        {702, "nd", "AAA", "DCCII"},
        {4013, "th", "EXJ", "M(V)XIII"},
        {9999, "th", "NTP", "M(X)CMXCIX"},
    };
    for (const auto& [number, suffix, letters, numeral] : cases) {
        EXPECT_EQ(NumberSuffix(number), suffix) << number;
        EXPECT_EQ(ToHumanLetters(number), letters);
        EXPECT_EQ(RomanNumerals(number), numeral);
    }
    EXPECT_EQ(RomanNumerals(-14), "-XIV");
    EXPECT_THROW(RomanNumerals(0), InvalidOperationException);
    EXPECT_THAT([] { RomanNumerals(12000); }, ThrowsMessage<std::runtime_error>("x = 3, y=12"));
}

TEST(Regex, FindsGroupsByNumberAndName) {
    const Regex pair(R"((?<key>\w+)=(\d+)?)");
    const auto matches = pair.Matches("clé=1 b=");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].Group("key"), "clé");
    EXPECT_EQ(matches[0].Group(2), "1");
    // Positions are bytes of UTF-8: é takes two, which puts b at 7 rather than 6.
    EXPECT_EQ(matches[1].Begin(), 7u);
    // The optional group took no part in this match, which differs from matching an empty text.
    EXPECT_FALSE(matches[1].HasGroup(2));
    EXPECT_THROW(matches[0].Group("value"), std::out_of_range);
    EXPECT_THROW(Regex("("), std::invalid_argument);
}

TEST(Regex, Replaces) {
    // In the replacement $$ stands for one dollar sign, between group 2 and group 1.
    EXPECT_EQ(Regex(R"((\w)(\d))").Replace("a1 b2", "$2$$$1"), "1$a 2$b");
    // The pattern matches the empty text before, between and after the two characters, and not
    // between the bytes of one.
    EXPECT_EQ(Regex("x*").Replace("é€", "-"), "-é-€-");
    EXPECT_EQ(Regex(Regex::Escape("a.[b]")).Replace("a.[b] axb", "!"), "! axb");
}

TEST(Regex, CopesWithLongAndMalformedText) {
    // A matcher that recursed for each repetition could run out of stack on a text this long.
    EXPECT_TRUE(Regex("^(a|b)*$").IsMatch(std::string(200'000, 'a')));
    EXPECT_TRUE(
        Regex("b").IsMatch("\xFF"
                           "b"));
    EXPECT_TRUE(Regex("^$").IsMatch({}));
}

TEST(Regex, FindsWebAddressesWithoutTheirPunctuation) {
    const auto link = AutoLinksRegex().Match("See HTTPS://quorvel.example/a?b=1. Now");
    ASSERT_TRUE(link);
    // Group 3 starts after the scheme, and the full stop that ends the sentence falls into group 4
    // instead of the address.
    EXPECT_EQ(link->Group(3), "://quorvel.example/a?b=1");
    EXPECT_EQ(link->Group(4), ".");
    EXPECT_TRUE(AutoLinksRegex().IsMatch("first\nftp://quorvel.example"));
    // A letter directly before the scheme means that no address starts there.
    EXPECT_FALSE(AutoLinksRegex().IsMatch("xhttp://quorvel.example"));
}

}  // namespace
}  // namespace quorvel
