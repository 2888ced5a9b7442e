/*
 * Pins the binary wire form byte by byte, from single values through optionals and collections to
 * class families picked by a token, and then feeds it malformed input. Most cases go through
 * ExpectField, which wraps a value in One so that it travels as a record's field, compares the
 * bytes, and reads them back through Read. In the expected words, #n is a four-byte little-endian
 * integer and quoted text is a length followed by its bytes.
 */
#include "shared/foundation/binary/binary_io.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using test::Hex;
using testing::ElementsAre;
using testing::Pair;
using testing::StrEq;
using testing::ThrowsMessage;

/// A record of one field.
template <class T>
struct One {
    T Value{};
    void Fields(BinaryIO& io) { io(Value); }
    bool operator==(const One&) const = default;
};

template <class T>
T Read(std::string_view words) {
    return DeserializeBinaryHelper<One<T>>(Hex(words)).Value;
}

template <class T>
void ExpectField(const T& value, std::string_view words) {
    ExpectWire(One<T>{value}, words);
    EXPECT_TRUE(Read<T>(words) == value) << words;
}

// The underlying type sets the width on the wire: Two is 02 here and 02000000 in Wide.
enum class Narrow : std::uint8_t { Two = 2 };
enum class Wide { Two = 2 };

struct Shape {
    int Colour = 0;

    virtual ~Shape() = default;
    virtual std::uint8_t GetToken() const = 0;
    // Colour is an int in memory but takes one byte on the wire, so 3 is written as 03.
    virtual void Fields(BinaryIO& io) { io.As<std::uint8_t>(Colour); }
    static std::unique_ptr<Shape> CreateFromToken(std::uint8_t token);
};

struct Circle : Shape {
    int Radius = 0;

    std::uint8_t GetToken() const override { return 1; }
    void Fields(BinaryIO& io) override {
        // Below version 100 Radius is left out, which is why the same frame loses its #9 when
        // written for version 99. The derived field comes before the base ones, and swapping these
        // calls would change the form.
        io.Since(100, Radius);
        Shape::Fields(io);
    }
};

struct Frame : Shape {
    std::shared_ptr<const Shape> Inner;

    std::uint8_t GetToken() const override { return 2; }
    void Fields(BinaryIO& io) override { io(Inner); }
};

std::unique_ptr<Shape> Shape::CreateFromToken(std::uint8_t token) {
    // A null result marks an unknown token; the reader turns it into a FormatError, as the case
    // with token 3 shows.
    switch (token) {
        case 1: return std::make_unique<Circle>();
        case 2: return std::make_unique<Frame>();
        default: return nullptr;
    }
}

template <std::uint8_t Token>
struct Tagged : One<bool> {
    static constexpr std::uint8_t kToken = Token;
};

