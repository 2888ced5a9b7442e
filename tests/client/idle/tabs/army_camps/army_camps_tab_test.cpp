#include <utility>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/idle_panels/panel_session.hpp"

namespace quorvel::test {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

struct ArmyCampsTab : testing::Test, TestClient {
    ArmyCampsTab() {
        KelvPlayerVM::Reset();
        KelvPlayerVM::Create();
        Root.emplace(Stack(), PanelsLevel());
    }
    ~ArmyCampsTab() override { KelvPlayerVM::Reset(); }

    KelvSessionPlayer& Player() { return Root->SessionPlayer(); }
    template <class Asset>
    std::shared_ptr<Asset> Owned(const std::string& id) {
        return std::dynamic_pointer_cast<Asset>(Player().AssetsOwned.at(id));
    }
    KelvTabBodyArmyCamps& ShowTab() {
        auto& tab = CreateView<KelvTabBodyArmyCamps>(&GenericContainerOf(Stack()), *Root);
        tab.Owner().RectTransform().Stretch();
        Settle();
        return tab;
    }
    static std::string Plain(const Button& button) { return button.Owner().RequireInChildren<Label>().PlainText(); }
    static std::vector<std::string> Names(const Object& container) {
        std::vector<std::string> names;
        for (const Object* row : container.Children()) {
            names.push_back(row->GetInChildren<Label>() ? row->GetAllInChildren<Label>()[0]->PlainText() : "");
        }
        return names;
    }

