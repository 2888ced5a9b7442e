/*
 * Drives the mortar's loading dialog and its fire dialog on a level built so that the home
 * territory holds a mortar. OpenWithMortar must come first in a test, because it shows the level
 * and sets the Home that Neighbour reads. The tests then write the mortar's and the player's state
 * directly instead of waiting for it, and look at what the dialogs show, what a map tap does and
 * what a shot changes. A dialog does not learn of such a write by itself: it takes a Refresh, the
 * screen's clock or a click.
 */
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/driver/driver.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// A level on the first level's map whose starting territory holds a mortar.
struct MortarLevel : test::IdleLevelOpener {
    /// At the first level's start, or at the territory that `home` picks of the map; in place of a level shown.
    KelvSessionScene& OpenWithMortar(std::vector<double> shotCosts,
                                     const std::function<TerritoryIDType(const MapDetails&)>& home = {}) {
        // A level already on screen only lends its map, so a test can call this again for another
        // home. The map is copied, since the scene it comes from gives way to the new one at Show.
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        const KelvSessionScene& first = shown ? *shown : OpenLevelOne();
        const MapDetails map = first.Session->Map();
        // An empty function counts as false and falls back to the first territory that the player
        // owns in the level lending the map.
        Home = home ? home(map) : *first.SessionPlayer->TerritoriesOwned().begin();
        test::IdleLevelBuilder builder(map);
        builder.Start(Home.GetValue());
        builder.ArmyCamp(Home.GetValue(), "camp");
        // Each cost in the list is one shot: {2.5, 200, 300} reads as three shots remaining, and
        // an empty list as none.
        builder.Mortar(Home.GetValue(), "mortar", std::move(shotCosts));
        Built = builder.Build();
        std::shared_ptr<KelvSession> session = Built.Start(KelvPlayerVM::Current());
        Show(session);
        Advance(4000);
        // A second level held by one territory greets the player with a balloon over the map.
        Shown<KelvSessionScene>().DismissAllBalloons();
        Settle();
        return Shown<KelvSessionScene>();
    }

    // The key is the name given to the builder. A missing asset throws out_of_range and one of
    // another type bad_cast, so a wrong setup fails here. The reference is to the live asset, so
    // writing through it changes the level being played.
    KelvAssetMortar& MortarOf(KelvSessionScene& scene) {
        return dynamic_cast<KelvAssetMortar&>(*scene.SessionPlayer->AssetsOwned.at("mortar"));
    }

    /// A territory next to home that the player does not own.
    TerritoryIDType Neighbour(const KelvSessionScene& scene) const {
        // Ownership is asked at the call, so after a conquest the same call gives a different
        // territory. Throwing when none is left keeps a test from aiming at a meaningless ID.
        for (const auto& [t, connection] : scene.Session->Map().Territory(Home).ConnectedTo) {
            if (!scene.SessionPlayer->Owns(t)) {
                return t;
            }
        }
        throw std::runtime_error("no neighbour");
    }

    // The position is worked out from the camera at the moment of the tap, so it stays right after
    // the map has moved to make room for a dialog.
    void TapTerritory(KelvSessionScene& scene, TerritoryIDType t) {
        Ui.ClickAt(scene.MapRender->MapCamera().SvgToCanvasWorld(scene.Session->Map().Territory(t).MiddlePoint()));
        Settle();
    }

    // Zero until OpenWithMortar sets it, so Neighbour means nothing before that.
    TerritoryIDType Home{0};
};

struct AMortarOwner : testing::Test, MortarLevel {};

/// At the desktop's size and the phone's.
struct AMortarOwnerAtEachSize : testing::TestWithParam<ScreenInfo>, MortarLevel {
    // The bases are built before this body runs, so Ui exists, and the resize comes before any
    // level is opened.
    AMortarOwnerAtEachSize() {
        Ui.Resize(GetParam());
        Settle();
    }
};

