/*
 * Checks how leniently JSON values are read, how members are set, and how failures are worded.
 * Each test runs once per region, since the machine's number format must not change a result.
 * Getters with a fallback use it for a missing member, while GetIntOr and GetBoolOr throw for one
 * that is present but unreadable.
 */
#include "shared/foundation/json/json_value.hpp"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "tests/support/locale.hpp"

namespace quorvel {
namespace {

using namespace JsonValueUtility;

using JsonValueTest = test::InEveryRegion;
INSTANTIATE_TEST_SUITE_P(, JsonValueTest, test::kRegions, test::RegionName);

auto FailsWith(const char* message) {
    return testing::ThrowsMessage<JsonValueException>(testing::StrEq(message));
}

TEST_P(JsonValueTest, IntegersAreReadFromAnyTextThatHoldsANumber) {
    // Fractions are cut off rather than rounded, numbers inside strings count, and a lone comma is
    // a decimal mark, so "7,9" gives 7.
    for (const char* seven : {"7", "7.0", "7.9", R"("7")", R"("7.0")", R"("7,9")", R"("0.7e1")"}) {
        EXPECT_EQ(AsIntOrThrow(Parse(seven)), 7) << seven;
    }
    for (const char* bad : {R"("seven")", "null", "[7]", "3000000000", "1e300", R"("NaN")"}) {
        EXPECT_THROW(AsIntOrThrow(Parse(bad)), JsonValueException) << bad;
    }
    // This is 2^53 + 1, which a double cannot hold, so it must be read without passing through
    // one.
    EXPECT_EQ(AsLongOrThrow(Parse("9007199254740993")), 9007199254740993);
    // AsIntOrNull is stricter than AsIntOrThrow, which reads the same text as 7.
    EXPECT_EQ(AsIntOrNull(Parse(R"("7.0")")), std::nullopt);
}

TEST_P(JsonValueTest, FallbacksCoverMissingMembersButNotMalformedOnes) {
    const JsonValue j = Parse(R"({"word":"abc","flag":" TRUE ","real":"1,000.5","yes":true,"list":[{},1]})");
    EXPECT_EQ(GetIntOr(j, "missing", 4), 4);
    EXPECT_TRUE(GetBoolOr(j, "flag", false));
    EXPECT_EQ(GetFloatOr(j, "real", 0), 1000.5f);
    EXPECT_EQ(GetStringOr(j, "yes", ""), "True");
    // Unlike GetIntOr, this one gives zero for a member that is present but holds no number.
    EXPECT_EQ(GetDoubleOrZero(j, "word"), 0);
    EXPECT_EQ(GetNullableString(j, "missing"), std::nullopt);

    EXPECT_THAT([&] { GetIntOr(j, "word", 4); }, FailsWith(R"(Expected integer, found value "abc" key=word)"));
    EXPECT_THAT([&] { GetBoolOr(j, "word", false); }, FailsWith(R"(Expected boolean, found value "abc" key=word)"));
    EXPECT_THAT([&] { GetStringOrThrow(j, "missing"); }, FailsWith(R"(Node "missing" not found)"));
    EXPECT_THAT([&] { GetObjectOrThrow(j, "list"); }, FailsWith("Expected object, found array key=list"));
    // The first element is an object, the second is not. An array element has no name, so the key
    // in the message stays empty.
    EXPECT_THAT([&] { GetArrayOfObjectsOrThrow(j, "list"); }, FailsWith("Expected object, found number key="));
}

TEST_P(JsonValueTest, SettersKeepTheOrderOfMembers) {
    JsonValue j = ParseObjectOrEmpty(R"({"z":1,"gone":true,"kept":"k","none":2})");
    SetNumber(j, "z", 7);
    SetOrDeleteBool(j, "gone", false);
    // An absent value leaves the member as it was here, whereas SetOrDeleteNumber on the next line
    // removes it.
    SetStringOpt(j, "kept", std::nullopt);
    SetOrDeleteNumber(j, "none", std::nullopt);
    SetNumberIf(j, "half", 0.5);
    SetArray(j, "a", {JsonValue("x")});
    // A lone FF byte is not valid UTF-8, so it is printed as the replacement character.
    SetString(j, "bad", "\xFF");
    EXPECT_EQ(Print(j), "{\"z\":7,\"kept\":\"k\",\"half\":0.5,\"a\":[\"x\"],\"bad\":\"\uFFFD\"}");
}

TEST_P(JsonValueTest, RefusesMalformedAndBottomlessText) {
    EXPECT_THROW(Parse("{"), JsonValueException);
    EXPECT_THROW(Parse("1e999"), JsonValueException);
    EXPECT_THROW(ParseObjectOrEmpty("[]"), JsonValueException);
    // Nesting this deep must end in an exception, not in an overflowing stack.
    EXPECT_THROW(Parse(std::string(100'000, '[') + std::string(100'000, ']')), JsonValueException);
}

}  // namespace
}  // namespace quorvel
