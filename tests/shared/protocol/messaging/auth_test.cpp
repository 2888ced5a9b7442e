#include "shared/protocol/messaging/auth.hpp"

#include <gtest/gtest.h>

#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/foundation/xml/xml_fields.hpp"

namespace quorvel {
namespace {

TEST(RepeatAuth, TheDeviceKeepsItUnderShortNames) {
    EXPECT_EQ(WriteXml("fb", FacebookRepeatAuth{"77", "tok", "biz"}, ListedXml()), R"(<fb ID="77" t="tok" tb="biz"/>)");
    EXPECT_EQ(WriteXml("fb", FacebookRepeatAuth{"77", "tok"}, ListedXml()), R"(<fb ID="77" t="tok"/>)");
    EXPECT_EQ(WriteXml("ap", AppleRepeatAuth{"88", "tok"}, ListedXml()), R"(<ap ID="88" t="tok"/>)");

    EXPECT_TRUE(ReadXml<FacebookRepeatAuth>(R"(<fb t="tok" ID="77"/>)", ListedXml()) ==
                (FacebookRepeatAuth{"77", "tok"}));
    EXPECT_TRUE(ReadXml<AppleRepeatAuth>(R"(<ap ID="88" t="tok"/>)", ListedXml()) == (AppleRepeatAuth{"88", "tok"}));
    EXPECT_ANY_THROW(ReadXml<AppleRepeatAuth>(R"(<ap ID="88"/>)", ListedXml()));
}

}  // namespace
}  // namespace quorvel