TEST_F(AMortarOwner, LoadsTheMortarByItsButtonAndTheFirstLoadGivesATimeWarp) {
    KelvSessionScene& scene = OpenWithMortar({2.5, 200, 300});
    // Set before the dialog opens, so its first display already finds the price of 2.5 out of
    // reach.
    scene.SessionPlayer->Money = 2;
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    MortarDialog& dialog = Shown<MortarDialog>();
    EXPECT_EQ(dialog.ShotsRemainingLabel->Text(), "Shots remaining: 3");
    EXPECT_FALSE(dialog.LoadOrFireBtn->IsInteractable()) << "2 cannot pay 2.5";
    EXPECT_NE(dialog.LoadOrFireBtn->Text().find("Load for"), std::string::npos);
    EXPECT_NE(dialog.LoadOrFireBtn->Text().find("2.5"), std::string::npos) << "money as every Idle panel writes it";
    EXPECT_FALSE(dialog.LoadProgressSlider->Owner().IsActiveSelf());

    scene.SessionPlayer->Money = 150;
    dialog.Refresh();
    // Read before the click, because the test is about the gain of one and not about the player's
    // total.
    const int timeWarps = KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour];
    Click(dialog.LoadOrFireBtn);
    Settle();
    // The size is asserted, not merely expected, because front() on an empty list is undefined.
    ASSERT_EQ(scene.Balloons().size(), 1u);
    KelvBalloon& warp = *scene.Balloons().front();
    EXPECT_EQ(warp.Header->Text(), "Time Warp for Mortar");
    EXPECT_NE(warp.Label->Text().find("free Time Warp"), std::string::npos);
    EXPECT_EQ(warp.ShownArrow(), KelvBalloon::Arrow::RightDown) << "at the powers tab";
    Click(warp.CloseBtn);
    Settle();
    EXPECT_TRUE(MortarOf(scene).IsLoading());
    // 150 less the first shot's 2.5. The money goes when loading starts, not when it ends.
    EXPECT_DOUBLE_EQ(scene.SessionPlayer->Money, 147.5);
    EXPECT_EQ(dialog.ShotsRemainingLabel->Text(), "Shots remaining: 3") << "the shot loading still counts";
    EXPECT_FALSE(dialog.LoadOrFireBtn->IsInteractable());
    EXPECT_THAT(dialog.LoadOrFireBtn->Text(), testing::StartsWith("Loading... (0.0"));
    EXPECT_EQ(KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour], timeWarps + 1);

    // With 0.625 of the load still to go, 1 - 0.625 = 0.375 is done, which shows as 37.5 percent.
    // The extra tick makes room for the progress of the second that is about to pass.
    MortarOf(scene).TicksRemainingToLoad = 0.625 * KelvAssetMortar::TicksToLoad + 1;
    // Left alone the level steps on whole seconds of the clock, so that a second's progress comes within a frame.
    Advance(1000);
    EXPECT_THAT(dialog.LoadOrFireBtn->Text(), testing::StartsWith("Loading... (37.5"))
        << "the screen's clock refreshes the dialog";
    // The load is finished by hand. IsLoaded goes with the ticks, and the refresh then turns the
    // button to firing.
    MortarOf(scene).TicksRemainingToLoad = 0;
    MortarOf(scene).IsLoaded = true;
    dialog.Refresh();
    EXPECT_EQ(dialog.LoadOrFireBtn->Text(), "Fire!");

    // A later load gives nothing more.
    MortarOf(scene).IsLoaded = false;
    scene.SessionPlayer->Money = 1000;
    dialog.Refresh();
    Click(dialog.LoadOrFireBtn);
    Settle();
    EXPECT_EQ(KelvPlayerVM::Current().Powers[KelvPowerType::AdvanceTimeHour], timeWarps + 1);
    EXPECT_FALSE(AlertText());
}

TEST_F(AMortarOwner, SaysNoShotsRemainWhenAllAreSpent) {
    // With no costs there is no price to show, so the button gives the reason instead and stays
    // disabled whatever money the player has.
    KelvSessionScene& scene = OpenWithMortar({});
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    MortarDialog& dialog = Shown<MortarDialog>();
    EXPECT_EQ(dialog.ShotsRemainingLabel->Text(), "Shots remaining: 0");
    EXPECT_EQ(dialog.LoadOrFireBtn->Text(), "No shots remaining");
    EXPECT_FALSE(dialog.LoadOrFireBtn->IsInteractable());
}

