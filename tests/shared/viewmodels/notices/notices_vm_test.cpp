#include <gmock/gmock.h>

#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/viewmodels/notices/announcement_vm.hpp"
#include "shared/viewmodels/notices/level_up_dialog_vm.hpp"
#include "shared/viewmodels/notices/rules_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;

struct Announcements : testing::Test, FakeClient {
    std::vector<std::pair<std::string, int>> Shown;

    Announcements() {
        AnnouncementVM::Reset();
        AnnouncementVM::Init([this](const std::string& text, int id) { Shown.emplace_back(text, id); });
    }
};

TEST_F(Announcements, ShowUntilViewedAndNeverAnOlderOne) {
    SignInAs(5);
    LocalStorageVM::PlayerSpecificBucket()->SetValue("AnnouncementID", std::int32_t{3});
    AnnouncementVM::Check("3|Old news");
    AnnouncementVM::Check("4|New <b>maps</b>");
    AnnouncementVM::Check("4|New <b>maps</b>");
    EXPECT_THAT(Shown, ElementsAre(std::pair{"New <b>maps</b>", 4}, std::pair{"New <b>maps</b>", 4}));

    AnnouncementVM::RegisterViewedAnnouncement(4);
    AnnouncementVM::Reset();
    AnnouncementVM::Check("4|New <b>maps</b>");
    EXPECT_EQ(Shown.size(), 2u);
    EXPECT_EQ(LocalStorageVM::PlayerSpecificBucket()->Get<std::int32_t>("AnnouncementID"), 4);
    EXPECT_NO_THROW(AnnouncementVM::Check("x|Broken")) << "One that cannot be read is skipped";
    EXPECT_EQ(Shown.size(), 2u);
}

TEST_F(Announcements, KeepToThePlayersTheyNameByTheirWords) {
    const std::string platform(ZkUtility::ClientPlatformString());
    const std::pair<std::string, bool> signedOut[] = {
        {"Everyone", true},
        {"USA=true", false},
        {"HasFlag=ShowAllErrors for admins", false},
        {"Ends with HasFlag=ShowAllErrors", true},
        {platform + "=false", false},
    };
    for (const auto& [text, shown] : signedOut) {
        EXPECT_EQ(AnnouncementVM::AnnouncementFlags(text), shown) << text;
    }
    Player& player = SignInAs(5);
    player.Country = "US";
    player.Flags.Set(PlayerFlags::ShowAllErrors, true);
    EXPECT_TRUE(AnnouncementVM::AnnouncementFlags("USA=true HasFlag=ShowAllErrors x"));
    EXPECT_FALSE(AnnouncementVM::AnnouncementFlags("HasFlag=MapAdmin x"));
    EXPECT_THROW(AnnouncementVM::AnnouncementFlags("HasFlag=NoSuchFlag x"), std::exception);
}

TEST_F(Announcements, RulesAskOnlyThoseWhoHaveNotAgreed) {
    std::vector<std::string> leads;
    std::function<void()> agreed;
    RulesVM::Init([&](StackRef, const std::string& lead, std::function<void()> cont) {
        leads.push_back(lead);
        agreed = std::move(cont);
    });
    int continued = 0;
    RulesVM::Check({}, [&] { ++continued; });
    EXPECT_EQ(continued, 1);

    Player& player = SignInAs(5);
    for (const int agreedTo : {1, 2, 3}) {
        player.AgreedToRules = agreedTo;
        RulesVM::Check({}, [&] { ++continued; });
    }
    EXPECT_EQ(continued, 1);
    EXPECT_THAT(leads[0], testing::HasSubstr("more than one Quorvel account"));
    EXPECT_THAT(leads[1], testing::HasSubstr("multiple coin accounts"));
    EXPECT_EQ(leads[2], "");
    RulesVM::RecordRulesAcceptedLocally();
    agreed();
    RulesVM::Check({}, [&] { ++continued; });
    EXPECT_EQ(continued, 3);
}

TEST(LevelUpTexts, NameTheHighestLevelAndWhatAllUnlocked) {
    const LevelUnlockable spy{.Name = "Spy"};
    const LevelUnlockable gift{.Name = "Gift"};
    const LevelUpDialogVM vm({{.NewLevel = 53, .Unlocked = {spy}}, {.NewLevel = 54, .Unlocked = {gift}}});
    EXPECT_EQ(vm.HeaderText(), "Welcome to level 54!");
    EXPECT_THAT(vm.IntroText(), testing::EndsWith("there will not be additional features to unlock."));
    EXPECT_EQ(vm.FeaturesUnlocked().size(), 2u);
    EXPECT_EQ(vm.FeaturesUnlockedText(), "Features unlocked");
    EXPECT_EQ(vm.NoFeaturesText(), "");

    const LevelUpDialogVM plain({{.MapsUnlocked = {{.Name = "Earth"}}, .NewLevel = 12}});
    EXPECT_THAT(plain.IntroText(), testing::EndsWith("features and maps that you can use."));
    EXPECT_EQ(plain.FeaturesUnlockedText(), "Features unlocked");
    EXPECT_EQ(plain.NoFeaturesText(), "You already had the feature that this level unlocked.");
    EXPECT_EQ(plain.MapsUnlockedText(), "Map unlocked");
    EXPECT_EQ(LevelUpDialogVM(std::vector<ToastDataLevelUp>{{.NewLevel = 60}}).FeaturesUnlockedText(), "");
    EXPECT_THROW(LevelUpDialogVM({{.NewLevel = 8}, {.NewLevel = 8}}), std::exception);
}

}  // namespace
}  // namespace quorvel::test
