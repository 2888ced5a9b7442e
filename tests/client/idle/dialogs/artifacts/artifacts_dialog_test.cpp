/*
 * Exercises the artifact dialogs of the idle game with simulated pointer and key input: equipping
 * and sorting by drag, revealing a claimed artifact under sand, upgrading, buying, picking a
 * territory and digging. Artifacts are put into the player before a dialog opens, because the
 * dialog builds its cards from the player when it loads. After each gesture the interface is left
 * to settle, and then both the player's lists and what is on screen are compared. Requests to the
 * surrounding screen are gathered in `Root->Asked`, and equip changes arrive through a callback.
 */
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/purchase_artifact_dialog.hpp"
#include "client/idle/dialogs/artifacts/swipe_away.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "tests/support/idle_panels/artifact_session.hpp"

namespace quorvel::test {
namespace {

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;
using ID = KelvArtifactID;
using R = KelvArtifactRarity;

// Joins the prepared artifact session to the drag helpers. `EquipChanges` goes up through the
// callback given to the dialog, so a test can tell a real change of equipment from a drag that
// ended where it began.
struct ArtifactsDialogTest : testing::Test, ArtifactSession {
    KelvArtifactsDialog& Open() {
        auto& dialog = Show<KelvArtifactsDialog>(*Root, [this] { ++EquipChanges; });
        Settle();
        return dialog;
    }
    /// The card of the artifact in the dialog.
    static Object& CardOf(KelvArtifactsDialog& dialog, const std::shared_ptr<KelvArtifact>& art) {
        for (auto* card : dialog.Owner().GetAllInChildren<KelvDraggableArtifactCard>()) {
            // Compares the pointers, not the contents, so two artifacts of the same kind and
            // rarity are still told apart.
            if (card->Artifact() == art) {
                return card->Owner();
            }
        }
        // Throwing makes a missing card fail the test at once, and lets a test check that a card
        // exists with EXPECT_NO_THROW.
        throw std::runtime_error("No card of " + art->ToString());
    }
    void DragTo(KelvArtifactsDialog& dialog, const std::shared_ptr<KelvArtifact>& art, Vector2 to) {
        // The card is looked up anew for each drag, because the dialog may have rebuilt its cards
        // after the last one.
        Ui.Drag(Ui.CenterOf(CardOf(dialog, art)), to);
        Settle();
    }
    static Vector2 SlotCenter(KelvArtifactsDialog& dialog, int slot) {
        return dialog.EquippedCard[static_cast<std::size_t>(slot)]->RectTransform().ScreenRect().Center();
    }