    std::optional<PanelSession> Root;
};

TEST_F(ArmyCampsTab, ACampIsUpgradedByAClickUntilItsLastLevel) {
    Root->Own({2});
    Player().Money = 1000;
    KelvTabBodyArmyCamps& tab = ShowTab();
    std::vector<KelvTabBodyArmyCampRow*> rows = tab.Rows();
    ASSERT_EQ(rows.size(), 2u);
    KelvTabBodyArmyCampRow& campB = *rows[1];
    EXPECT_EQ(campB.NameLabel->PlainText(), "Camp B");
    EXPECT_EQ(campB.LevelLabel->Text(), "L1");
    EXPECT_EQ(Plain(*campB.UpgradeBtn), "Upgrade\n￦50");

    Click(campB.UpgradeBtn);
    EXPECT_EQ(campB.LevelLabel->Text(), "L2");
    EXPECT_EQ(Player().Money, 950);
    EXPECT_THAT(Root->Actions, ElementsAre("UpgradedArmyCamp"));
    EXPECT_EQ(Plain(*campB.UpgradeBtn), "(maxed)");
    EXPECT_FALSE(campB.UpgradeBtn->IsInteractable());
    EXPECT_FALSE(campB.UpgradeInfo->Owner().IsActiveSelf());
}

TEST_F(ArmyCampsTab, UpgradesPlayNoButtonTickWhileTheOtherButtonsDo) {
    Root->Own({2, 3});
    Player().Money = 1e6;
    Player().SupercampLevel = 1;
    KelvTabBodyArmyCamps& tab = ShowTab();
    int ticks = 0;
    Shell().ButtonTick.Add([&] { ++ticks; });
    auto* hospital = tab.HospitalsContainer->GetInChildren<KelvTabBodyHospitalRow>();
    ASSERT_NE(hospital, nullptr);
    for (const ButtonRef* upgrade :
         {&tab.Rows()[0]->UpgradeBtn, &hospital->UpgradeBtn, &tab.SuperCampRow->UpgradeBtn}) {
        Click(*upgrade);
    }
    EXPECT_THAT(Root->Actions, ElementsAre("UpgradedArmyCamp", "UpgradedHospital", "UpgradeSuperCamp"));
    EXPECT_EQ(ticks, 0) << "an upgrade plays its own sound, not the button's";
    Click(hospital->InfoBtn);
    EXPECT_EQ(ticks, 1);
}

TEST_F(ArmyCampsTab, AnUnaffordableUpgradeIsDisabledAndReadOnlySessionsUpgradeNothing) {
    Player().Money = 99;
    KelvTabBodyArmyCamps& tab = ShowTab();
    KelvTabBodyArmyCampRow& campA = *tab.Rows()[0];
    EXPECT_FALSE(campA.UpgradeBtn->IsInteractable());
    Player().Money = 100;
    tab.Refresh();
    EXPECT_TRUE(campA.UpgradeBtn->IsInteractable());
    Root->IsReadOnly = true;
    tab.Refresh();
    EXPECT_FALSE(campA.UpgradeBtn->IsInteractable());
}

TEST_F(ArmyCampsTab, TheUpgradeInfoAndModifiersShowWithTheStatisticsAdvancement) {
    KelvTabBodyArmyCamps& tab = ShowTab();
    KelvTabBodyArmyCampRow& campA = *tab.Rows()[0];
    EXPECT_FALSE(campA.UpgradeInfo->Owner().IsActiveSelf());
    EXPECT_FALSE(tab.ModifiersBtn->Owner().IsActiveSelf());
    KelvPlayer& player = Root->Player();
    player.AP[KelvAPType::Statistics].Value = 1;
    tab.Refresh();
    EXPECT_TRUE(campA.UpgradeInfo->Owner().IsActiveSelf());
    EXPECT_FALSE(tab.ModifiersBtn->Owner().IsActiveSelf());
    player.AP[KelvAPType::Statistics].Value = 2;
    tab.Refresh();
    EXPECT_TRUE(tab.ModifiersBtn->Owner().IsActiveSelf());

    Click(campA.UpgradeInfo);
    EXPECT_EQ(Shown<KelvMineOrCampUpgradeDialog>().NameLabel->Text(), "Camp A");
    Press(KeyCode::Escape);
    Click(tab.ModifiersBtn);
    EXPECT_THAT(Root->Asked, ElementsAre("OpenModifierBreakdown"));
}

// The rows jumped up by a line when the count of upgrades available went: at either size.
TEST_F(ArmyCampsTab, TheRowsStayInPlaceAsTheCountOfUpgradesComesAndGoes) {
    KelvTabBodyArmyCamps& tab = ShowTab();
    const auto firstRowTop = [&] {
        Settle();
        return tab.Rows()[0]->Owner().RectTransform().ScreenRect().Y;
    };
    for (const auto& [screen, statistics] : {std::pair{test::kDesktopScreen, 0}, std::pair{test::kDesktopScreen, 2},
                                             std::pair{test::kPhoneScreen, 0}, std::pair{test::kPhoneScreen, 2}}) {
        SCOPED_TRACE(fmt::format("{} wide, statistics {}", screen.Size.x, statistics));
        Ui.Resize(screen);
        Root->Player().AP[KelvAPType::Statistics].Value = statistics;
        tab.Refresh();
        tab.SetNumUpgradesAvailable(2);
        const float withCount = firstRowTop();
        EXPECT_EQ(tab.NumAvailableLine->Text(), "2 upgrades available");
        tab.SetNumUpgradesAvailable(0);
        EXPECT_EQ(firstRowTop(), withCount);
    }
}

TEST_F(ArmyCampsTab, SectionsAppearWithTheirFirstRowAndNewRowsTakeTheirPlaceInOrder) {
    KelvTabBodyArmyCamps& tab = ShowTab();
    EXPECT_FALSE(tab.MercenaryCampsContainerContainer->IsActiveSelf());
    EXPECT_FALSE(tab.HospitalsContainerContainer->IsActiveSelf());

    Root->Own({2, 3, 4});
    tab.NewHospitalAdded(Owned<KelvAssetHospital>("Hospital"), false);
    tab.NewMercenaryCampAdded(Owned<KelvAssetMercenaryCamp>("Mercs"), false);
    tab.NewMercenaryCampAdded(Owned<KelvAssetMercenaryCamp>("Mercs"), false);  // Already shown: ignored.
    Root->Own({5});
    tab.NewMercenaryCampAdded(Owned<KelvAssetMercenaryCamp>("Cheap mercs"), false);
    Settle();
    EXPECT_TRUE(tab.MercenaryCampsContainerContainer->IsActiveSelf());
    EXPECT_TRUE(tab.HospitalsContainerContainer->IsActiveSelf());
    // The cheaper camp goes first.
    EXPECT_THAT(Names(*tab.MercenaryCampsContainer), ElementsAre("Cheap mercs", "Mercs"));

    tab.MercenaryCampRemoved(*Owned<KelvAssetMercenaryCamp>("Mercs"));
    Settle();
    EXPECT_THAT(Names(*tab.MercenaryCampsContainer), ElementsAre("Cheap mercs"));
}

TEST_F(ArmyCampsTab, AHospitalShowsItsUpgradeRunningInPlaceOfTheButton) {
    Root->Own({2, 3});
    Player().Money = 1000;
    KelvTabBodyArmyCamps& tab = ShowTab();
    auto* row = tab.HospitalsContainer->GetInChildren<KelvTabBodyHospitalRow>();
    ASSERT_NE(row, nullptr);
    EXPECT_THAT(row->EffectLabel->PlainText(), HasSubstr("Saves ₳"));
    Click(row->UpgradeBtn);
    EXPECT_THAT(Root->Actions, ElementsAre("UpgradedHospital"));
    Owned<KelvAssetHospital>("Hospital")->TicksLeftInUpgrade = KelvAssetHospital::TicksToUpgrade * 0.625;
    tab.Refresh();
    EXPECT_FALSE(row->UpgradeBtn->Owner().IsActiveSelf());
    EXPECT_EQ(row->ProgressLabel->Text(), "37.50%");
}

TEST_F(ArmyCampsTab, AMercenaryCampRowOpensItsDialog) {
    Root->Own({2, 3, 4});
    KelvTabBodyArmyCamps& tab = ShowTab();
    auto* row = tab.MercenaryCampsContainer->GetInChildren<KelvTabBodyMercenaryCampRow>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Label->PlainText(), "₳3K available for ￦2 each");
    Click(row->OpenDialogBtn);
    EXPECT_NE(Showing<KelvMercenaryCampDialog>(), nullptr);
}