TEST_F(AMortarOwner, AimsByTappingTheMapAndFires) {
    KelvSessionScene& scene = OpenWithMortar({100});
    // The mortar holds its last shot: nothing is left to load, yet the loaded one can still be
    // fired. With IsLoaded set, OpenMortarDialog goes straight to the fire dialog.
    MortarOf(scene).ShotCosts.clear();
    MortarOf(scene).IsLoaded = true;
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    MortarFireDialog& fire = Shown<MortarFireDialog>();
    EXPECT_EQ(fire.SelectedTerritoryLabel->Text(), "Territory: (Select a Territory)");
    EXPECT_FALSE(fire.FireBtn->IsInteractable());
    EXPECT_GT(fire.OddsShown(), 0);
    const TerritoryIDType target = Neighbour(scene);
    ASSERT_NE(fire.OddsLabelOf(target), nullptr);
    EXPECT_EQ(fire.OddsLabelOf(Home), nullptr) << "no odds over our own territory";

    // Home can be selected although it cannot be hit: the tap is taken, and the details line says
    // why there is no shot.
    TapTerritory(scene, Home);
    EXPECT_EQ(fire.Selected(), Home);
    EXPECT_EQ(fire.FireDetailsLabel->Text(), "Cannot hit territory") << "the mortar's own territory is out of reach";

    TapTerritory(scene, target);
    ASSERT_EQ(fire.Selected(), target);
    EXPECT_NE(fire.FireDetailsLabel->Text().find("with 100% chance to hit"), std::string::npos)
        << fire.FireDetailsLabel->Text();
    EXPECT_NE(fire.FireDetailsLabel->Text().find("by 20%"), std::string::npos);
    EXPECT_TRUE(fire.FireBtn->IsInteractable());

    // Taken before the shot for comparison. The neighbour's chance is 100 percent, so the fall in
    // cost checked below does not hang on luck.
    const double cost = scene.Session->ActualTerritoryCost(target);
    // The odds start out shown, so the first click hides them all and the second brings them back.
    Click(fire.ShowOddsToggle);
    EXPECT_EQ(fire.OddsShown(), 0);
    Click(fire.ShowOddsToggle);
    EXPECT_GT(fire.OddsShown(), 0);
    Click(fire.FireBtn);
    Settle();
    EXPECT_EQ(Showing<MortarFireDialog>(), nullptr);
    EXPECT_FALSE(MortarOf(scene).IsLoaded);
    EXPECT_LT(scene.Session->ActualTerritoryCost(target), cost) << "a neighbour is always hit";
    // Catches the notice while it is still moving, which is why y is given a range and x only a
    // tolerance of 1. A further 2500 later it must be gone.
    Advance(300);
    const Object* notice = scene.GenericContainer().Find("MortarNotice");
    ASSERT_NE(notice, nullptr);
    const Vector2 at =
        scene.MapRender->MapCamera().SvgToCanvasWorld(scene.Session->Map().Territory(target).MiddlePoint());
    const Vector2 shown = notice->RectTransform().ScreenRect().Center();
    EXPECT_NEAR(shown.x, at.x, 1);
    EXPECT_GT(shown.y, at.y - 23) << "the outcome rises from just below the territory's middle";
    EXPECT_LT(shown.y, at.y + 30);
    Advance(2500);
    EXPECT_EQ(scene.GenericContainer().Find("MortarNotice"), nullptr) << "the notice removes itself";
    // Passes if no handler is set or if the one set declines the target. The first operand also
    // keeps an empty function from being called.
    EXPECT_FALSE(scene.MortarFireTapsOpt && scene.MortarFireTapsOpt(target)) << "the map's taps are no longer taken";
}

