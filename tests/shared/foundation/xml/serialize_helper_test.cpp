/*
 * Checks SerializeHelper, which lets one routine per type both write and read XML. The helper
 * knows its direction, so DoSerialize names each field once, and WriteXml and ReadXml run it
 * either way. Chest holds a field for each shape, and ReadInto tries a single attribute routine on
 * a field with a known starting value. The tests repeat for each region in test::kRegions, because
 * numbers and dates must have the same text in all of them.
 */
#include "shared/foundation/xml/serialize_helper.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/ids.hpp"
#include "tests/support/locale.hpp"

namespace quorvel {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Stored in one unsigned byte, so 200 fits and reading refuses 256.
enum class Size : std::uint8_t { Small = 1, Large = 200 };

struct Item {
    int Count = 0;

    void DoSerialize(SerializeHelper h) { h.Attribute("n", Count); }
    bool operator==(const Item&) const = default;
};

struct Chest {
    std::string Name;
    PlayerIDType Owner;
    Size Kind = Size::Small;
    double Weight = 0;
    std::optional<bool> Locked;
    std::vector<Item> Items;
    std::optional<HashSet<std::string>> Tags;
    Dictionary<TerritoryIDType, Item> Hidden;
    std::optional<Dictionary<Size, double>> Prices;
    std::optional<Item> Key;