TEST_F(ArmyCampsTab, TheLinesOfUpgradesAndBonusesReadAsThePlayerExpects) {
    EXPECT_EQ(KelvTabBodyArmyCamps::UpgradesAvailableText(0), "");
    EXPECT_EQ(KelvTabBodyArmyCamps::UpgradesAvailableText(1), "1 upgrade available");
    EXPECT_EQ(KelvTabBodyArmyCamps::UpgradesAvailableText(3), "3 upgrades available");
    KelvTabBodyArmyCamps& tab = ShowTab();
    EXPECT_FALSE(tab.BonusText());
    Player().OreBonusUntil = Root->Session().Age + 3900;
    Player().ArmyCampProductionUntil = Root->Session().Age + 65;
    EXPECT_EQ(tab.BonusText(), "20% Army Camp Production Bonus Active (1 minute 5 seconds)");
    Player().ArmyCampProductionUntil.reset();
    tab.Refresh();
    EXPECT_THAT(tab.ArmyBonusLabel->Text(), HasSubstr("20% Ore Production Bonus Active (1 hour 5 minutes"));
    EXPECT_TRUE(tab.ArmyBonusNotice->IsActiveSelf());
}

TEST_F(ArmyCampsTab, AHighlightedRowFlashesYellowAndBack) {
    KelvTabBodyArmyCamps& tab = ShowTab();
    KelvTabBodyArmyCampRow& campA = *tab.Rows()[0];
    const auto background = [&] { return campA.HighlightImage->RequireInChildren<Panel>().GetColor(); };
    tab.HighlightArmyCamp(*Owned<KelvAssetArmyCamp>("Camp A"));
    Advance(500);
    EXPECT_NEAR(background().A, 0.4f, 0.05f);
    EXPECT_NEAR(background().B, 0, 0.05f);
    Advance(700);
    EXPECT_EQ(background().A, 0);
    // A camp without a row is let be.
    Root->Own({2});
    EXPECT_NO_THROW(tab.HighlightArmyCamp(*Owned<KelvAssetArmyCamp>("Camp B")));
}

TEST_F(ArmyCampsTab, TheSupercampShowsFromItsFirstLevel) {
    KelvTabBodyArmyCamps& tab = ShowTab();
    EXPECT_FALSE(tab.SuperCampRow->Owner().IsActiveSelf());
    Player().SupercampLevel = 1;
    tab.Refresh();
    EXPECT_TRUE(tab.SuperCampRow->Owner().IsActiveSelf());
    EXPECT_EQ(tab.SuperCampRow->LevelLabel->Text(), "L1");
    Root->SuperCampShows = false;
    tab.Refresh();
    EXPECT_FALSE(tab.SuperCampRow->Owner().IsActiveSelf());
}

}  // namespace
}  // namespace quorvel::test