    int EquipChanges = 0;
};

TEST_F(ArtifactsDialogTest, DraggingACardOntoASlotEquipsItAndSwapsOutTheOneThere) {
    const auto warp = Unequipped(ID::Active_AdvanceTimeByMinutes);
    const auto mines = Unequipped(ID::MineProduction);
    KelvArtifactsDialog& dialog = Open();
    // The fourth slot, index 3, stays hidden while the player lacks the "Artifact4" reward.
    EXPECT_FALSE(dialog.EquippedCardContainer3->IsActiveSelf());

    DragTo(dialog, warp, SlotCenter(dialog, 1));
    EXPECT_EQ(Player().EquippedArtifacts[1], warp);
    EXPECT_THAT(Player().UnequippedArtifacts, ElementsAre(mines));
    EXPECT_EQ(EquipChanges, 1);
    EXPECT_NE(dialog.EquippedCard[1]->GetInChildren<KelvDraggableArtifactCard>(), nullptr);

    // The slot is taken now, so the drop is a swap: `mines` goes in and `warp` returns to the
    // unequipped list.
    DragTo(dialog, mines, SlotCenter(dialog, 1));
    EXPECT_EQ(Player().EquippedArtifacts[1], mines);
    EXPECT_THAT(Player().UnequippedArtifacts, ElementsAre(warp));
    // Neither of these two artifacts touches the map, so nothing was asked of the screen so far.
    EXPECT_TRUE(Root->Asked.empty());

    // The money from bonuses shows on the map's bonus links.
    const auto bonuses = Unequipped(ID::MoneyFromBonuses);
    // This artifact was added after the dialog had opened, so it has no card to drag until the
    // dialog loads again.
    dialog.LoadAll();
    Settle();
    DragTo(dialog, bonuses, SlotCenter(dialog, 2));
    EXPECT_EQ(Player().EquippedArtifacts[2], bonuses);
    EXPECT_THAT(Root->Asked, ElementsAre("UpdateBonusLinks"));
    for (const ScreenInfo& size : {kPhoneScreen, kDesktopScreen}) {
        Ui.Resize(size);
        Settle();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        // Pictures are written just when the variable names a folder; an ordinary run leaves no
        // files behind.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("idle-artifacts-{}.png", size.Size.x));
        }
    }
}

TEST_F(ArtifactsDialogTest, AnEmptySlotHasTheShapeOfAFilledOneAndLongNamesShowWhole) {
    // Slot 0 is left empty on purpose, to be measured against the filled slot 1.
    Equipped(1, ID::MineProduction);
    const auto bonuses = Equipped(2, ID::MoneyFromBonuses);
    KelvArtifactsDialog& dialog = Open();
    const auto frameOf = [&](int slot) -> const Object& {
        // The frame is two levels above the object that holds the card. It is looked up on each
        // call, so the rectangles are read after the resize has settled.
        return *dialog.EquippedCard[static_cast<std::size_t>(slot)]->Parent()->Parent();
    };
    for (const ScreenInfo& size : {kDesktopScreen, kPhoneScreen}) {
        Ui.Resize(size);
        Settle();
        EXPECT_NE(dialog.EquippedCard[0]->Find("EmptyArtifactSlot"), nullptr) << size.Size.x;
        const Rect empty = frameOf(0).RectTransform().ScreenRect();
        const Rect filled = frameOf(1).RectTransform().ScreenRect();
        EXPECT_EQ(empty.Size(), filled.Size()) << size.Size.x;
        // Equal size alone would let one frame sit lower than the other, so the top edges are
        // compared too.
        EXPECT_EQ(empty.YMin(), filled.YMin()) << size.Size.x;
        const Label& name = *CardOf(dialog, bonuses).GetInChildren<KelvArtifactCard>()->Name;
        // The text on screen has to be the template's full name, and the label must not report
        // that it was cut; a shortened name would fail here.
        EXPECT_EQ(name.Shown().PlainText(), bonuses->Template().Name) << size.Size.x;
        EXPECT_FALSE(name.Shown().IsTruncated()) << size.Size.x;
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("idle-artifacts-slots-{}.png", size.Size.x));
        }
    }
}

TEST_F(ArtifactsDialogTest, AnEquippedCardDroppedOutsideAfterCrossingTheGridGoesBackToItsSlot) {
    const auto warp = Equipped(0, ID::Active_AdvanceTimeByMinutes, R::Rare);
    Unequipped(ID::MineProduction);
    KelvArtifactsDialog& dialog = Open();
    // The points are all worked out before the pointer goes down, while the layout is at rest; the
    // placeholder that appears during the drag could shift them.
    const Vector2 from = Ui.CenterOf(CardOf(dialog, warp));
    const Vector2 overGrid = dialog.UnequippedContainer->RectTransform().ScreenRect().Center();
    // Ten units in from the corner, so the drop is still within the dialog's rectangle but on
    // neither the grid nor a slot.
    const Vector2 outside = dialog.Owner().RectTransform().ScreenRect().Max() + Vector2(-10, -10);

    Ui.Pointer(PointerPhase::Down, from);
    // A short first move starts the drag, the second enters the grid and the third moves on within
    // it. Jumping straight to the end would not cross the grid at all.
    for (const Vector2 at : {from + Vector2(20, -20), overGrid, overGrid + Vector2(30, 0)}) {
        Ui.Pointer(PointerPhase::Move, at);
    }
    // Proves that the drag really reached the grid; without it the checks below could pass for a
    // plain drop outside.
    EXPECT_TRUE(dialog.Placeholder);
    Ui.Pointer(PointerPhase::Move, outside);
    Ui.Pointer(PointerPhase::Up, outside);
    Settle();

    // Once it had crossed the grid, this drop unequipped the artifact.
    EXPECT_EQ(Player().EquippedArtifacts[0], warp);
    // The one left is the mine artifact, so `warp` was not also added to the grid.
    EXPECT_EQ(Player().UnequippedArtifacts.size(), 1u);
    EXPECT_FALSE(dialog.Placeholder);
    // The placeholder object must leave the shared container as well as the dialog's own reference
    // to it.
    EXPECT_EQ(GenericContainerOf(Stack()).Find("ArtifactDraggingPlaceholder"), nullptr);
    EXPECT_NE(dialog.EquippedCard[0]->GetInChildren<KelvDraggableArtifactCard>(), nullptr);
    EXPECT_EQ(EquipChanges, 0);
}

