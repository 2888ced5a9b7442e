/*
 * Opens the custom scenario editor and viewer in a test client and checks what they put into the
 * scenario, onto the map and on the screen. The fixture loads one map, opens a screen through its
 * Init and waits until the client shows it; scenarios that the editor hands back gather in Saved.
 * Tests change the scenario either by direct calls or by taps and keys, and a tap needs a
 * territory whose middle is not covered by another object. The viewer is opened with and without a
 * game, and at a desktop and a phone size, with one viewer closed before the next is awaited.
 */
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/screens/scenarios/add_special_unit_dialog.hpp"
#include "client/screens/scenarios/custom_scenario_editor.hpp"
#include "client/screens/scenarios/custom_scenario_viewer.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/dropdown.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/platform/events.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"

namespace quorvel {
namespace {

using engine::KeyCode;

// The map is shared with each screen that the helpers open, so an id taken from Map->Territories
// is a valid key in the editor's scenario, in its view model and in a scenario built here from the
// same map.
struct ScenarioScreens : testing::Test, test::TestClient {
    std::shared_ptr<const MapDetails> Map;
    // Grows by one each time the editor calls the save callback, so its size tells a save that
    // went through from one that was refused or cancelled.
    std::vector<CustomScenario> Saved;

    // The maps are installed before one is asked for. The map's id comes from the default built-in
    // template, so the tests name no map of their own.
    ScenarioScreens() {
        test::InstallPackagedMaps();
        Map = test::PackagedMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID);
    }

    CustomScenarioEditor& OpenEditor(const CustomScenario* startWith = nullptr, bool isLevel = false) {
        // The save callback copies the scenario into the fixture, which lets a test read it after
        // the editor has closed. The other callback shows the map's own amount for a bonus, as
        // there is no game here whose value could replace it.
        CustomScenarioEditor::Init(
            Map, startWith, [this](const CustomScenario& saved) { Saved.push_back(saved); },
            [](const BonusDetails& bonus) { return std::to_string(bonus.Amount); }, true, isLevel, Stack());
        // Init hands back no screen, so the editor is looked up once the client shows it. Without
        // the wait the dereference below could meet a null pointer.
        Ui.WaitUntil([this] { return Showing<CustomScenarioEditor>() != nullptr; });
        Settle();
        return *Showing<CustomScenarioEditor>();
    }

    // Counts from zero in the order in which the map's dictionary is walked, whether the territory
    // can be seen or not. The caller keeps n below the number of territories, as std::next does
    // not stop at the end.
    TerritoryIDType Nth(std::size_t n) const { return *std::next(Keys(Map->Territories).begin(), n); }

    /// A scenario of the map whose first territory is the only one given to a slot.
    CustomScenario OneSlotScenario() const {
        CustomScenario scenario(*Map);
        scenario.Territories.at(Nth(0)).Slot = SlotType(0);
        return scenario;
    }

    /// The scenario's viewer, opened by itself on a screen of this size.
    CustomScenarioViewer& OpenViewerAt(const engine::ScreenInfo& screen, const CustomScenario& scenario) {
        // The size is set before the viewer is opened, so its first layout is already the one for
        // this screen. The null game makes the viewer show the scenario alone.
        Ui.Resize(screen);
        CustomScenarioViewer::Init(Map, scenario, nullptr, Stack());
        Ui.WaitUntil([this] { return Showing<CustomScenarioViewer>() != nullptr; });
        Settle();
        return *Showing<CustomScenarioViewer>();
    }

    /// The nth territory whose middle is in sight, beside the panel.
    TerritoryIDType InSight(CustomScenarioEditor& editor, std::size_t n) {
        // Screen points are read off the drawn map, so pending layout and movement have to finish
        // first.
        Settle();
        for (TerritoryIDType id : Keys(Map->Territories)) {
            // A territory under the panel hits some other object and does not count. The order of
            // the conditions matters, since n is lowered only for a territory in sight: with n = 1
            // the first one in sight finds 1 and leaves 0, and the second finds 0 and is returned.
            const engine::Object* hit = engine::HitTest(editor.Map().ScreenPointOf(id).value());
            if (hit && hit->Name() == "MapArea" && n-- == 0) {
                return id;
            }
        }
        // A fatal assertion can only be used in a function that returns void, so running out of
        // territories ends the test by an exception.
        throw std::runtime_error("Too few territories in sight");
    }

