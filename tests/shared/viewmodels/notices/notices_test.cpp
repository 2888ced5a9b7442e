#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/viewmodels/notices/announcement_vm.hpp"
#include "shared/viewmodels/notices/level_up_dialog_vm.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Announcements : testing::Test, FakeClient {
    std::vector<std::pair<std::string, int>> Shown;

    Announcements() {
        AnnouncementVM::Init([this](const std::string& text, int id) { Shown.emplace_back(text, id); });
    }
};

TEST_F(Announcements, ShowsEachOneUntilItIsRegisteredAsSeen) {
    SignInAs(7);
    AnnouncementVM::Check("3|Maintenance tonight");
    AnnouncementVM::Check("3|Maintenance tonight");
    EXPECT_THAT(Shown, ElementsAre(std::pair("Maintenance tonight", 3), std::pair("Maintenance tonight", 3)));
    AnnouncementVM::RegisterViewedAnnouncement(3);
    AnnouncementVM::Reset();
    AnnouncementVM::Check("3|Maintenance tonight");
    EXPECT_EQ(Shown.size(), 2u) << "The stored one is read back";
    EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<std::int32_t>("AnnouncementID"), 3);
    AnnouncementVM::Check(std::nullopt);
    EXPECT_EQ(Shown.size(), 2u);
}

TEST_F(Announcements, FlagWordsLimitWhoSeesThem) {
    EXPECT_FALSE(AnnouncementVM::AnnouncementFlags("USA=true"));
    EXPECT_FALSE(AnnouncementVM::AnnouncementFlags("HasFlag=CanUseWastelands |hi"));
    EXPECT_TRUE(AnnouncementVM::AnnouncementFlags("1|hi HasFlag=CanUseWastelands")) << "No blank ends the name";
    Player& player = SignInAs(7);
    player.Country = "US";
    EXPECT_TRUE(AnnouncementVM::AnnouncementFlags("USA=true"));
    player.Flags.Enable(PlayerFlags::CanUseWastelands);
    EXPECT_TRUE(AnnouncementVM::AnnouncementFlags("HasFlag=CanUseWastelands |hi"));
}

TEST_F(Announcements, OneThatCannotBeReadIsSkippedAndLogged) {
    SignInAs(7);
    for (const char* bad : {"x|bad id", "no bar", "HasFlag=NoSuchFlag |5|unknown flag"}) {
        EXPECT_NO_THROW(AnnouncementVM::Check(std::string(bad))) << bad;
    }
    EXPECT_THAT(Shown, IsEmpty());
    EXPECT_THAT(Log, testing::HasSubstr("Skipping the announcement \"no bar\""));
    AnnouncementVM::Check("4|fine");
    EXPECT_EQ(Shown.size(), 1u);
}

struct Rules : testing::Test, FakeClient {
    std::vector<std::string> Leads;
    int Continued = 0;

    Rules() {
        RulesVM::Init([this](StackRef, const std::string& lead, Action) { Leads.push_back(lead); });
    }
};

TEST_F(Rules, AsksThoseWhoAgreedToAnOlderVersion) {
    RulesVM::Check(Stack, [this] { ++Continued; });
    EXPECT_EQ(Continued, 1) << "Signed out, nobody asks";
    Player& player = SignInAs(7);
    player.AgreedToRules = 3;
    RulesVM::Check(Stack, [this] { ++Continued; });
    EXPECT_THAT(Leads, ElementsAre(""));
    player.AgreedToRules = 1;
    RulesVM::Check(Stack, [this] { ++Continued; });
    EXPECT_THAT(Leads.back(), testing::HasSubstr("more than one Quorvel account"));
    RulesVM::RecordRulesAcceptedLocally();
    RulesVM::Check(Stack, [this] { ++Continued; });
    EXPECT_EQ(Continued, 2);
    EXPECT_EQ(Leads.size(), 2u);
}

TEST(LevelUp, CongratulatesOnTheHighestLevelReached) {
    const std::vector<ToastDataLevelUp> data = {
        {.MapsUnlocked = {UnlockedMapInfo{.Name = "Alps"}}, .NewLevel = 53},
        {.NewLevel = 54},
    };
    const LevelUpDialogVM vm(data);
    EXPECT_EQ(vm.HeaderText(), "Welcome to level 54!");
    EXPECT_THAT(vm.IntroText(), testing::EndsWith("there will not be additional features to unlock."));
    EXPECT_EQ(vm.FeaturesUnlockedText(), "");
    EXPECT_EQ(vm.NoFeaturesText(), "");
    EXPECT_EQ(vm.MapsUnlockedText(), "Map unlocked");

    const std::vector<ToastDataLevelUp> early = {{.NewLevel = 12}};
    EXPECT_EQ(LevelUpDialogVM(early).FeaturesUnlockedText(), "Features unlocked");
    EXPECT_THAT(LevelUpDialogVM(early).IntroText(), testing::EndsWith("new features and maps that you can use."));
    const std::vector<ToastDataLevelUp> twice = {{.NewLevel = 12}, {.NewLevel = 12}};
    EXPECT_THROW(LevelUpDialogVM{twice}, std::invalid_argument);
}

}  // namespace
}  // namespace quorvel::test
