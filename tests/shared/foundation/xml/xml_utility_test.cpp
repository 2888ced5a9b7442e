#include "shared/foundation/xml/xml_utility.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel {
namespace {

using namespace std::string_literals;
using testing::AllOf;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(XmlUtility, SafeTextLosesOnlyWhatXmlCannotHold) {
    EXPECT_EQ(XmlUtility::ToXmlSafeString("a\tb\r\né\uFFFD\U0001F600\U0010FFFD"),
              "a\tb\r\né\uFFFD\U0001F600\U0010FFFD");
    EXPECT_EQ(XmlUtility::ToXmlSafeString("a\0\b\v-\uFFFE-\xED\xA0\x80-\xF0\x9F\x98-\xFF"s), "a----");
    EXPECT_TRUE(XmlUtility::IsLegalXmlChar(0x1F600));
}

TEST(XmlUtility, ParseRefusesWhatIsNotOneWellFormedElementAndQuotesIt) {
    for (const std::string xml : {"", "text", "<a>", "<a></b>", "<a/><b/>", "<a/>text", "<a b=1/>"}) {
        EXPECT_THAT(
            [&] { XmlUtility::Parse(xml); },
            ThrowsMessage<FormatError>(AllOf(StartsWith("Could not parse xml\n"), EndsWith("\n\nXML:\n" + xml))));
    }
}

TEST(XmlUtility, TheDocumentsOwnParserNeverQuotesTheText) {
    EXPECT_THAT([] { XmlDocument::Parse(R"(<a password="hunter2")"); },
                ThrowsMessage<FormatError>(Not(HasSubstr("hunter2"))));
}

TEST(XmlUtility, EntitiesOfADocumentTypeAreNotExpanded) {
    const XmlDocument document = XmlUtility::Parse(
        R"(<?xml version="1.0"?><!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd"><!ENTITY y "boo">]><a>&x;&y;</a>)");
    EXPECT_EQ(document.Root().Text(), "&x;&y;");
}

TEST(XmlUtility, TextGathersDescendantsAndDropsBareWhiteSpace) {
    const XmlDocument document = XmlUtility::Parse("\uFEFF<a>one<b>two</b><![CDATA[<3]]><c> \n </c></a>\n");
    EXPECT_EQ(document.Root().Text(), "onetwo<3");

    document.Root().SetText("new\x01");
    document.Root().SetAttribute("k", "1");
    document.Root().SetAttribute("k", "2");
    EXPECT_EQ(document.ToString(), R"(<a k="2">new</a>)");
}

TEST(XmlUtility, FriendlyAttributesExplainWhatIsWrong) {
    const XmlDocument document = XmlUtility::Parse(R"(<Mod on=" True" n=" -4" bad="12a"/>)");
    const XmlElement mod = document.Root();
    EXPECT_TRUE(XmlUtility::UserFriendlyAttributeBool(mod, "on"));
    EXPECT_EQ(XmlUtility::UserFriendlyAttributeInt(mod, "n"), -4);
    EXPECT_THAT([&] { XmlUtility::UserFriendlyAttributeInt(mod, "bad"); },
                ThrowsMessage<UserConsumeableException>(
                    StrEq("Value 12a in attribute bad on Mod did not successfully parse into an integer")));
    EXPECT_THAT(
        [&] { XmlUtility::UserFriendlyAttribute(mod, "x", true); },
        ThrowsMessage<UserConsumeableException>(StrEq("Attribute x not found on element Mod " + mod.ToString())));
}

}  // namespace
}  // namespace quorvel