TEST_F(ArtifactsDialogTest, AnEquippedCardDroppedOnItsOwnSlotStaysWithoutAChange) {
    const auto warp = Equipped(1, ID::Active_AdvanceTimeByMinutes, R::Rare);
    KelvArtifactsDialog& dialog = Open();
    // Let go a little off the centre, yet still over the slot, so the pointer really moves.
    DragTo(dialog, warp, SlotCenter(dialog, 1) + Vector2(12, -8));
    EXPECT_EQ(Player().EquippedArtifacts[1], warp);
    EXPECT_TRUE(Player().UnequippedArtifacts.empty());
    EXPECT_EQ(EquipChanges, 0);
    // Dropped on its own slot, an artifact must not be refused as a second one of its own type.
    EXPECT_EQ(AlertText(), std::nullopt);
    auto* card = dialog.EquippedCard[1]->GetInChildren<KelvDraggableArtifactCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Artifact(), warp);
}

TEST_F(ArtifactsDialogTest, AnEquippedCardDroppedIntoTheGridIsUnequippedThere) {
    const auto warp = Equipped(0, ID::Active_AdvanceTimeByMinutes, R::Rare);
    const auto first = Unequipped(ID::MineProduction);
    KelvArtifactsDialog& dialog = Open();
    // Left of the first card's centre means in front of it, which gives the order `warp`, `first`.
    DragTo(dialog, warp, Ui.CenterOf(CardOf(dialog, first)) + Vector2(-40, 0));
    // An emptied slot holds a placeholder artifact rather than a null pointer.
    EXPECT_TRUE(Player().EquippedArtifacts[0]->IsPlaceholder());
    EXPECT_THAT(Player().UnequippedArtifacts, ElementsAre(warp, first));
}

TEST_F(ArtifactsDialogTest, TheModelsRefusalsArePoppedUpAndTheDialogReloads) {
    // Has to be set before the dialog opens, since it is what makes the fourth slot visible.
    Player().SetReward("Artifact4", true);
    Equipped(0, ID::TechDiscount, R::Poor);
    const auto passive = Unequipped(ID::MineProduction);
    // Same kind as the equipped one but Epic instead of Poor: rarity does not make it a different
    // type.
    const auto twin = Unequipped(ID::TechDiscount, R::Epic);
    KelvArtifactsDialog& dialog = Open();
    ASSERT_TRUE(dialog.EquippedCardContainer3->IsActiveSelf());

    DragTo(dialog, passive, SlotCenter(dialog, 3));
    EXPECT_EQ(AlertText(), "This slot cannot hold passive artifacts");
    // Dismisses the alert, so that the next text read belongs to the next refusal.
    Press(KeyCode::Escape);
    // Slot 1 is free, so the refusal comes from the twin in slot 0 and not from the target.
    DragTo(dialog, twin, SlotCenter(dialog, 1));
    EXPECT_EQ(AlertText(), "You cannot equip two artifacts of the same type");
    Press(KeyCode::Escape);
    EXPECT_THAT(Player().UnequippedArtifacts, ElementsAre(passive, twin));
    // After a refusal the card has to be back in the dialog; CardOf throws if it is not.
    EXPECT_NO_THROW(CardOf(dialog, passive));
    EXPECT_EQ(EquipChanges, 0);
}

TEST_F(ArtifactsDialogTest, CardsAreReorderedWithinTheGridAndTheOrderIsKept) {
    const auto a = Unequipped(ID::MineProduction);
    const auto b = Unequipped(ID::TechDiscount);
    const auto c = Unequipped(ID::OreSellValues);
    KelvArtifactsDialog& dialog = Open();
    // Right of the last card's centre means behind it, so a, b, c becomes b, c, a.
    DragTo(dialog, a, Ui.CenterOf(CardOf(dialog, c)) + Vector2(40, 0));
    EXPECT_THAT(Player().UnequippedArtifacts, ElementsAre(b, c, a));
    // Put back where it was, it changes nothing.
    DragTo(dialog, b, Ui.CenterOf(CardOf(dialog, b)) + Vector2(-30, 0));
    EXPECT_THAT(Player().UnequippedArtifacts, ElementsAre(b, c, a));
}

