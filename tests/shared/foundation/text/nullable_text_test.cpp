/*
 * Checks a text that can be null and still reads as empty, through assignment, appending,
 * formatting, conversion to an optional and comparison.
 */
#include "shared/foundation/text/nullable_text.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace quorvel {
namespace {

TEST(NullableText, IsNullOnlyUntilATextIsPutInIt) {
    NullableText text = NullableText::Null();
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(text, std::string());
    EXPECT_EQ(fmt::format("[{}]", text), "[]");
    EXPECT_EQ(text.Optional(), std::nullopt);

    // Appending goes to a copy, so that text is still null for the assignment below.
    NullableText appended = text;
    appended += "x";
    EXPECT_FALSE(appended.IsNull());
    // Even an empty string ends the null state; an optional without a value brings it back.
    text = std::string();
    EXPECT_FALSE(text.IsNull());
    EXPECT_EQ(text.Optional(), std::optional<std::string>(""));
    text = std::optional<std::string>();
    EXPECT_TRUE(text.IsNull());
    text = "Duel";
    EXPECT_EQ(NullableText(text.Optional()), NullableText("Duel"));
}

TEST(NullableText, NullDiffersFromEmptyOnlyBetweenTwoOfThem) {
    // Between two NullableTexts null is a value of its own, while a std::string sees just the
    // empty text.
    EXPECT_NE(NullableText::Null(), NullableText(""));
    EXPECT_EQ(NullableText::Null(), NullableText(std::optional<std::string>()));
    EXPECT_EQ(NullableText("a"), NullableText("a"));
    // Against a plain text, it is the text it reads as.
    EXPECT_TRUE(NullableText::Null() == std::string());
    EXPECT_TRUE(NullableText("a") == "a");
}

}  // namespace
}  // namespace quorvel