    /// A tap on the drawn map, in the middle of the territory.
    void Tap(CustomScenarioEditor& editor, TerritoryIDType id) {
        Settle();
        const engine::Vector2 point = editor.Map().ScreenPointOf(id).value();
        const engine::Object* hit = engine::HitTest(point);
        // A failed assertion leaves this helper but not the test that called it. The message
        // therefore names the object in the way, which explains the failures that follow further
        // down.
        ASSERT_TRUE(hit && hit->Name() == "MapArea")
            << (hit ? hit->Name() : "nothing") << " at " << point.x << "," << point.y;
        Ui.ClickAt(point);
        Settle();
    }
};

TEST_F(ScenarioScreens, AScenarioOfAnotherMapIsSetAsideForANeutralOneThatIsDrawnOnTheMap) {
    CustomScenario other;
    other.Populate(999'999, 0, 5);
    CustomScenarioEditor& editor = OpenEditor(&other);
    // A size equal to the map's and two armies on each neutral territory show that nothing of the
    // passed scenario was merged in.
    ASSERT_EQ(editor.Scenario.Territories.size(), Map->Territories.size());
    for (const CustomScenarioTerritory& territory : Values(editor.Scenario.Territories)) {
        ASSERT_EQ(territory.Slot, std::nullopt);
        ASSERT_EQ(territory.InitialArmies, 2);
    }
    // The view model is what the map draws from, so this catches an editor that replaces its
    // scenario without bringing the map up to date.
    const TerritorySvgObjectVM& drawn = editor.Map().VM().Territory(Nth(0));
    EXPECT_EQ(drawn.ArmiesCurrentlyShowing()->NumArmies(), 2);
    EXPECT_FALSE(editor.AddSpecialUnitBtn->IsInteractable()) << "nothing is selected yet";
}

TEST_F(ScenarioScreens, TypedArmiesAreClampedAndLettersSetTheSlotOfATappedTerritory) {
    CustomScenarioEditor& editor = OpenEditor();
    const TerritoryIDType first = InSight(editor, 0);
    Tap(editor, first);
    ASSERT_EQ(editor.Selection().size(), 1u);
    EXPECT_EQ(editor.SelectedObjectLabel->Text(),
              "Selected: " + RichTextUtility::Literal(Map->Territories.at(first).Name));
    // The scenario follows each change of the text, with no confirming step: 250000 is cut to
    // 100,000, -5 is raised to 0, and a lone minus sign, not yet a number, counts as 0.
    for (const auto& [typed, stored] : {std::pair{"250000", 100'000}, {"-5", 0}, {"-", 0}, {"37", 37}}) {
        editor.ArmiesBox->SetText(typed);
        EXPECT_EQ(editor.Scenario.Territories.at(first).InitialArmies, stored) << typed;
    }
    // The box is emptied first, so the 4 left after inserting "4x" can only come from the
    // insertion.
    editor.ArmiesBox->SetText("");
    editor.ArmiesBox->Insert("4x");
    EXPECT_EQ(editor.ArmiesBox->Text(), "4") << "letters are the slots' keys";

    // Slots are lettered from A as 0, so C is slot 2. The label on the map has to change with the
    // scenario.
    Press(KeyCode::C);
    EXPECT_EQ(editor.Scenario.Territories.at(first).Slot, SlotType(2));
    EXPECT_EQ(editor.Map().VM().Territory(first).StringCurrentlyShowing(), "C:");
    // N has two meanings, decided by what the territory holds. Z first gives it a slot other than
    // N's own; the first N then clears that slot, and the next one, on a neutral territory, sets
    // slot 13, counting from A as 0.
    Press(KeyCode::Z);
    Press(KeyCode::N);
    EXPECT_EQ(editor.Scenario.Territories.at(first).Slot, std::nullopt) << "N on a slot makes it neutral";
    Press(KeyCode::N);
    EXPECT_EQ(editor.Scenario.Territories.at(first).Slot, SlotType(13)) << "N on a neutral one makes it slot N";
}

TEST_F(ScenarioScreens, ManyTerritoriesShowWhatTheyShareAndABonusTogglesItsOwn) {
    CustomScenarioEditor& editor = OpenEditor();
    CustomScenario& scenario = editor.Scenario;
    const std::vector<TerritoryIDType> three{Nth(0), Nth(1), Nth(2)};
    // Armies and slots are written straight into the scenario before anything is selected, because
    // the box and the list take their contents from the territories as they are selected.
    scenario.Territories.at(three[0]).InitialArmies = 3;
    scenario.Territories.at(three[1]).InitialArmies = 3;
    scenario.Territories.at(three[2]).InitialArmies = 5;
    scenario.Territories.at(three[0]).Slot = SlotType(1);
    scenario.Territories.at(three[1]).Slot = SlotType(1);
    editor.MultiSelectToggle->SetIsOn(true);
    for (TerritoryIDType id : three) {
        editor.SelectTerritory(id);
    }
    EXPECT_EQ(editor.SelectedObjectLabel->Text(), "3 territories");
    EXPECT_EQ(editor.ArmiesBox->Text(), "") << "their armies differ";
    // Slot 1 reads as 2 in the list, one above the slot's own number.
    EXPECT_EQ(editor.SlotDropdown->Value(), 2) << "their slots differ, so the list keeps the first one's";
    // Typing writes to each selected territory, even where the box was blank because they
    // differed: 3, 3 and 5 all become 9.
    editor.ArmiesBox->SetText("9");
    for (TerritoryIDType id : three) {
        EXPECT_EQ(scenario.Territories.at(id).InitialArmies, 9);
    }

    const BonusDetails& bonus = *Values(Map->Bonuses).begin();
    editor.UnhandledClick({});
    EXPECT_EQ(editor.Selection().size(), 3u) << "a tap on the sea keeps a selection of many";
    // While many can be selected, the first call completes the bonus and the second, finding all
    // of it selected, removes it. Territories outside the bonus are not looked at here.
    editor.SelectBonus(bonus);
    editor.SelectBonus(bonus);
    for (TerritoryIDType id : bonus.Territories) {
        EXPECT_FALSE(editor.Selection().contains(id)) << "a bonus all selected is taken out";
    }
    // With the toggle off a bonus replaces the selection, so the count is exactly the bonus's own,
    // whatever was left of the three. A tap on the sea now clears it too.
    editor.MultiSelectToggle->SetIsOn(false);
    editor.SelectBonus(bonus);
    EXPECT_EQ(editor.Selection().size(), bonus.Territories.size());
    EXPECT_EQ(editor.SelectedObjectLabel->Text(), "Bonus: " + RichTextUtility::Literal(bonus.Name));
    editor.UnhandledClick({});
    EXPECT_TRUE(editor.Selection().empty());
}

TEST_F(ScenarioScreens, HoldingShiftSelectsManyForAsLongAsItIsHeld) {
    CustomScenarioEditor& editor = OpenEditor();
    const TerritoryIDType first = InSight(editor, 0);
    const TerritoryIDType second = InSight(editor, 1);
    // Only the press is sent, so Shift stays held through the taps below until its release is sent
    // as a separate event.
    Ui.Send(engine::RawKey{.Key = KeyCode::Shift});
    EXPECT_TRUE(editor.MultiSelectToggle->IsOn());
    Tap(editor, first);
    Tap(editor, second);
    EXPECT_EQ(editor.Selection().size(), 2u);
    editor.UnhandledClick({.Shift = true});
    EXPECT_EQ(editor.Selection().size(), 2u) << "a tap on the sea with Shift held keeps the selection";
    Tap(editor, first);
    EXPECT_EQ(editor.Selection().size(), 1u) << "a second tap takes a territory out";

    Ui.Send(engine::RawKey{.Key = KeyCode::Shift, .Down = false});
    EXPECT_FALSE(editor.MultiSelectToggle->IsOn());
    // The selection held one territory before this tap and holds one after it, so the size alone
    // would not show that the second was replaced by the first.
    Tap(editor, first);
    EXPECT_EQ(editor.Selection().size(), 1u);
    EXPECT_TRUE(editor.Selection().contains(first));
}

TEST_F(ScenarioScreens, CopyToAllKeepsEveryTerritorysUnitsAndAskesFirst) {
    CustomScenarioEditor& editor = OpenEditor();
    const TerritoryIDType first = InSight(editor, 0);
    const TerritoryIDType other = InSight(editor, 5);
    Tap(editor, other);
    Click(editor.AddSpecialUnitBtn);
    auto* picker = Showing<AddSpecialUnitDialog>();
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->AddSpecialUnitBtns.size(), 1u) << "outside a level only the commander";
    Click(picker->AddSpecialUnitBtns[0]);
    ASSERT_EQ(editor.Scenario.Territories.at(other).Units().size(), 1u);
    EXPECT_EQ(Showing<AddSpecialUnitDialog>(), nullptr);

    // The same steps as before, now on a territory that already has its commander: the refusal
    // comes from the picker, as an alert over it. Escape closes the alert alone.
    Click(editor.AddSpecialUnitBtn);
    Click(Showing<AddSpecialUnitDialog>()->AddSpecialUnitBtns[0]);
    EXPECT_EQ(AlertText(), "A territory cannot have more than one commander");
    Press(KeyCode::Escape);
    EXPECT_NE(Showing<AddSpecialUnitDialog>(), nullptr) << "the picker stays open";
    Click(Showing<AddSpecialUnitDialog>()->CancelBtn);

    Tap(editor, first);
    // Slot 2 and seven armies differ from the neutral two that the other territories start with,
    // so a copy can be told from an untouched territory.
    Press(KeyCode::C);
    editor.ArmiesBox->SetText("7");
    Click(editor.CopyToAllBtn);
    ASSERT_NE(AlertText(), std::nullopt);
    Click("Cancel");
    // Still the starting two, so no territory is written before the question is answered.
    EXPECT_EQ(editor.Scenario.Territories.at(other).InitialArmies, 2);
    Click(editor.CopyToAllBtn);
    Click("Yes, set the entire map");
    for (const CustomScenarioTerritory& territory : Values(editor.Scenario.Territories)) {
        ASSERT_EQ(territory.Slot, SlotType(2));
        ASSERT_EQ(territory.InitialArmies, 7);
    }
    EXPECT_EQ(editor.Scenario.Territories.at(other).Units().size(), 1u);
}

TEST_F(ScenarioScreens, OnlyAScenarioThatPassesItsChecksIsHandedBackAndCancelHandsNothing) {
    CustomScenario start(*Map);
    CustomScenarioEditor& editor = OpenEditor(&start);
    const TerritoryIDType first = InSight(editor, 0);
    const TerritoryIDType second = InSight(editor, 3);
    // Only one territory gets a slot, which makes the first save fail its checks. The editor has
    // to stay open with that slot kept, since the second half of the test builds on it.
    Tap(editor, first);
    Press(KeyCode::A);
    Click(editor.SaveBtn);
    EXPECT_NE(AlertText(), std::nullopt) << "one slot is not a game";
    Press(KeyCode::Escape);
    EXPECT_TRUE(Saved.empty());
    ASSERT_EQ(Showing<CustomScenarioEditor>(), &editor);

    Tap(editor, second);
    Press(KeyCode::B);
    Click(editor.SaveBtn);
    ASSERT_EQ(Saved.size(), 1u) << AlertText().value_or("");
    EXPECT_EQ(Saved[0].Territories.at(first).Slot, SlotType(0));
    EXPECT_EQ(Saved[0].Territories.at(second).Slot, SlotType(1));
    EXPECT_EQ(start.Territories.at(first).Slot, std::nullopt) << "the scenario passed in is not edited";
    EXPECT_EQ(Showing<CustomScenarioEditor>(), nullptr);

    // Reopened from what was just saved, the editor has to show slot B where it was put. Saved
    // staying at one entry shows that Cancel does not call the save callback.
    CustomScenarioEditor& again = OpenEditor(&Saved[0]);
    EXPECT_EQ(again.Scenario.Territories.at(second).Slot, SlotType(1));
    Click(again.CancelBtn);
    EXPECT_EQ(Saved.size(), 1u);
}

TEST_F(ScenarioScreens, ALevelOffersTheBossesToo) {
    // The second argument opens the editor for a level; that flag has to travel on to the dialog
    // for the number of buttons to grow from one to five.
    CustomScenarioEditor& editor = OpenEditor(nullptr, true);
    Tap(editor, InSight(editor, 0));
    Click(editor.AddSpecialUnitBtn);
    EXPECT_EQ(Showing<AddSpecialUnitDialog>()->AddSpecialUnitBtns.size(), 5u);
}

TEST_F(ScenarioScreens, TheViewerListsTheSlotsInOrderWithThePlayersWhoStillHoldThem) {
    CustomScenario scenario(*Map);
    // The slots run against the map's order, with 2 on the first territory and 0 on the second, so
    // labels sorted by slot cannot be mistaken for labels in the order of the territories.
    scenario.Territories.at(Nth(0)).Slot = SlotType(2);
    scenario.Territories.at(Nth(1)).Slot = SlotType(0);
    auto game = std::make_shared<GameZk>();
    // Bo and Cy share slot 2, but Bo has declined, so the label of slot C has to pass over the
    // earlier player and name Cy.
    for (const auto& [id, name, slot, state] : {std::tuple{1, "Ann", 0, GamePlayerState::Playing},
                                                {2, "Bo", 2, GamePlayerState::Declined},
                                                {3, "Cy", 2, GamePlayerState::Playing}}) {
        GamePlayer player;
        player.PlayerID = PlayerIDType(id);
        player.Player = GamePlayerPlayer{.PlayerID = PlayerIDType(id), .DisplayName = name};
        player.Slot = SlotType(slot);
        player.State = state;
        game->Players.emplace(PlayerIDType(id), player);
    }
    game->AdoptPlayers();
    auto settings = std::make_shared<GameSettings>();
    settings->MapID = Map->ID;
    const BonusDetails& raised = *std::next(Values(Map->Bonuses).begin());
    // The first bonus is set to 1, which changes nothing if the map already gives 1. The second is
    // set to three above the map's amount, so it differs for certain and the colour check has at
    // least one changed bonus.
    settings->OverriddenBonuses = {{(*Values(Map->Bonuses).begin()).ID, 1}, {raised.ID, raised.Amount + 3}};
    game->LinkSettings(settings);
    game->LinkMap(Map);

    CustomScenarioViewer::Init(Map, scenario, nullptr, Stack());
    Ui.WaitUntil([this] { return Showing<CustomScenarioViewer>() != nullptr; });
    CustomScenarioViewer& alone = *Showing<CustomScenarioViewer>();
    std::vector<std::string> names;
    for (const engine::Object* child : alone.SlotsContainer->Children()) {
        names.push_back(child->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"SlotLabel_0", "SlotLabel_2"}));
    EXPECT_EQ(alone.SlotLabel(SlotType(0)), "Slot A");
    const BonusDetails& bonus = *Values(Map->Bonuses).begin();
    EXPECT_EQ(alone.BonusText(bonus.ID),
              bonus.Amount == 1 ? "1 army per turn" : std::to_string(bonus.Amount) + " armies per turn");
    alone.SelectTerritory(Nth(0));
    EXPECT_NE(alone.SelectedObjectText->Text().find("This will be given to the player assigned to Slot C with"),
              std::string::npos);
    // The next wait looks for a viewer of the same type, so one left open would satisfy it at once
    // and be checked in place of the one with the game.
    alone.Close();
    Settle();

    CustomScenarioViewer::Init(Map, scenario, game, Stack());
    Ui.WaitUntil([this] { return Showing<CustomScenarioViewer>() != nullptr; });
    CustomScenarioViewer& withGame = *Showing<CustomScenarioViewer>();
    EXPECT_EQ(withGame.SlotLabel(SlotType(0)), "Slot A: " + RichTextUtility::Literal("Ann"));
    EXPECT_EQ(withGame.SlotLabel(SlotType(2)), "Slot C: " + RichTextUtility::Literal("Cy"))
        << "a player who declined holds no slot";
    EXPECT_EQ(withGame.BonusText(bonus.ID), "1 army per turn") << "the game's own value of the bonus";
    // A link stands out in white where the game's value is not the map's, the others keep the map's yellow.
    Ui.WaitUntil([&withGame] { return withGame.Map().VM().IsLoaded(); });
    for (const auto& link : withGame.Map().VM().BonusLinks()) {
        // Mirrors the two overrides: the raised bonus counts as changed outright, the first only
        // where the map's amount is not already 1.
        const bool changed = link->Bonus().ID == raised.ID || (link->Bonus().ID == bonus.ID && bonus.Amount != 1);
        EXPECT_EQ(link->StrokeColor(), changed ? 0xFFFFFF : 0xFFFF00) << link->Bonus().Name;
    }
}

// A mouse without a wheel zooms the scenario's map with the buttons in its corner, which a phone held upright, where
// the panel lies across that corner, goes without.
TEST_F(ScenarioScreens, TheViewerZoomsByTheButtonsInTheCornerThatThePanelLeavesFree) {
    const CustomScenario scenario = OneSlotScenario();
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        CustomScenarioViewer& viewer = OpenViewerAt(screen, scenario);
        // A screen higher than it is wide counts as the phone here, so the expectation follows the
        // shape of the screen and not a fixed size.
        const bool phone = screen.Size.x < screen.Size.y;
        EXPECT_EQ(Ui.Has("PlusButton"), !phone) << screen.Size.x;
        if (!phone) {
            MapCamera& camera = viewer.Map().RootOpt()->MapCamera();
            const float distance = camera.Distance();
            Click("PlusButton");
            EXPECT_LT(camera.Distance(), distance);
            Click("MinusButton");
            // Minus has to undo plus. The tolerance is one percent of the starting distance, so
            // from 100 the camera may come back to anything between 99 and 101.
            EXPECT_NEAR(camera.Distance(), distance, distance * 0.01f);
            const engine::Rect panel = viewer.Panel->RectTransform().ScreenRect();
            const engine::Rect zoom = Ui.Find("PlusButton").RectTransform().ScreenRect();
            EXPECT_GT(zoom.X, panel.XMax()) << "beside the panel, not under it";
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << screen.Size.x;
        // Closed before the next size, or OpenViewerAt would find this viewer still showing and
        // return it.
        viewer.Close();
        Settle();
    }
}

// A tapped territory opens in the inspector over the map at either size, which leaves the panel to be tapped.
TEST_F(ScenarioScreens, TheViewersInspectorOpensBesideThePanelAtEachSize) {
    const CustomScenario scenario = OneSlotScenario();
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        CustomScenarioViewer& viewer = OpenViewerAt(screen, scenario);
        std::optional<engine::Vector2> inSight;
        for (const TerritoryIDType id : Keys(Map->Territories)) {
            // A territory may have no point on the screen at all, so the point is tested before it
            // is used, and the search goes on to one whose middle hits the map.
            const std::optional<engine::Vector2> point = viewer.Map().ScreenPointOf(id);
            const engine::Object* hit = point ? engine::HitTest(*point) : nullptr;
            if (hit && hit->Name() == "MapArea") {
                inSight = point;
                break;
            }
        }
        ASSERT_TRUE(inSight.has_value()) << screen.Size.x;
        Ui.ClickAt(*inSight);
        Settle();
        ASSERT_TRUE(Ui.Has("MapInspectorOverlay")) << screen.Size.x;
        const engine::Rect panel = viewer.Panel->RectTransform().ScreenRect();
        const engine::Rect inspector = Ui.Find("MapInspectorOverlay").RectTransform().ScreenRect();
        EXPECT_FALSE(inspector.Overlaps(panel)) << screen.Size.x;
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << screen.Size.x;
        // Pictures are written only when the variable names a folder, so an ordinary run leaves no
        // files behind.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) /
                              fmt::format("scenario-viewer-{}x{}.png", screen.Size.x, screen.Size.y));
        }
        // Clicked while the inspector is still open, which shows that the panel's own button can
        // be reached beside it.
        Click(viewer.CloseBtn);
        Settle();
        EXPECT_EQ(Showing<CustomScenarioViewer>(), nullptr) << screen.Size.x;
    }
}

}  // namespace
}  // namespace quorvel