TEST_F(ArtifactsDialogTest, AClaimedArtifactIsUnderSandUntilSweptOrEightSecondsPass) {
    const auto art = Unequipped(ID::MineProduction, R::Rare);
    // The `true` opens the artifact as one just claimed, under sand; the upgrade test passes false
    // and gets the plain dialog.
    auto& info = Show<KelvArtifactInfoDialog>(art, &*Root, true, Player());
    EXPECT_TRUE(info.IsSandUp());
    EXPECT_EQ(info.DoneBtn->Owner().RequireInChildren<Label>().Text(), "Claim");
    EXPECT_FALSE(info.DoneBtn->IsInteractable());
    EXPECT_FALSE(info.UpgradeBtn->Owner().IsActiveSelf());
    // Its effect used to stand below the sand, read before the reveal.
    EXPECT_FALSE(info.DescriptionLabel->Owner().IsActiveInHierarchy());
    EXPECT_EQ(info.Owner().Get<DockablePanel>(), nullptr) << "the sand is swept where it lies";
    // Five seconds are not enough. The 3.1 that follow make 8.1, just past the limit of eight.
    Advance(5000);
    EXPECT_FALSE(info.DoneBtn->IsInteractable());
    Advance(3100);
    EXPECT_FALSE(info.IsSandUp());
    // Noted before the drag, so that the move can be seen as a change of the panel's centre.
    const Vector2 middle = info.RectTransform().ScreenRect().Center();
    Ui.Drag(Ui.CenterOf(*info.DescriptionLabel), Ui.CenterOf(*info.DescriptionLabel) + Vector2(-60, 40));
    Settle();
    EXPECT_NE(info.RectTransform().ScreenRect().Center(), middle) << "then it may be moved aside like any artifact's";
    EXPECT_TRUE(info.DescriptionLabel->Owner().IsActiveInHierarchy());
    EXPECT_EQ(info.DescriptionLabel->Text(), KelvArtifactInfoDialog::DescriptionText(*art, Player()));
    Click(info.DoneBtn);
    EXPECT_EQ(Showing<KelvArtifactInfoDialog>(), nullptr);
}

TEST_F(ArtifactsDialogTest, SweepingAwayHalfTheSandFreesClaimFourSecondsLater) {
    const auto art = Unequipped(ID::MineProduction, R::Rare);
    auto& info = Show<KelvArtifactInfoDialog>(art, &*Root, true, Player());
    SwipeAway& sand = *info.Sand();
    const Rect area = info.SwipeAwaySand->RectTransform().ScreenRect();
    // Sweeps across, a row at a time, slowly enough that each step of the pointer counts.
    for (float y = area.Y + 8; y < area.YMax() && sand.PercentOfGrainsMoved() <= 0.5f; y += 18) {
        // Each row is a press of its own, so the way back to the left edge does not sweep any
        // sand.
        Ui.Pointer(PointerPhase::Down, {area.X + 2, y});
        for (float x = area.X + 2; x < area.XMax(); x += 10) {
            Ui.Pointer(PointerPhase::Move, {x, y});
            Ui.Advance(TimeSpan::FromMilliseconds(30));
        }
        Ui.Pointer(PointerPhase::Up, {area.XMax() - 2, y});
    }
    EXPECT_GT(sand.PercentOfGrainsMoved(), 0.5f);
    EXPECT_FALSE(info.SwipeAwayInstructionsContainer->IsActiveSelf());
    // A tenth of a second past the four that must go by after the sweep.
    Advance(4100);
    EXPECT_TRUE(info.DoneBtn->IsInteractable());
}

TEST(SwipeAwaySand, IsAtMostTwoHundredPixelsOnItsLongSide) {
    // The long side is 400, so both sides are halved to 200 and 150. The second size is already
    // within the limit and is kept as it is, not enlarged.
    EXPECT_EQ(SwipeAway::TextureSize({400, 300}), Vector2Int(200, 150));
    EXPECT_EQ(SwipeAway::TextureSize({150, 100}), Vector2Int(150, 100));
}