// The fire dialog aims only while it is open: a tap during its closing is the map's, and a field hospital's window
// opened over it puts it away, so that the taps go to the window in sight.
TEST_F(AMortarOwner, TheFireDialogLetsGoOfTheTapsAsItClosesOrAnotherPickerOpens) {
    KelvSessionScene& scene = OpenWithMortar({100});
    MortarOf(scene).IsLoaded = true;
    const TerritoryIDType target = Neighbour(scene);
    // One army more than the cost makes a plain tap conquer. The assertion below matters: without
    // it, a tap that did nothing could be blamed on the wrong cause.
    scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(target) + 1;
    ASSERT_TRUE(scene.SessionPlayer->CanConquer(target, false));
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    // No Settle follows, so the dialog is still on screen but closing when the tap arrives, which
    // is the moment under test.
    Shown<MortarFireDialog>().Close();
    ASSERT_TRUE(Shown<MortarFireDialog>().IsClosing());
    // Calls the scene's handler directly, so where the dialog stands on the screen plays no part.
    scene.TerritoryClicked(target);
    EXPECT_TRUE(scene.SessionPlayer->Owns(target)) << "the tap conquers";
    Settle();
    EXPECT_EQ(Showing<MortarFireDialog>(), nullptr);

    // Conquering spent no shot, so the mortar is still loaded and the fire dialog opens again.
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    ASSERT_NE(Showing<MortarFireDialog>(), nullptr);
    std::optional<TerritoryIDType> hospitalAt;
    scene.OpenFieldHospitalDialog([&](TerritoryIDType t) { hospitalAt = t; });
    Settle();
    EXPECT_EQ(Showing<MortarFireDialog>(), nullptr) << "the fire dialog is put away";
    EXPECT_TRUE(MortarOf(scene).IsLoaded) << "unfired";
    // Home is no target for the mortar but is accepted here, and the callback receives it only
    // after Submit.
    scene.TerritoryClicked(Home);
    Click(Shown<FieldHospitalDialog>().SubmitBtn);
    EXPECT_EQ(hospitalAt, Home);
}

// However the fire dialog is reached, from the loading dialog's Fire! or from the mortar itself, one aims at a time.
TEST_P(AMortarOwnerAtEachSize, AimsFromOneFireDialogHoweverItWasOpened) {
    KelvSessionScene& scene = OpenWithMortar({100});
    // The mortar is not loaded yet, so this opens the loading dialog. Loading it by hand and
    // refreshing then makes its button lead to the fire dialog.
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    MortarDialog& dialog = Shown<MortarDialog>();
    MortarOf(scene).IsLoaded = true;
    dialog.Refresh();
    Click(dialog.LoadOrFireBtn);
    Settle();
    EXPECT_EQ(Showing<MortarDialog>(), nullptr);
    const MortarFireDialog* first = Showing<MortarFireDialog>();
    ASSERT_NE(first, nullptr);

    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    int open = 0;
    // Counts over the container's children, because Showing gives back a single dialog and could
    // not tell one from two. One that is on its way out is not counted.
    for (const Object* child : scene.GenericContainer().Children()) {
        if (const auto* fire = child->Get<MortarFireDialog>(); fire && fire->IsOpenOrOpening()) {
            ++open;
        }
    }
    EXPECT_EQ(open, 1) << "the second replaces the first";
    // Looked up afresh, since the dialog found earlier has been replaced.
    MortarFireDialog& fire = Shown<MortarFireDialog>();
    const TerritoryIDType target = Neighbour(scene);
    TapTerritory(scene, target);
    EXPECT_EQ(fire.Selected(), target);
    EXPECT_TRUE(fire.FireBtn->IsInteractable());
}

