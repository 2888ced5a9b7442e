/*
 * Checks the byte helpers: hex and Base64 text, little-endian numbers, reading and decoding of web
 * responses, and colour arithmetic. Response supplies the web cases with an in-memory body and, if
 * wanted, a declared length that may disagree with it.
 */
#include "shared/foundation/bytes/bytes.hpp"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/bytes/colors.hpp"
#include "shared/foundation/bytes/web_response.hpp"
#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {
namespace {

using namespace SharedUtility;
using namespace std::string_literals;

WebResponse Response(const std::string& body, std::optional<std::size_t> declared = {}) {
    return {std::make_unique<std::istringstream>(body), declared};
}

TEST(Hex, TakesEitherCaseAndNothingElse) {
    EXPECT_EQ(ByteArrayToHexString(Bytes{0x00, 0xAB, 0x0F}), "00AB0F");
    EXPECT_EQ(HexStringToByteArray("00ab0F"), (Bytes{0x00, 0xAB, 0x0F}));
    EXPECT_THAT([] { HexStringToByteArray("00ABC"); },
                testing::ThrowsMessage<FormatError>(testing::StrEq("Hex odd   5: 00ABC")));
    // The characters G, : and @ sit right beside the valid ranges in ASCII, and é is two bytes, so
    // it passes the check for even length and must fail on its digits.
    for (const char* text : {"00A", "0G", "0 ", "é", ":0", "@0"}) {
        EXPECT_THROW(HexStringToByteArray(text), FormatError) << text;
    }
}

TEST(Base64, MatchesTheStandardVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}};
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(ToBase64String(AsBytes(plain)), encoded);
        EXPECT_EQ(AsText(FromBase64String(encoded)), plain);
    }
    EXPECT_EQ(AsText(FromBase64String("Zm9v\r\nYg==")), "foob");
    // In turn: missing padding, too much of it, a letter after it, a second group after it, and a
    // character from the URL alphabet.
    for (const char* text : {"Zg", "Z===", "Zg=a", "Zg==Zg==", "Zm9-"}) {
        EXPECT_THROW(FromBase64String(text), FormatError) << text;
    }
}

TEST(ByteNumbers, AreLittleEndianAndBoundsChecked) {
    // Reading starts at index 1, so the 9 is skipped and 01 00 00 80 gives 0x80000001.
    EXPECT_EQ(ToInt32(Bytes{9, 1, 0, 0, 0x80}, 1), -2147483647);
    EXPECT_THROW(ToInt32(Bytes(4), 1), std::out_of_range);
    Bytes output{7};
    WriteLengthAndBytes(output, Bytes{8, 9});
    EXPECT_EQ(output, (Bytes{7, 2, 0, 0, 0, 8, 9}));
}

TEST(WebResponses, AreReadToTheirDeclaredLengthOrTheirEnd) {
    EXPECT_EQ(AsText(ReadCompletelyBytes(Response("abcdef"))), "abcdef");
    // A declared length shorter than the body cuts it off there; an absurd one fails an assertion.
    EXPECT_EQ(AsText(ReadCompletelyBytes(Response("abcdef", 4))), "abcd");
    EXPECT_THROW(ReadCompletelyBytes(Response("abcdef", std::size_t{1} << 50)), AssertFailedException);
}

TEST(WebResponses, AreDecodedAndDescribed) {
    // The same letter as plain UTF-8, UTF-8 with a byte order mark, and UTF-16 in both byte
    // orders. The s suffix keeps the zero bytes, which a plain literal would end at.
    for (const std::string& body : {"é"s, "\xEF\xBB\xBFé"s, "\xFF\xFE\xE9\0"s, "\xFE\xFF\0\xE9"s}) {
        EXPECT_EQ(ReadCompletely(Response(body)), "é");
    }
    WebResponse broken = Response("");
    broken.Body->setstate(std::ios::badbit);
    EXPECT_EQ(TryReadResponse(std::move(broken), "m"), "StreamNotReadable, msg=m");
    EXPECT_EQ(TryReadResponse(std::nullopt, "m"), "Response is null, msg=m");
    EXPECT_EQ(TryReadResponse(Response("Bad gateway"), "m"), "Bad gateway, msg=m");
}

TEST(Colors, ContrastAndLikeness) {
    EXPECT_EQ(HexColorFromInt(0x120000FF), "0000FF");
    EXPECT_EQ(IntColorFromByteArray(std::array<std::uint8_t, 4>{0xFF, 1, 2, 3}), 0x010203);
    // The first two colours differ only in green, B4 against BE, and that flips the answer from
    // white to black.
    EXPECT_EQ(GetContrastColor(0xC8B4FF), 0xFFFFFF);
    EXPECT_EQ(GetContrastColor(0xC8BEFF), 0);
    EXPECT_EQ(GetContrastColor(0x00C800), 0);
    // Channels are compared one by one: a difference of 9 in all three passes, while 10 in blue
    // alone does not.
    EXPECT_TRUE(ColorsAreAlmostIdentical(0x101010, 0x191919));
    EXPECT_FALSE(ColorsAreAlmostIdentical(0x101010, 0x10101A));
}

}  // namespace
}  // namespace quorvel