TEST_F(ArtifactsDialogTest, AnArtifactIsUpgradedWithExactlyFourOfItsRarity) {
    const auto art = Unequipped(ID::MineProduction, R::Rare);
    std::vector<std::shared_ptr<KelvArtifact>> fodder;
    // One more than an upgrade takes, so that selecting too many and putting one back can be
    // tried.
    for (int i = 0; i < 5; ++i) {
        fodder.push_back(Unequipped(ID::TechDiscount, R::Rare));
    }
    Unequipped(ID::OreSellValues, R::Poor);  // Another rarity: no candidate.
    auto& info = Show<KelvArtifactInfoDialog>(art, &*Root, false, Player());
    EXPECT_NE(info.Owner().Get<DockablePanel>(), nullptr);
    Click(info.UpgradeBtn);
    auto& upgrade = Shown<KelvUpgradeArtifactDialog>();
    EXPECT_THAT(upgrade.InstructionLabel->Text(), HasSubstr("from Rare to Epic"));
    EXPECT_THAT(upgrade.InstructionLabel->Text(), HasSubstr("The upgrade will take 2 days."));
    const auto candidates = upgrade.MainContainer->Children();
    // Seven artifacts are unequipped, but the one being upgraded and the Poor one are not offered.
    ASSERT_EQ(candidates.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        Click(*candidates[static_cast<std::size_t>(i)]);
    }
    Click(upgrade.UpgradeBtn);
    EXPECT_EQ(AlertText(), "Please select exactly 4 artifacts to sacrifice.  You have selected 3");
    Press(KeyCode::Escape);
    // Three are still selected from before. These two make five, and the second click on the first
    // candidate brings it down to four.
    Click(*candidates[3]);
    Click(*candidates[4]);
    Click(*candidates[0]);  // Put back.
    Click(upgrade.UpgradeBtn);
    EXPECT_TRUE(art->IsUpgrading());
    // Seven less the four sacrificed: the upgrading artifact itself, the one put back and the Poor
    // one. An artifact stays in the list while it is upgrading.
    EXPECT_THAT(Player().UnequippedArtifacts.size(), 3u);
    // Relies on the candidates being shown in the order they were added, so that the first
    // candidate is `fodder[0]`.
    EXPECT_EQ(std::ranges::count(Player().UnequippedArtifacts, fodder[0]), 1);
    EXPECT_THAT(Root->Asked, ElementsAre("RefreshArtifacts"));
    // The info dialog underneath must notice the upgrade too, or it could be started twice.
    EXPECT_FALSE(info.UpgradeBtn->IsInteractable());
}

TEST_F(ArtifactsDialogTest, ThePurchaseDialogSellsEachRarityButInsaneAndAsksBeforeTheDearOnes) {
    PurchaseArtifactDialog::Launch(*Root, {});
    Settle();
    std::vector<std::string> buttons;
    // Goes by the catalogue itself, with each button named after its rarity, so a rarity added
    // there is expected in the dialog as well.
    for (const auto& [rarity, id] : PurchaseArtifactDialog::Catalogue()) {
        buttons.push_back(RarityName(rarity) + "Btn");
        EXPECT_TRUE(Ui.Has(RarityName(rarity) + "Btn"));
    }
    EXPECT_FALSE(Ui.Has("InsaneBtn"));
    EXPECT_TRUE(Ui.HasTextContaining("4,860"));
    // The prices are in coins, which the money's own icon would misname.
    const PurchaseArtifactDialog& dialog = Shown<PurchaseArtifactDialog>();
    std::vector<std::string> icons;
    for (const engine::Icon* icon : dialog.Owner().GetAllInChildren<engine::Icon>()) {
        icons.push_back(icon->Name());
    }
    EXPECT_THAT(icons, testing::Contains("toll"));
    EXPECT_THAT(icons, testing::Not(testing::Contains("paid")));
    // The question comes before any purchase. Compare the Poor artifact further down, whose click
    // leads straight to the message about coins.
    Click("EpicBtn");
    EXPECT_EQ(AlertText(), "Are you sure you wish to purchase an Epic artifact?");
}