// The dialog takes its side of the screen, and the map moves so that every territory in reach shows beside it, where
// the next tap can aim at it: on a phone the dialog stood over the lower half of the map, and on either screen over
// what lay across the sea. From the first level's start, at the left of the map, and from its easternmost territory.
TEST_P(AMortarOwnerAtEachSize, ShowsEveryTerritoryInReachBesideTheFireDialog) {
    // Spelled out as a std::function because the braced list below needs both entries to have one
    // type. On a tie the first territory met stays, and the map must hold at least one for the
    // final dereference.
    const std::function<TerritoryIDType(const MapDetails&)> easternmost = [](const MapDetails& map) {
        std::optional<TerritoryIDType> found;
        for (const auto& [t, details] : map.Territories) {
            if (!found || details.MiddlePoint().X > map.Territory(*found).MiddlePoint().X) {
                found = t;
            }
        }
        return *found;
    };
    for (const auto& home : {std::function<TerritoryIDType(const MapDetails&)>(), easternmost}) {
        KelvSessionScene& scene = OpenWithMortar({100}, home);
        MortarOf(scene).IsLoaded = true;
        scene.OpenMortarDialog(MortarOf(scene));
        Advance(1000);
        Settle();
        MortarFireDialog& fire = Shown<MortarFireDialog>();
        ASSERT_GT(fire.OddsShown(), 0);
        // Checked as it opens, and again once a target's details have grown the dialog.
        std::optional<TerritoryIDType> first;
        // The tap that ends the first pass picks the target for the second. Both rectangles are
        // read again in each pass, since the dialog may have grown and the map may have moved.
        for (const char* when : {"as it opens", "with a target picked"}) {
            const Rect dialog = fire.Owner().RectTransform().ScreenRect();
            const Rect map = scene.GenericContainer().RectTransform().ScreenRect();
            int inReach = 0;
            for (const auto& [t, details] : scene.Session->Map().Territories) {
                // A territory without an odds label is out of reach and may lie anywhere. Counting
                // the others against OddsShown makes sure that no label was missed.
                if (!fire.OddsLabelOf(t)) {
                    continue;
                }
                ++inReach;
                // Keeps the first territory found, in the second pass too, so the same target is
                // tapped both times.
                first = first.value_or(t);
                const Vector2 at = scene.MapRender->MapCamera().SvgToCanvasWorld(details.MiddlePoint());
                EXPECT_TRUE(map.Contains(at)) << details.Name << " is off the screen " << when;
                EXPECT_FALSE(dialog.Contains(at)) << details.Name << " is under the dialog " << when;
            }
            EXPECT_EQ(inReach, fire.OddsShown());
            ASSERT_TRUE(first);
            TapTerritory(scene, *first);
            ASSERT_EQ(fire.Selected(), first);
        }
        test::SaveAsShown(*this, home ? "idle-mortar-fire-east" : "idle-mortar-fire-west");
        Click(Shown<MortarFireDialog>().CancelBtn);
    }
}

TEST_F(AMortarOwner, RechecksTheTargetAtTheClickWhenItWasTakenMeanwhile) {
    KelvSessionScene& scene = OpenWithMortar({100});
    MortarOf(scene).IsLoaded = true;
    scene.OpenMortarDialog(MortarOf(scene));
    Settle();
    MortarFireDialog& fire = Shown<MortarFireDialog>();
    const TerritoryIDType target = Neighbour(scene);
    TapTerritory(scene, target);
    ASSERT_TRUE(fire.FireBtn->IsInteractable());

    // Automatic conquest takes the target while the dialog is open.
    scene.SessionPlayer->Armies = scene.Session->ActualTerritoryCost(target) + 1;
    scene.SessionPlayer->ConquerTerritory(target, false, 0);
    Click(fire.FireBtn);
    Settle();
    EXPECT_TRUE(MortarOf(scene).IsLoaded) << "nothing was fired";
    EXPECT_EQ(fire.FireDetailsLabel->Text(), "You already own this territory");
    EXPECT_FALSE(fire.FireBtn->IsInteractable());

    // The automatic mortar fires the shot while the dialog is open.
    const TerritoryIDType other = Neighbour(scene);
    TapTerritory(scene, other);
    ASSERT_TRUE(fire.FireBtn->IsInteractable());
    const double cost = scene.Session->ActualTerritoryCost(other);
    // Again no Refresh: the click itself must notice that the shot is gone. The unchanged cost
    // below shows that nothing hit the territory.
    MortarOf(scene).IsLoaded = false;
    Click(fire.FireBtn);
    Settle();
    EXPECT_EQ(Showing<MortarFireDialog>(), nullptr);
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("already fired")));
    EXPECT_DOUBLE_EQ(scene.Session->ActualTerritoryCost(other), cost);
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, AMortarOwnerAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         test::ScreenSizeName());

}  // namespace
}  // namespace quorvel
