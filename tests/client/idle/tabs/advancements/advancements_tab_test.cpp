#include <gmock/gmock.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/text/text_layout.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/idle_panels/artifact_session.hpp"

namespace quorvel::test {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;
using ID = KelvArtifactID;
using R = KelvArtifactRarity;

struct AdvancementsTab : testing::Test, ArtifactSession {
    KelvTabBodyAP& ShowTab() {
        auto& tab = CreateView<KelvTabBodyAP>(&GenericContainerOf(Stack()), *Root);
        tab.Owner().RectTransform().Stretch();
        Root->OnRefreshArtifacts = [&tab](bool dialogs) { tab.RefreshArtifacts(dialogs); };
        tab.Activated();
        Settle();
        return tab;
    }
    KelvTabBodyAPRow& RowOf(const KelvTabBodyAP& tab, KelvAPType type) {
        for (auto* row : tab.PhasesContainer->GetAllInChildren<KelvTabBodyAPRow>()) {
            if (row->Template().ID == type) {
                return *row;
            }
        }
        throw std::runtime_error("No row");
    }
    /// Records as much AP spent in phases 1 to 3 as opens every phase.
    void UnlockAllPhases() {
        for (int phase = 1; phase <= 3; ++phase) {
            const auto& first = *std::ranges::find(KelvAPTemplate::All(), phase, &KelvAPTemplate::Phase);
            Player().AP[first.ID].APSpentToUnlock = 1e6;
        }
    }
    static std::string Plain(const Button& button) { return button.Owner().RequireInChildren<Label>().PlainText(); }
    /// The row of a pick-one list headed by the name, if there is one.
    static Button* RowNamed(const PromptFromList& list, const std::string& name) {
        for (Button* button : list.Owner().GetAllInChildren<Button>()) {
            if (const Label* label = button->Owner().GetInChildren<Label>(); label && label->PlainText() == name) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST(AdvancementsTabLines, SayWhatThePlayerHasAndCanBuy) {
    EXPECT_EQ(KelvTabBodyAP::APLine(0), "Get AP (advancement points) when you win a level");
    EXPECT_EQ(KelvTabBodyAP::APLine(12.345), "Currently have 12.35 AP (advancement points)");
    EXPECT_EQ(KelvTabBodyAP::AvailableLine(0), "");
    EXPECT_EQ(KelvTabBodyAP::AvailableLine(1), "1 advancement available");
    EXPECT_EQ(KelvTabBodyAP::AvailableLine(2), "2 advancements available");
    const Dictionary<int, double> spent{{1, 750}};
    EXPECT_EQ(KelvTabBodyAPPhase::DetailsText(2, spent), "Unlock by spending 250 more AP in phase 1");
    EXPECT_EQ(KelvTabBodyAPPhase::DetailsText(3, spent), std::nullopt);
    EXPECT_EQ(KelvTabBodyAPPhase::DetailsText(1, spent), std::nullopt);
    const Dictionary<int, double> all{{1, 1000}, {2, 8000}, {3, 25000}, {4, 100000}};
    EXPECT_EQ(KelvTabBodyAPPhase::DetailsText(4, all), "Visit the Main Menu to Super Ascend");
}

TEST_F(AdvancementsTab, AnAdvancementIsUnlockedAndUpgradedByClicks) {
    Player().AvailableAP = 0;
    KelvTabBodyAP& tab = ShowTab();
    EXPECT_EQ(tab.APHaveLabel->Text(), "Get AP (advancement points) when you win a level");
    const KelvAPTemplate& first = *std::ranges::find_if(
        KelvAPTemplate::All(), [](const KelvAPTemplate& t) { return t.Phase == 1 && !t.MaximumValue; });
    KelvTabBodyAPRow& row = RowOf(tab, first.ID);
    EXPECT_FALSE(row.PurchaseBtn->IsInteractable());
    EXPECT_THAT(Plain(*row.PurchaseBtn), HasSubstr("Unlock\n"));

    Player().AvailableAP = first.APToUnlock + 1000;
    tab.Activated();
    Settle();
    EXPECT_TRUE(row.PurchaseBtn->IsInteractable());
    int ticks = 0;
    Shell().ButtonTick.Add([&] { ++ticks; });
    Click(row.PurchaseBtn);
    EXPECT_EQ(ticks, 0) << "a purchase plays its own sound, not the button's";
    EXPECT_TRUE(Player().IsUnlocked(first));
    EXPECT_EQ(Player().AvailableAP, 1000);
    EXPECT_THAT(Plain(*row.PurchaseBtn), HasSubstr("Upgrade\n"));
    EXPECT_TRUE(row.CurrentValueIfUnlockedLabel->Owner().IsActiveSelf());
    EXPECT_THAT(tab.APHaveLabel->Text(), HasSubstr("Currently have 1000 AP"));
}

TEST_F(AdvancementsTab, SpendingTheUnlockAmountInPhaseOneBuildsPhaseTwoInTheSameClick) {
    KelvTabBodyAP& tab = ShowTab();
    EXPECT_TRUE(tab.PhasesContainer->Find("Phase2")->GetAllInChildren<KelvTabBodyAPRow>().empty());
    // Phase 1 advancements bought until a thousand AP are spent there.
    Player().AvailableAP = 1e6;
    for (const KelvAPTemplate& t : KelvAPTemplate::All()) {
        if (t.Phase == 1 && Player().SpentByPhase()[1] + t.APToUnlock < 1000 &&
            Player().CanUnlock(t, Player().SpentByPhase())) {
            Player().Unlock(t, Player().SpentByPhase());
        }
    }
    tab.RefreshAdvancements(1);
    Settle();
    KelvTabBodyAPRow* buy = nullptr;
    for (auto* row : tab.PhasesContainer->Find("Phase1")->GetAllInChildren<KelvTabBodyAPRow>()) {
        if (row->PurchaseBtn->IsInteractable() && !buy) {
            buy = row;
        }
    }
    ASSERT_NE(buy, nullptr);
    while (Player().SpentByPhase()[1] < 1000) {
        Click(buy->PurchaseBtn);
    }
    EXPECT_FALSE(tab.PhasesContainer->Find("Phase2")->GetAllInChildren<KelvTabBodyAPRow>().empty());
}

TEST_F(AdvancementsTab, AutomationSwitchesAreForcedOnAndFixedOnBattleScreens) {
    UnlockAllPhases();
    Player().AP[KelvAPType::AutoConquer].Value = 1;
    Player().AutoConquer = false;
    Root->Battle = true;
    KelvTabBodyAP& tab = ShowTab();
    KelvTabBodyAPRow& row = RowOf(tab, KelvAPType::AutoConquer);
    EXPECT_TRUE(row.UsesAutoToggle());
    EXPECT_TRUE(row.AutoToggle->IsOn());
    EXPECT_FALSE(row.AutoToggle->IsInteractable());
    EXPECT_FALSE(Player().AutoConquer);
    EXPECT_FALSE(tab.AbortLevelBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(tab.PurchaseArtifactBtn->Owner().IsActiveSelf());
}

TEST_F(AdvancementsTab, TheResetButtonNeedsFourHundredAPEarnedAndTheFreeResetAsksFirst) {
    Player().TotalAPEarned = 399;
    EXPECT_FALSE(ShowTab().ResetSpentAPBtn->Owner().IsActiveInHierarchy());
    GenericContainerOf(Stack()).DestroyChildren();
    Settle();
    Player().TotalAPEarned = 400;
    Player().HasFreeAPReset = true;
    Player().AP[KelvAPType::AutoConquer].Value = 1;
    KelvTabBodyAP& tab = ShowTab();
    ASSERT_TRUE(tab.ResetSpentAPBtn->Owner().IsActiveInHierarchy());
    Click(tab.ResetSpentAPBtn);
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Do you want to use your free one now?"));
    Click("Yes");
    EXPECT_FALSE(Player().HasFreeAPReset);
    EXPECT_EQ(Player().AvailableAP, 400);
    EXPECT_TRUE(Player().AP.empty());
}

TEST_F(AdvancementsTab, SlotsShowTheEquippedArtifactsAndOnlyActiveOnesCanBeUsed) {
    const auto passive = Equipped(0, ID::MineProduction);
    const auto warp = Equipped(1, ID::Active_AdvanceTimeByMinutes);
    KelvTabBodyAP& tab = ShowTab();
    ASSERT_TRUE(tab.ArtifactsContainerContainer->IsActiveSelf());
    const auto& slots = tab.Slots();
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_FALSE(slots[0]->ActivateBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(slots[1]->ActivateBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(slots[2]->ActivateBtn->Owner().IsActiveSelf());

    const double ageBefore = Root->Session().Age;
    Click(slots[1]->ActivateBtn);
    EXPECT_THAT(Root->Actions, ElementsAre("TimeWarpArtifact"));
    EXPECT_GT(Root->Session().Age, ageBefore);
    EXPECT_TRUE(warp->IsCoolingDown());
    EXPECT_THAT(Plain(*slots[1]->ActivateBtn), HasSubstr("Refresh Now\n"));
}

TEST_F(AdvancementsTab, ACooldownOfTwoPointTwoHoursCostsSevenCoinsToEnd) {
    const auto warp = Equipped(0, ID::Active_AdvanceTimeByMinutes);
    warp->CooldownFinishedOpt = Player().GetNowUtcST().Add(TimeSpan::FromHours(2.2));
    KelvTabBodyAP& tab = ShowTab();
    EXPECT_EQ(KelvTabBodyAPArtifact::RefreshCost(*warp, *Root), 7);
    EXPECT_EQ(Plain(*tab.Slots()[0]->ActivateBtn), "Refresh Now\n7");
}

TEST_F(AdvancementsTab, ATripleStrikeWithTwoBordersIsRefusedAndTheDialogStays) {
    Equipped(0, ID::Active_TripleStrike);
    KelvTabBodyAP& tab = ShowTab();
    Click(tab.Slots()[0]->ActivateBtn);
    auto& dialog = Shown<SelectTerritoryDialog>();
    EXPECT_THAT(dialog.MainLabel->Text(), HasSubstr("three borders"));
    Root->TerritoryTaps(TerritoryIDType(2));
    Click(dialog.SubmitBtn);
    EXPECT_EQ(AlertText(), "You must have at least 3 borders to the territory to use this artifact");
    Press(KeyCode::Escape);
    Root->TerritoryTaps(TerritoryIDType(1));
    Click(dialog.SubmitBtn);
    EXPECT_EQ(AlertText(), "Please select a territory that you don't already own");
    Press(KeyCode::Escape);
    EXPECT_NE(Showing<SelectTerritoryDialog>(), nullptr);
    EXPECT_TRUE(Root->Actions.empty());
}

// In a battle an action may be refused until the next action cycle: the choice of territory stays open for it.
TEST_F(AdvancementsTab, ATerritoryChoiceThatABattleRefusesKeepsItsDialog) {
    Equipped(0, ID::Active_ReduceArmiesNeededToConquerTerritory);
    KelvTabBodyAP& tab = ShowTab();
    Click(tab.Slots()[0]->ActivateBtn);
    auto& dialog = Shown<SelectTerritoryDialog>();
    Root->TerritoryTaps(TerritoryIDType(2));
    Root->RefusesActions = true;
    Click(dialog.SubmitBtn);
    EXPECT_NE(Showing<SelectTerritoryDialog>(), nullptr);
    EXPECT_FALSE(tab.Slots()[0]->Busy()) << "nothing was used";
    Root->RefusesActions = false;
    Click(dialog.SubmitBtn);
    EXPECT_THAT(Root->Actions, ElementsAre("DamageTerrArtifact"));
    EXPECT_EQ(Showing<SelectTerritoryDialog>(), nullptr);
}

TEST_F(AdvancementsTab, ADiscountUpgradeListsOnlyTheCampsThePlayerCanPayFor) {
    Root->Own({2});
    Root->SessionPlayer().Money = 60;  // Camp B's 50 at a discount; not camp A's 100.
    const auto art = Equipped(0, ID::Active_UpgradeArmyCampForDiscount, R::Poor);
    KelvTabBodyAP& tab = ShowTab();
    Click(tab.Slots()[0]->ActivateBtn);
    auto& list = Shown<PromptFromList>();
    EXPECT_TRUE(Ui.HasTextContaining("Camp B"));
    EXPECT_FALSE(Ui.HasTextContaining("Camp A"));
    Button* campB = RowNamed(list, "Camp B");
    ASSERT_NE(campB, nullptr);
    Click(*campB);
    EXPECT_THAT(Root->Actions, ElementsAre("ArmyCampUpgArt"));
    EXPECT_THAT(Root->Asked, testing::Contains("HighlightArmyCamp Camp B"));
    EXPECT_TRUE(art->IsCoolingDown());
}

// Each boost of an army camp or a mine asks of its own kind, runs its own action and shows the asset it changed.
TEST_F(AdvancementsTab, EachCampAndMineBoostAsksOfItsKindAndActsOnTheChosenOne) {
    struct Boost {
        ID Artifact;
        std::string Header, Row, Action, Highlight;
    };
    const Boost boosts[] = {
        {ID::Active_SuperchargeArmyCampByMinutes, "Which army camp would you like to supercharge for ", "Camp A",
         "ArmyCampArtifact", "HighlightArmyCamp Camp A"},
        {ID::Active_UpgradeArmyCampForDiscount, "Which army camp would you like to upgrade at a ", "Camp B",
         "ArmyCampUpgArt", "HighlightArmyCamp Camp B"},
        {ID::Active_SuperchargeMineByMinutes, "Which mine would you like to supercharge for ", "Mine", "MineArtifact",
         "HighlightMine Mine"},
        {ID::Active_UpgradeMineForDiscount, "Which mine would you like to upgrade at a ", "Mine", "UpgradeMineArtifact",
         "HighlightMine Mine"},
    };
    Root->Own({2, 3, 4, 5, 6, 7});
    Root->SessionPlayer().Money = 1000;
    for (const Boost& boost : boosts) {
        SCOPED_TRACE(boost.Action);
        Root->Actions.clear();
        Root->Asked.clear();
        Player().EquippedArtifacts.clear();
        Player().PadEquippedArtifacts();
        const auto art = Equipped(0, boost.Artifact, R::Poor);
        KelvTabBodyAP& tab = ShowTab();
        Click(tab.Slots()[0]->ActivateBtn);
        EXPECT_TRUE(Ui.HasTextContaining(boost.Header));
        Button* row = RowNamed(Shown<PromptFromList>(), boost.Row);
        ASSERT_NE(row, nullptr);
        Click(*row);
        EXPECT_THAT(Root->Actions, ElementsAre(boost.Action));
        EXPECT_THAT(Root->Asked, testing::Contains(boost.Highlight));
        EXPECT_TRUE(art->IsCoolingDown());
        tab.Owner().Destroy();
        Settle();
    }
}

TEST_F(AdvancementsTab, ADiscountedHospitalUpgradeListsOnlyWhatThePlayerCanPayAndSaysWhatItSaves) {
    Root->Own({2, 3});
    const auto art = Equipped(0, ID::Active_UpgradeHospitalForDiscount, R::Poor);
    KelvTabBodyAP& tab = ShowTab();
    Click(tab.Slots()[0]->ActivateBtn);
    EXPECT_TRUE(Ui.HasTextContaining("Which hospital would you like to upgrade at a "));
    EXPECT_EQ(RowNamed(Shown<PromptFromList>(), "Hospital"), nullptr) << "no money, no hospital to choose";
    Press(KeyCode::Escape);
    Settle();

    Root->SessionPlayer().Money = 500;
    Click(tab.Slots()[0]->ActivateBtn);
    Button* hospital = RowNamed(Shown<PromptFromList>(), "Hospital");
    ASSERT_NE(hospital, nullptr);
    EXPECT_EQ(hospital->Owner().GetAllInChildren<Label>().size(), 3u) << "the name, the armies saved and the cost";
    // What it saves of a conquest near it, and of one anywhere else.
    const KelvSessionPlayer& sp = Root->SessionPlayer();
    const auto& owned = dynamic_cast<const KelvAssetHospital&>(*sp.AssetsOwned.at("Hospital"));
    const auto armies = [](double value) {
        return "\xE2\x82\xB3" + LargeNumberFormatter::FormatNumber(value, true, 2, 0);
    };
    EXPECT_TRUE(Ui.HasTextContaining(armies(owned.ArmiesSaved(sp, true, std::nullopt)) + " / " +
                                     armies(owned.ArmiesSaved(sp, false, std::nullopt)) + " saved"));
    Click(*hospital);
    EXPECT_THAT(Root->Actions, ElementsAre("UpgradeHospitalArtifact"));
    EXPECT_THAT(Root->Asked, testing::Contains("HighlightHospital Hospital"));
    EXPECT_TRUE(art->IsCoolingDown());
}

TEST_F(AdvancementsTab, AMarketRaidNeedsAMarketAndRaidsTheOneChosen) {
    const auto art = Equipped(0, ID::Active_MarketRaid, R::Poor);
    KelvTabBodyAP& tab = ShowTab();
    Click(tab.Slots()[0]->ActivateBtn);
    EXPECT_EQ(AlertText(), "You have not captured any markets. Try again when you have at least one market");
    EXPECT_EQ(Showing<PromptFromList>(), nullptr);
    Press(KeyCode::Escape);
    Settle();

    Root->Own({2, 3, 4, 5, 6});
    Click(tab.Slots()[0]->ActivateBtn);
    auto& list = Shown<PromptFromList>();
    EXPECT_TRUE(Ui.HasTextContaining("Which market would you like to raid?"));
    Button* market = RowNamed(list, "Market");
    ASSERT_NE(market, nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("Copper"));
    Click(*market);
    EXPECT_THAT(Root->Actions, ElementsAre("MarketArtifact"));
    EXPECT_THAT(Root->Asked, testing::Contains("PopMarketRaidBalloon"));
    EXPECT_TRUE(art->IsCoolingDown());
}

/// The dig's lines as a player on a desktop or on a phone clicks them.
struct AdvancementsTabAtEachSize : AdvancementsTab, testing::WithParamInterface<ScreenInfo> {
    AdvancementsTabAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(AdvancementsTabAtEachSize, ADigFinishedOnTheServersClockIsClaimedSignedOutIntoTheClaimDialog) {
    Root->SessionPlayer().Money = 100;
    Root->SessionPlayer().StartDig("t8", 0);
    KelvTabBodyAP& tab = ShowTab();
    ASSERT_TRUE(tab.DigContainer->IsActiveSelf());
    EXPECT_EQ(tab.DigHeaderLabel->Text(), "Digging in Progress");
    EXPECT_TRUE(tab.PurchaseDigFinishBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(tab.DigClaimBtn->Owner().IsActiveSelf());
    Player().ActiveDigSiteOpt->DigCompleteAt = Player().GetNowUtcST();
    tab.Tick();
    Settle();
    // Due on the device's clock, the dig waits for the server's, with nothing to pay for or claim meanwhile.
    EXPECT_EQ(tab.DigHeaderLabel->Text(), "Digging in Progress");
    EXPECT_EQ(tab.DigStatusLabel->Text(), "Waiting for the server's time");
    EXPECT_FALSE(tab.PurchaseDigFinishBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(tab.DigClaimBtn->Owner().IsActiveSelf());
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    tab.Tick();
    Settle();
    EXPECT_EQ(tab.DigHeaderLabel->Text(), "Dig Complete!");
    EXPECT_EQ(tab.DigStatusLabel->Text(), "100%");
    Click(tab.DigClaimBtn);
    EXPECT_FALSE(Player().ActiveDigSiteOpt);
    EXPECT_TRUE(Shown<KelvArtifactInfoDialog>().IsSandUp());
    EXPECT_THAT(Root->Asked, testing::IsSupersetOf({"SaveLocally ClaimDig", "ForceSave ClaimDig"}));
    EXPECT_THAT(Root->Asked, testing::Not(testing::Contains("CheckRevision ClaimDig")));
}

// On a phone the longer names were cut short, "Increased Army Camp Produ…".
TEST_P(AdvancementsTabAtEachSize, NamesEachAdvancementWhole) {
    UnlockAllPhases();
    KelvTabBodyAP& tab = ShowTab();
    for (const KelvTabBodyAPRow* row : tab.PhasesContainer->GetAllInChildren<KelvTabBodyAPRow>()) {
        if (row->Owner().IsActiveInHierarchy()) {
            EXPECT_EQ(row->NameLabel->Shown().PlainText(), row->Template().Name);
        }
    }
    EXPECT_EQ(RowOf(tab, KelvAPType::ArmyCampProduction).NameLabel->Shown().PlainText(),
              "Increased Army Camp Production");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AdvancementsTabAtEachSize, testing::Values(kDesktopScreen, kPhoneScreen),
                         [](const testing::TestParamInfo<ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(AdvancementsTab, TheStatisticsButtonShowsFromTheFourthLevelOfItsAdvancement) {
    Player().AP[KelvAPType::Statistics].Value = 3;
    KelvTabBodyAP& tab = ShowTab();
    EXPECT_FALSE(tab.StatsBtn->Owner().IsActiveSelf());
    Player().AP[KelvAPType::Statistics].Value = 4;
    tab.Activated();
    Settle();
    Click(tab.StatsBtn);
    EXPECT_THAT(Root->Asked, testing::Contains("OpenLevelStats"));
}

TEST_F(AdvancementsTab, ViewAllOpensTheArtifactsDialog) {
    Equipped(0, ID::MineProduction);
    KelvTabBodyAP& tab = ShowTab();
    Click(tab.ViewAllArtifactsBtn);
    EXPECT_NE(Showing<KelvArtifactsDialog>(), nullptr);
    EXPECT_EQ(tab.ArtifactsDialog(), Showing<KelvArtifactsDialog>());
}

}  // namespace
}  // namespace quorvel::test