TEST_F(ArtifactsDialogTest, TheSelectTerritoryDialogTakesTheLastTappedTerritoryAndStaysWhileRefused) {
    std::vector<int> offered;
    ShowSoleDialog<SelectTerritoryDialog>(GenericContainerOf(Stack()), Stack(), "Select Territory",
                                          "Pick one.  You may drag this window out of the way if needed.", *Root,
                                          [&](TerritoryIDType terr) {
                                              offered.push_back(terr.GetValue());
                                              // The answer decides what happens to the dialog:
                                              // false keeps it open for another choice, true
                                              // closes it.
                                              return terr.GetValue() == 3;
                                          });
    Settle();
    auto& dialog = Shown<SelectTerritoryDialog>();
    Click(dialog.SubmitBtn);
    EXPECT_EQ(AlertText(), "Please select a territory first");
    Press(KeyCode::Escape);
    Root->TerritoryTaps(TerritoryIDType(5));
    // A later tap replaces the earlier one, so territory 5 is never offered.
    Root->TerritoryTaps(TerritoryIDType(2));
    EXPECT_THAT(dialog.SelectedTerritoryLabel->Text(), HasSubstr("Territory: "));
    Click(dialog.SubmitBtn);
    EXPECT_NE(Showing<SelectTerritoryDialog>(), nullptr);
    // The dialog goes on listening to the map after a refusal, so a new tap is enough to try
    // again.
    Root->TerritoryTaps(TerritoryIDType(3));
    Click(dialog.SubmitBtn);
    // The first submit, made with nothing selected, did not reach the callback either.
    EXPECT_THAT(offered, ElementsAre(2, 3));
    EXPECT_EQ(Showing<SelectTerritoryDialog>(), nullptr);
    // Picking has to end with the dialog, or later taps on the map would still be taken as
    // choices.
    EXPECT_FALSE(Root->Picking());
}

TEST_F(ArtifactsDialogTest, AFieldHospitalGoesOnlyOnAnOwnedTerritory) {
    std::optional<int> placed;
    ShowSoleDialog<FieldHospitalDialog>(GenericContainerOf(Stack()), Stack(), *Root,
                                        [&](TerritoryIDType terr) { placed = terr.GetValue(); });
    Settle();
    auto& dialog = Shown<FieldHospitalDialog>();
    // The player does not own territory 4 but does own territory 1, so just the second submit is
    // accepted.
    Root->TerritoryTaps(TerritoryIDType(4));
    Click(dialog.SubmitBtn);
    EXPECT_EQ(AlertText(), "You may only deploy a field hospital on a territory you own");
    Press(KeyCode::Escape);
    Root->TerritoryTaps(TerritoryIDType(1));
    Click(dialog.SubmitBtn);
    EXPECT_EQ(placed, 1);
}

// Buying with too few coins used to run an empty action and end in the crash dialog. Signed out, there are none.
TEST_F(ArtifactsDialogTest, BuyingAnArtifactWithoutTheCoinsTellsThePlayerAndGrantsNothing) {
    PurchaseArtifactDialog::Launch(*Root, {});
    Settle();
    Click("PoorBtn");
    // Stops the test here if there is no alert, because the next line dereferences the optional.
    ASSERT_TRUE(AlertText());
    EXPECT_TRUE(AlertText()->starts_with("Coins are kept with your account.")) << *AlertText();
    EXPECT_TRUE(Player().UnequippedArtifacts.empty());
}

TEST_F(ArtifactsDialogTest, ADigSiteShowsItsOddsAndIsDugOncePaidFor) {
    const KelvDigSite& site = *Root->Session().Level().GetReward("t8")->DigSite;
    // Too little for this site, while the 50 set below is enough, so the price lies above 40 and
    // at most at 50.
    Root->SessionPlayer().Money = 40;
    auto& dialog = Show<KelvDigSiteDialog>(*Root, site, "t8");
    const auto odds = dialog.ProbabilitiesContainer->Children();
    ASSERT_EQ(odds.size(), 2u);
    // Each row of odds has the rarity as its first label and the chance as its second.
    EXPECT_EQ(odds[0]->GetAllInChildren<Label>()[0]->Text(), "Poor");
    EXPECT_EQ(odds[1]->GetAllInChildren<Label>()[1]->Text(), "12.5% chance");
    EXPECT_FALSE(dialog.DigBtn->IsInteractable());
    Root->SessionPlayer().Money = 50;
    // The money was changed directly on the player, so the dialog has to be told to look at it
    // again before the button comes alive.
    dialog.Refresh();
    Click(dialog.DigBtn);
    EXPECT_TRUE(Player().ActiveDigSiteOpt.has_value());
    // The session remembers the dig by the reward's name, which is how a dialog opened later for
    // "t8" knows of it.
    EXPECT_TRUE(Root->Session().DigsStarted.contains("t8"));
    EXPECT_THAT(Root->Asked, ElementsAre("DigStarted t8"));

    // A fresh dialog for the same site, so the state shown comes from the session and not from the
    // first dialog.
    auto& again = Show<KelvDigSiteDialog>(*Root, site, "t8");
    EXPECT_EQ(again.DigBtn->Owner().RequireInChildren<Label>().Text(), "(already dug here)");
    EXPECT_FALSE(again.DigBtn->IsInteractable());
}

}  // namespace
}  // namespace quorvel::test