TEST(BinaryIO, Primitives) {
    ExpectField(true, "01");
    ExpectField(-2, "FEFFFFFF");
    ExpectField<std::uint16_t>(208, "D000");
    ExpectField(1.0F, "0000803F");
    ExpectField(1.0, "000000000000F03F");
    // A 64-bit number travels as text: a presence byte, the length 0B, then the eleven characters
    // of -5000000000.
    ExpectField<std::int64_t>(-5'000'000'000, "01 '-5000000000'");
    ExpectField(Narrow::Two, "02");
    ExpectField(Wide::Two, "02000000");
    ExpectField(PlayerIDType(258), "02010000");
    ExpectField(KelvSessionIDTypeNew("a"), "01 01 61");
    // The first three groups of a Guid are little-endian numbers, while the last eight bytes keep
    // their written order.
    ExpectField(CardInstanceIDType(Guid::Parse("00112233-4455-6677-8899-aabbccddeeff")),
                "33221100 5544 7766 8899AABBCCDDEEFF");
    EXPECT_TRUE(Read<bool>("02"));
    EXPECT_ANY_THROW(Read<std::int64_t>("01 '12x'"));
    EXPECT_EQ(Read<std::int64_t>("01 '\u200E12'"), 12);
}

TEST(BinaryIO, Texts) {
    ExpectField<std::string>("é", "01 02 C3A9");
    // Lengths are written in groups of seven bits, lowest first: 200 is 72 + 128, so C8 (72 with
    // the continue bit) and then 01.
    ExpectField(std::string(200, 'f'), "01 C801 " + std::string(400, '6'));
    // Reading replaces each malformed byte here with U+FFFD, while writing an encoded surrogate is
    // refused.
    EXPECT_EQ(Read<std::string>("01 04 61 FF 62 C3"), "a\uFFFDb\uFFFD");
    EXPECT_THROW(SerializeBinaryHelper(One<std::string>{"\xED\xA0\x80"}), FormatError);
    EXPECT_THROW(Read<std::string>("01 8080808080 00"), FormatError);
    // These five bytes decode to a length of -1, whereas the last group 07 used further down gives
    // 2147483647, a valid length with too little data behind it.
    EXPECT_THROW(Read<std::string>("01 FFFFFFFF0F"), FormatError);
}

TEST(BinaryIO, AbsentDiffersFromEmptyOnlyInAnOptional) {
    ExpectField<std::optional<std::string>>(std::nullopt, "00");
    ExpectField<std::optional<std::string>>("", "01 00");
    ExpectField<std::optional<Bytes>>(Bytes(), "01 00000000");
    ExpectField<std::optional<int>>(5, "01 05000000");
    // The first 01 belongs to the optional and the second to the number's own text, whereas an
    // optional string has a single presence byte.
    ExpectField<std::optional<std::int64_t>>(5, "01 01 '5'");
    ExpectField<std::optional<One<bool>>>(One{true}, "01 01");
    ExpectField<std::optional<std::optional<bool>>>(std::optional(false), "01 01 00");
    // A count of -1 means absent, so an optional reads it as nullopt; -2 has no such meaning and
    // is refused.
    EXPECT_EQ(Read<std::optional<std::vector<int>>>("01 FFFFFFFF"), std::nullopt);
    EXPECT_EQ(Read<std::optional<Bytes>>("01 FFFFFFFF"), std::nullopt);
    EXPECT_EQ(Read<std::string>("00"), "");
    EXPECT_THAT(Read<std::vector<int>>("00"), ElementsAre());
}

TEST(BinaryIO, CollectionsKeepTheirOrder) {
    using Counts = Dictionary<Narrow, std::vector<std::string>>;
    ExpectField(std::vector{5, 6}, "01 02000000 05000000 06000000");
    ExpectField(std::vector{true, false}, "01 #2 01 00");
    ExpectField(Bytes{7, 8}, "01 02000000 07 08");
    ExpectField(HashSet<int>{3, 1, 2}, "01 #3 #3 #1 #2");
    ExpectField(Counts{{Narrow(9), {"a"}}, {Narrow::Two, {}}}, "01 #2  09 01 #1 01 'a'  02 01 #0");
    EXPECT_THAT(Read<HashSet<int>>("01 #2 #4 #4"), ElementsAre(4));
    // The data ends right after the second key 9, so this message also shows that a repeated key
    // is noticed before its value is read. A set merges repeats instead.
    EXPECT_THAT([] { Read<Counts>("01 #2 09 00 09"); }, ThrowsMessage<FormatError>(StrEq("Dupe keys deserialized")));
}

TEST(BinaryIO, AbsentRecordsStayInACollectionOnlyAsOptionals) {
    ExpectField(std::vector<std::optional<One<int>>>{std::nullopt, One{7}}, "01 #2 00 01 #7");
    // An absent record is dropped from a list of plain records, and in a dictionary its key goes
    // with it; an absent string stays as an empty one.
    EXPECT_THAT(Read<std::vector<One<int>>>("01 #2 00 01 #7"), ElementsAre(One{7}));
    EXPECT_THAT((Read<Dictionary<int, One<int>>>("01 #2 #1 00 #2 01 #7")), ElementsAre(Pair(2, One{7})));
    EXPECT_THAT(Read<std::vector<std::string>>("01 #2 00 01 'a'"), ElementsAre("", "a"));
}

TEST(BinaryIO, FamiliesTravelBehindTheirToken) {
    auto circle = std::make_shared<Circle>();
    circle->Radius = 9;
    circle->Colour = 3;
    Frame frame;
    frame.Inner = circle;
    // Read as: token 2 for the frame, 01 for a present Inner, token 1 for the circle, Radius 9,
    // Colour 3.
    ExpectWire(frame, "02 01 01 #9 03");
    ExpectWire(frame, "02 01 01 03", 99);
    ExpectField<std::variant<Tagged<4>, Tagged<7>>>(Tagged<7>{{true}}, "01 07 01");

    const auto unexpected = ThrowsMessage<FormatError>(StrEq("Unexpected token 2"));
    EXPECT_THAT([] { Read<Circle>("01 02 00"); }, unexpected);
    EXPECT_THAT([] { Read<std::unique_ptr<Circle>>("01 02 00"); }, unexpected);
    EXPECT_THAT([] { Read<std::variant<Tagged<4>>>("01 02 00"); }, unexpected);
    EXPECT_THROW(Read<std::unique_ptr<Shape>>("01 03"), FormatError);
}

TEST(BinaryIO, HostileSizesFailBeforeAnythingIsAllocated) {
    EXPECT_THROW(Read<std::vector<std::string>>("01 FFFFFF7F 00"), EndOfDataException);
    EXPECT_THROW(Read<Bytes>("01 FFFFFF7F 00"), EndOfDataException);
    EXPECT_THROW(Read<std::string>("01 FFFFFFFF07 00"), EndOfDataException);
    // A negative count is not in the form, and is refused as such rather than as an internal fault.
    EXPECT_THROW(Read<std::vector<int>>("01 #-2"), FormatError);

    std::string nested;
    for (int depth = 0; depth < 100'000; ++depth) {
        // Each pair is a presence byte and the token of one more Frame, so the reader must give up
        // with a FormatError before the recursion exhausts the stack.
        nested += "0102";
    }
    EXPECT_THROW(Read<Frame>(nested), FormatError);
}

}  // namespace
}  // namespace quorvel
