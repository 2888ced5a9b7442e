/*
 * Checks that one Fields method per record is enough to drive the binary form, the XML form,
 * equality and the list of names. Each form hands its own io object to Fields, which passes it
 * name, member and options, and each form heeds the options that concern it. Filled supplies the
 * sample that the binary, XML and equality tests share, and Ordered checks a record that sets its
 * own XML order.
 */
#include "shared/foundation/records/fields.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/xml/xml_fields.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using test::Hex;
using testing::ElementsAre;
using testing::StrEq;

struct Inner {
    int Count = 0;
    std::string Label;

    void Fields(auto& io) {
        io("Count", Count);
        // Bare drops the 01 byte that would precede the text on the wire: the label 'in' follows
        // its count directly.
        io("Label", Label, Bare);
    }
};

/// One field of each shape that the forms tell apart, with the options that change them.
struct Sample {
    PlayerIDType Player;
    std::optional<std::string> Note;
    int Armies = 0;
    int Newer = 0;
    double Rate = 0;
    Inner Nested;
    std::vector<int> Numbers;
    Dictionary<int, Inner> ByKey;
    int Cached = 0;
    bool Flag = false;

    // The order of these calls is the order on the wire, so moving a line changes the binary form.
    void Fields(auto& io) {
        io("Player", Player, Xml("p"));
        io("Note", Note);
        // The int travels as two bytes, low byte first, so 5 is 05 00. Lenient lets unreadable XML
        // text pass without an exception.
        io("Armies", Armies, As<std::uint16_t>, Lenient);
        // Left out of the binary form below version 200; where the XML lacks the attribute, the
        // field becomes 7.
        io("Newer", Newer, Since(200), XmlOr(7));
        io("Rate", Rate, NoXml);
        io("Nested", Nested);
        io("Numbers", Numbers);
        io("ByKey", ByKey);
        // Kept in XML alone: equality skips it and the binary form does not carry it.
        io("Cached", Cached, Uncompared, NoBinary);
        io("Flag", Flag);
    }
};

// Sample's own members get values unlike the defaults it states, so that a field lost on the way
// shows up.
Sample Filled() {
    Sample sample{.Player = PlayerIDType(3), .Note = "hi", .Armies = 5, .Newer = 9, .Rate = 0.5};
    sample.Nested = {.Count = 2, .Label = "in"};
    sample.Numbers = {4, 1};
    sample.ByKey.emplace(8, Inner{.Count = 1, .Label = ""});
    sample.Cached = 11;
    sample.Flag = true;
    return sample;
}

std::string ToXml(const Sample& sample) {
    return WriteXml("s", sample, ListedXml());
}

TEST(FieldList, TheBinaryFormIgnoresNamesAndHonoursItsOwnOptions) {
    // Player, note, armies in two bytes, newer since 200, rate, the nested record with its label bare, the numbers,
    // the dictionary, and the flag; the cached count is not on the wire.
    ExpectWire(Filled(), "#3 01 'hi' 05 00 #9 ~0.5 01 #2 'in' 01 #2 #4 #1 01 #1 #8 01 #1 '' 01");
    // Version 199 is the last one before Since(200), so #9 drops out and the rest stays as it was.
    ExpectWire(Filled(), "#3 01 'hi' 05 00 ~0.5 01 #2 'in' 01 #2 #4 #1 01 #1 #8 01 #1 '' 01", 199);
}

TEST(FieldList, XmlReadsTheNamesAndItsOwnOptions) {
    const std::string xml = ToXml(Filled());
    // Simple values become attributes and come before the child elements, whatever their place in
    // Fields. Player appears under its XML name p, and Rate is missing.
    EXPECT_EQ(xml, R"(<s p="3" Note="hi" Armies="5" Newer="9" Cached="11" Flag="1"><Nested Count="2" Label="in"/>)"
                   R"(<Numbers><r>4</r><r>1</r></Numbers><ByKey><di __k="8" Count="1" Label=""/></ByKey></s>)");

    const Sample read = ReadXml<Sample>(xml, ListedXml());
    EXPECT_TRUE(FieldsEqual(read, [] {
        Sample expected = Filled();
        expected.Rate = 0;  // XML does not hold it.
        return expected;
    }()));
    // FieldsEqual passes over Cached, so it needs a check of its own.
    EXPECT_EQ(read.Cached, 11);

    // Newer and Note are absent and Armies holds no number, yet the record can still be read: 7
    // comes from XmlOr, 0 from Lenient and nullopt from the optional.
    const Sample older = ReadXml<Sample>(R"(<s p="3" Armies="x" Cached="0" Flag="0"><Nested Count="1" Label=""/>)"
                                         R"(<Numbers/><ByKey/></s>)",
                                         ListedXml());
    EXPECT_EQ(older.Newer, 7);
    EXPECT_EQ(older.Armies, 0);
    EXPECT_EQ(older.Note, std::nullopt);
    // Here p, Cached and the child elements are missing, and nothing in Fields gives them a
    // fallback.
    EXPECT_THROW(ReadXml<Sample>(R"(<s Armies="1" Flag="0"/>)", ListedXml()), FormatError);
}

TEST(FieldList, EqualityComparesEveryFieldButThoseMarkedUncompared) {
    const Sample sample = Filled();
    Sample other = sample;
    other.Cached = 0;
    EXPECT_TRUE(FieldsEqual(sample, other));
    other.Nested.Label = "out";
    EXPECT_FALSE(FieldsEqual(sample, other));
    // Starts again from an equal copy, so that the dictionary is the sole difference.
    other = sample;
    other.ByKey.clear();
    EXPECT_FALSE(FieldsEqual(sample, other));
}

TEST(FieldList, NamesComeInTheListsOrder) {
    EXPECT_THAT(FieldNames<Inner>(), ElementsAre(StrEq("Count"), StrEq("Label")));
    std::string seen;
    Sample sample = Filled();
    // Positions count from zero, so 1 is Note. As the position is an ordinary argument, the
    // callback has to compile for the other field types too, and the if constexpr keeps value_or
    // away from them.
    UseFieldAt(sample, 1, [&](auto& field) {
        if constexpr (std::same_as<std::remove_cvref_t<decltype(field)>, std::optional<std::string>>) {
            seen = field.value_or("");
        }
    });
    EXPECT_EQ(seen, "hi");
}

struct Ordered {
    int A = 1;
    int B10 = 2;
    int B9 = 3;
    int C = 4;
    int Z = 5;
    std::vector<int> Later{6};
    std::vector<int> Earlier;

    void Fields(auto& io) {
        io("A", A);
        io("B10", B10);
        io("Later", Later);
        io("B9", B9);
        io("c", C);
        io("Z", Z);
        io("Earlier", Earlier);
    }
    static const XmlAttributeOrder& XmlOrder() {
        // Built once, on the first call, so the reference that is returned stays good. The entries
        // are XML names: "c" is the name Fields gives to the member C.
        static const XmlAttributeOrder order{.First = {"c"}, .Last = {"Z"}, .Children = {"Later"}};
        return order;
    }
};

// After c, the attributes left over run downwards. B10 precedes B9, where comparing character by
// character would put B9 first, as '9' is above '1'. Later, named in Children, follows Earlier
// although Fields lists it first.
TEST(FieldList, AnOrderOfItsOwnPutsTheFirstThenZToAThenTheLast) {
    EXPECT_EQ(WriteXml("o", Ordered(), ListedXml()),
              R"(<o c="4" B10="2" B9="3" A="1" Z="5"><Earlier/><Later><r>6</r></Later></o>)");
}

}  // namespace
}  // namespace quorvel