    // The order of the calls sets the order of the output, and when several things are missing on
    // reading, the first call to fail decides the error.
    void DoSerialize(SerializeHelper h) {
        h.Attribute("Name", Name);
        h.Attribute("Owner", Owner);
        h.Attribute("Kind", Kind);
        h.Attribute("Weight", Weight);
        h.NullableAttribute("Locked", Locked);
        h.Collection("Items", Items);
        h.NullableCollectionS("Tags", Tags);
        h.DictionarySC("Hidden", Hidden);
        h.NullableDictionarySS("Prices", Prices);
        h.NullableChildObject("Key", Key);
    }
    bool operator==(const Chest&) const = default;
};

/// The field after `routine` has read it from an element with the given attributes.
template <class T>
T ReadInto(T field, const std::string& attributes, auto routine) {
    // The attributes are pasted in as they are, so callers must pass well-formed XML. The document
    // is a local that outlives the routine, which reads from its root.
    const XmlDocument document = XmlDocument::Parse("<e " + attributes + "/>");
    routine(SerializeHelper::Reading(document.Root()), field);
    return field;
}

using SerializeHelperTest = test::InEveryRegion;
INSTANTIATE_TEST_SUITE_P(, SerializeHelperTest, test::kRegions, test::RegionName);

TEST_P(SerializeHelperTest, WritesAndReadsEveryShape) {
    const Chest chest{.Name = "a\t<b>\n\"c\"",
                      .Owner = PlayerIDType(-2),
                      .Kind = Size::Large,
                      .Weight = 1234.5,
                      .Locked = false,
                      .Items = {{3}, {4}},
                      .Tags = HashSet<std::string>{"z & y", "a"},
                      .Hidden = {{TerritoryIDType(9), {1}}, {TerritoryIDType(2), {0}}},
                      .Prices = Dictionary<Size, double>{{Size::Small, 0.00001}},
                      .Key = Item{7}};
    // Tab and line break are written as character references, because an XML parser turns raw ones
    // in an attribute into spaces. Items, tags and dictionary entries keep the order in which they
    // were put in: 9 comes before 2.
    const std::string xml =
        R"(<h Name="a&#09;&lt;b>&#10;&quot;c&quot;" Owner="-2" Kind="200" Weight="1234.5" Locked="0">)"
        R"(<Items><r n="3"/><r n="4"/></Items><Tags><r>z &amp; y</r><r>a</r></Tags>)"
        R"(<Hidden><di __k="9" n="1"/><di __k="2" n="0"/></Hidden>)"
        R"(<Prices><di __k="1" __v="1E-05"/></Prices><Key n="7"/></h>)";

    EXPECT_EQ(WriteXml("h", chest), xml);
    EXPECT_EQ(ReadXml<Chest>(xml), chest);
}

TEST_P(SerializeHelperTest, AbsentValuesWriteNothingAndReadingResetsAllButAChildObject) {
    // Empty collections still write their element, while optionals without a value write nothing,
    // so that null and empty stay apart.
    const std::string xml = R"(<h Name="" Owner="0" Kind="1" Weight="0"><Items/><Hidden/></h>)";
    EXPECT_EQ(WriteXml("h", Chest{}), xml);

    Chest chest{.Locked = true, .Items = {{1}}, .Tags = HashSet<std::string>{}, .Key = Item{5}};
    const XmlDocument document = XmlDocument::Parse(xml);
    chest.DoSerialize(SerializeHelper::Reading(document.Root()));
    // Reading over a used object clears the optionals and lists that the XML lacks, but an absent
    // child object leaves Key as it was, so code that reuses an object cannot count on Key being
    // reset.
    EXPECT_EQ(chest, Chest{.Key = Item{5}});
}

TEST_P(SerializeHelperTest, ReadsTheFirstElementOfANameAndEveryChildOfIt) {
    // Text and comments between the items are passed over, and a child counts whatever its name,
    // as x does here. The second Items element is ignored, so 3 does not appear.
    const auto chest = ReadXml<Chest>(R"(<h Name="" Owner="0" Kind="1" Weight="0"><Items>text<x n="1"/><!-- c -->)"
                                      R"(<r n="2"/></Items><Items><r n="3"/></Items><Hidden/></h>)");
    EXPECT_EQ(chest.Items, (std::vector<Item>{{1}, {2}}));
}

TEST_P(SerializeHelperTest, RefusesIncompleteOrMalformedRecords) {
    const std::string start = R"(<h Name="" Owner="0" Kind="1" Weight="0">)";
    // Each record fails at one point: a missing attribute or element, a number out of range, or a
    // key given twice, which is refused rather than letting the later entry win.
    const std::pair<std::string, const char*> cases[] = {
        {"<h/>", "No attribute Name"},
        {R"(<h Name="" Owner="0" Kind="256"/>)", R"(Expected an integer from 0 to 255, found "256")"},
        {start + "</h>", "No element Items"},
        {start + R"(<Items/><Hidden><di n="1"/></Hidden></h>)", "No attribute __k"},
        {start + R"(<Items/><Hidden><di __k="4" n="1"/><di __k="4" n="2"/></Hidden></h>)", "Duplicate key: 4"},
        {start + R"(<Items/><Hidden/><Prices><di __k="1"/></Prices></h>)", "No attribute __v"},
    };
    for (const auto& [xml, message] : cases) {
        EXPECT_THAT([xml = xml] { ReadXml<Chest>(xml); }, ThrowsMessage<FormatError>(StrEq(message)));
    }
}

TEST_P(SerializeHelperTest, AFailedRoutineLeavesNeitherHalfAnElementNorHalfAList) {
    // Throws after the item has been handled, so the failure comes when an element is already
    // partly written or a list partly read.
    const auto failOnTwo = [](SerializeHelper h, Item& item) {
        item.DoSerialize(h);
        if (item.Count == 2) {
            throw std::logic_error("two");
        }
    };
    std::vector<Item> items{{1}, {2}};
    const XmlDocument written("h");
    EXPECT_THROW(SerializeHelper::Writing(written.Root()).Collection("Items", items, failOnTwo), std::logic_error);
    // The whole Items element is gone, the first item that had succeeded included.
    EXPECT_EQ(written.ToString(), "<h/>");

    const XmlDocument read = XmlDocument::Parse(R"(<h><Items><r n="8"/><r n="2"/></Items></h>)");
    EXPECT_THROW(SerializeHelper::Reading(read.Root()).Collection("Items", items, failOnTwo), std::logic_error);
    // The list keeps its old items although 8 had been read before the failure, so new items may
    // not go into the field until all of them are read.
    EXPECT_EQ(items, (std::vector<Item>{{1}, {2}}));
}

TEST_P(SerializeHelperTest, ForgivingNumbersKeepTheFieldWhenTheTextIsBad) {
    const auto integer = [](SerializeHelper h, int& value) { h.IntegerAttribute("v", value); };
    EXPECT_EQ(ReadInto(7, R"(v=" 42 ")", integer), 42);
    // A fraction, letters, and a number too large for an int.
    for (const char* bad : {R"(v="4.2")", R"(v="abc")", R"(v="99999999999")"}) {
        EXPECT_EQ(ReadInto(7, bad, integer), 7) << bad;
    }
    // Forgiveness covers bad text alone: a missing attribute still throws.
    EXPECT_THROW(ReadInto(7, "", integer), FormatError);

    const auto real = [](SerializeHelper h, double& value) { h.DoubleAttribute("v", value); };
    // A single comma is taken as the decimal sign, but a comma together with a point is refused,
    // so "1,000.5" leaves the 7.
    EXPECT_EQ(ReadInto(7.0, R"(v="1,5")", real), 1.5);
    EXPECT_EQ(ReadInto(7.0, R"(v="2.5e3")", real), 2500);
    EXPECT_EQ(ReadInto(7.0, R"(v="1,000.5")", real), 7);

    const auto nullableInteger = [](SerializeHelper h, auto& value) { h.NullableIntegerAttribute("v", value); };
    EXPECT_EQ(ReadInto(std::optional(7), R"(v="x")", nullableInteger), 7);
    // For the nullable forms an absent attribute means null, while bad text keeps the old value.
    EXPECT_EQ(ReadInto(std::optional(7), "", nullableInteger), std::nullopt);

    const auto nullableReal = [](SerializeHelper h, auto& value) { h.NullableDoubleAttribute("v", value); };
    EXPECT_EQ(ReadInto(std::optional(7.0), R"(v="x")", nullableReal), 7);
    EXPECT_EQ(ReadInto(std::optional(7.0), R"(v="0.25")", nullableReal), 0.25);
    EXPECT_EQ(ReadInto(std::optional(7.0), "", nullableReal), std::nullopt);
}

TEST_P(SerializeHelperTest, ABooleanWithADefaultIsWrittenOnlyWhenItDiffers) {
    const auto flag = [](SerializeHelper h, bool& value) { h.BooleanWithDefault("v", value, true); };
    EXPECT_EQ(WriteXml("e", true, flag), "<e/>");
    EXPECT_EQ(WriteXml("e", false, flag), R"(<e v="0"/>)");
    // The field starts as false, so the true must come from the default.
    EXPECT_TRUE(ReadInto(false, "", flag));
    EXPECT_TRUE(ReadInto(false, R"(v="1")", flag));
    // The written form of true is 1, and the word "true" reads as false.
    EXPECT_FALSE(ReadInto(true, R"(v="true")", flag));
}

TEST_P(SerializeHelperTest, DatesAreMillisecondsInUtcAndComeBackInLocalTime) {
    const auto date = [](SerializeHelper h, DateTime& value) { h.DateTimeAttribute("v", value); };
    const DateTime moment = DateTime::Utc({2001, 9, 9, 1, 46, 40});
    // One thousand million seconds after 1970, written in milliseconds of UTC although the value
    // is local.
    EXPECT_EQ(WriteXml("e", moment.ToLocalTime(), date), R"(<e v="1000000000000"/>)");
    EXPECT_EQ(ReadInto(DateTime(), R"(v="1000000000000")", date), moment.ToLocalTime());
    // A tick count in the attribute is recognised by its size and gives the same moment.
    EXPECT_EQ(ReadInto(DateTime(), fmt::format(R"(v="{}")", moment.Ticks()), date), moment.ToLocalTime());
    EXPECT_EQ(ReadInto(moment, R"(v="soon")", date), moment);

    const auto nullableDate = [](SerializeHelper h, auto& value) { h.NullableDateTimeAttribute("v", value); };
    for (const DateTime extreme : {DateTime::MinValue, DateTime::MaxValue}) {
        // The extremes must come back exactly, without the shift to local time that other dates
        // get.
        EXPECT_EQ(ReadXml<DateTime>(WriteXml("e", extreme, date), date), extreme);
        EXPECT_EQ(ReadXml<std::optional<DateTime>>(WriteXml("e", extreme, date), nullableDate), extreme);
    }
}

}  // namespace
}  // namespace quorvel
