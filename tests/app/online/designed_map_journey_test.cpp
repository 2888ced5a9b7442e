#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/create/game/create_game_scene.hpp"
#include "client/screens/create/maps/map_browser_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/maps/change_state_scene.hpp"
#include "client/screens/maps/designer/bonuses_dialogs.hpp"
#include "client/screens/maps/designer/designer_3d_settings_dialog.hpp"
#include "client/screens/maps/designer/designer_overlay.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/screens/maps/designer/distributions_dialogs.hpp"
#include "client/screens/maps/designer/links_dialog.hpp"
#include "client/screens/maps/map_design_scene.hpp"
#include "client/screens/maps/map_family_scene.hpp"
#include "client/screens/maps/map_scene.hpp"
#include "client/screens/quickmatch/quickmatch_scene.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/scene/object.hpp"
#include "server/game_server.hpp"
#include "server/maps/map_files.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/server_core.hpp"
#include "server/quickmatch/quickmatch_service.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/server_process.hpp"
#include "tests/support/paths.hpp"

namespace quorvel {
namespace {

constexpr const char* kDesignedMapPassword = "Map-Password-5521";
constexpr int kTerritories = 12;

TerritoryIDType Tid(int id) {
    return TerritoryIDType(id);
}

/// Twelve square islands in two rows, and the link of the bonus that the designer will add.
std::string DozenIslands() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="700" height="290">)";
    for (int id = 1; id <= kTerritories; ++id) {
        const int x = 20 + ((id - 1) % 6) * 110;
        const int y = id <= 6 ? 20 : 140;
        svg += fmt::format(R"(<path id="Territory_{}" d="M{} {}h90v100h-90z" fill="#d8c89a" stroke="#403020"/>)", id, x,
                           y);
    }
    return svg + R"(<rect id="BonusLink_Region1" x="20" y="255" width="200" height="24" fill="#8a5"/></svg>)";
}

/// The journey runs on each device's screen: the desktop's size at a scale of 1.78, where taps must still select the
/// territory under them, and the phone's, where the designer's panel stands below the map.
constexpr engine::ScreenInfo kScaledDesktop{.Size = {2278, 1424}, .Scale = 1.78f};
/// A phone's screens are looked at as its player sees them, never made a desktop's in between.
constexpr test::LookSize kOnThePhone[] = {{"390x844", test::kPhoneScreen}};

struct DesignedMapJourney : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    DesignedMapJourney() {
        Screen = GetParam();
        if (OnAPhone()) {
            LookSizes = kOnThePhone;
        }
    }

    bool OnAPhone() const { return Screen.Size.x < Screen.Size.y; }
    /// A phone's player touches the map with fingers, a desktop's with the mouse.
    int Finger(int which = 0) const { return OnAPhone() ? which : engine::kMousePointer; }

    MapDetails OnTheServer(MapFamilyIDType family) {
        return Server->Core().Db.Read(
            [&](server::Transaction& db) { return server::DesignedMaps(db).MapsIn(family).at(0); });
    }

    static engine::Vector2 ScreenPointOf(DesignerScene& designer, TerritoryIDType id) {
        const TerritoryDetails& territory = designer.Map->Territories.at(id);
        return designer.MapRender()->MapCamera().MapToScreen(
            {territory.MiddlePointX / 100, -territory.MiddlePointY / 100, 0});
    }
    /// Whether a tap on the territory's middle lands on the map, rather than on the panel or off the window.
    static bool WithinReach(DesignerScene& designer, TerritoryIDType id) {
        const engine::Object* hit = engine::HitTest(ScreenPointOf(designer, id));
        return hit && hit->Name() == "MapArea";
    }
    bool AllWithinReach(DesignerScene& designer) {
        Game().Settle();
        for (int id = 1; id <= kTerritories; ++id) {
            if (!WithinReach(designer, Tid(id))) {
                return false;
            }
        }
        return true;
    }
    /// What the panel leaves of the map in view.
    static engine::Rect FreeArea(DesignerScene& designer) {
        return designer.MapArea->RectTransform().ScreenRect().Inset(designer.GetScene()->ReservedSpace);
    }
    float Distance(DesignerScene& designer) {
        Game().Settle();
        return designer.MapRender()->MapCamera().Distance();
    }
    /// Drags the map from the middle of what the panel leaves in view, as a player's finger moves it.
    void Pan(DesignerScene& designer, engine::Vector2 by) {
        Game().Settle();
        const engine::Vector2 middle = FreeArea(designer).Center();
        Game().Ui.Drag(middle, middle + by, Finger());
        Game().Settle();
    }
    /// Drags the map until the territory is within reach of a tap, a few steps at most, as a player brings it into
    /// view: whether it is.
    bool BringIntoReach(DesignerScene& designer, TerritoryIDType id) {
        for (int drag = 0; drag < 8 && !WithinReach(designer, id); ++drag) {
            const engine::Vector2 most = FreeArea(designer).Size() * 0.4f;
            const engine::Vector2 toward = FreeArea(designer).Center() - ScreenPointOf(designer, id);
            Pan(designer, glm::clamp(toward, -most, most));
        }
        return WithinReach(designer, id);
    }
    /// A step closer or farther: the zoom buttons on a desktop, two fingers spread or pinched on a phone.
    void Zoom(DesignerScene& designer, bool closer) {
        Game().Settle();
        if (OnAPhone()) {
            const engine::Vector2 middle = FreeArea(designer).Center();
            const float from = closer ? 50 : 100;
            const float to = closer ? 100 : 50;
            for (int finger = 0; finger < 2; ++finger) {
                Game().Ui.Pointer(engine::PointerPhase::Down, middle + engine::Vector2(finger ? from : -from, 0),
                                  finger);
            }
            constexpr int kSteps = 10;
            for (int step = 1; step <= kSteps; ++step) {
                const float spread = std::lerp(from, to, static_cast<float>(step) / kSteps);
                for (int finger = 0; finger < 2; ++finger) {
                    Game().Ui.Pointer(engine::PointerPhase::Move,
                                      middle + engine::Vector2(finger ? spread : -spread, 0), finger);
                }
            }
            for (int finger = 0; finger < 2; ++finger) {
                Game().Ui.Pointer(engine::PointerPhase::Up, middle + engine::Vector2(finger ? to : -to, 0), finger);
            }
        } else {
            Click(closer ? "PlusButton" : "MinusButton");
        }
        Game().Ui.Advance(TimeSpan::FromSeconds(1));
        Game().Settle();
    }
    void Tap(DesignerScene& designer, TerritoryIDType id) {
        Game().Settle();
        const engine::Vector2 point = ScreenPointOf(designer, id);
        if (OnAPhone()) {
            Game().Ui.Pointer(engine::PointerPhase::Down, point, Finger());
            Game().Ui.Pointer(engine::PointerPhase::Up, point, Finger());
        } else {
            Game().Ui.ClickAt(point);
        }
        Game().Settle();
    }
    void DragBetween(DesignerScene& designer, TerritoryIDType from, TerritoryIDType to) {
        Game().Settle();
        Game().Ui.Drag(ScreenPointOf(designer, from), ScreenPointOf(designer, to), Finger());
        Game().Settle();
    }
    /// A quick-match pool of one duel on the map, its territories dealt out, as those who run the pools set it up.
    void MakePool(MapIDType mapID, PlayerIDType owner) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            GameTemplate played = PlayersTemplate("Isles duel", owner);
            played.DistributionModeID = DistributionIDType(0);
            played.MapID = mapID;
            const TemplateIDType duel = server::Templates(db).Create(played);
            db.Execute("DELETE FROM quickmatch_templates");
            server::QuickmatchService::DefineFixed(db, duel, 2, 1, 1);
        });
    }
    void SignInAs(const std::string& email) { SignInWithEmail(email, kDesignedMapPassword); }
    void PlayNow() {
        Click("Multi-player");
        Click("Quick-match");
        Await();
        if (Game().Ui.Has("Got it")) {
            Click("Got it");
        }
        Click(Game().Shown<QuickmatchScene>().PlayNowBtn);
    }

    /// The version's row on the family's screen, as the designer opens it.
    DesignerScene& Design(const std::string& mode = "2d") {
        const std::vector<MapFamilyRow*> rows =
            Game().Shown<MapFamilyScene>().MapFamilyRows->GetAllInChildren<MapFamilyRow>();
        Click(rows.at(0)->EditBtn);
        Await();
        EXPECT_THAT(Game().AlertText(), testing::Optional(std::string("Do you want to enable 3d mode?")));
        Click(mode);
        Await();
        EXPECT_EQ(Game().AlertText(), std::nullopt);
        // The designer opens once its map is drawn, which a slow machine does after the reply has settled.
        Game().Ui.WaitUntil([this] { return Game().SceneName() == "Map Designer"; }, TimeSpan::FromSeconds(20));
        EXPECT_EQ(Game().SceneName(), "Map Designer") << "the tab's title";
        return Game().Shown<DesignerScene>();
    }
};

TEST_P(DesignedMapJourney, AMapIsDesignedByClicksFromTheServersOwnDrawingPublishedAndFoundByAnotherPlayer) {
    Start();
    SignUp("Ada Maps", "ada@maps.example", kDesignedMapPassword);
    Click("AccountBtn");
    Click("Map development");
    PickFile("islands.svg", DozenIslands());
    Click("Add new map");
    Game().Fill(Game().Shown<MapFamilyNameDescriptionScene>().NameBox, "Dozen Isles");
    Click("Save");
    Await();
    Click("Open");
    ASSERT_EQ(Game().SceneName(), "Map versions");
    const MapFamilyIDType familyID = Game().Shown<MapFamilyScene>().Family().ID;
    const MapDetails uploaded = OnTheServer(familyID);
    const std::filesystem::path drawing =
        server::DrawingFile(Server->Core().Options, uploaded.ID, uploaded.VisionRevision);
    ASSERT_TRUE(std::filesystem::exists(drawing)) << "the server made the drawing that clients tessellate";

    // The designer downloads the drawing from the server and tessellates it on the device.
    DesignerScene& designer = Design();
    ASSERT_EQ(designer.Map->Territories.size(), static_cast<std::size_t>(kTerritories));
    EXPECT_TRUE(designer.IsDirty()) << "center points were filled from the outlines";
    EXPECT_FLOAT_EQ(designer.Map->Territories.at(Tid(1)).MiddlePointX, 65);
    Look("designer-opened");

    Click(designer.ValidateBtn);
    Dismiss("Territory_1 (Unnamed) does not connect to any others");

    // Names, typed into the box after a tap, from the top row down, the map dragged where it must be to reach each.
    for (int id = 1; id <= kTerritories; ++id) {
        ASSERT_TRUE(BringIntoReach(designer, Tid(id))) << "Isle " << id << " is out of reach";
        Tap(designer, Tid(id));
        ASSERT_EQ(designer.SelectedTerritories.size(), 1u);
        ASSERT_TRUE(designer.SelectedTerritories.contains(Tid(id))) << id;
        Game().Fill(designer.NameBox, fmt::format("Isle {}", id));
        if (id == 1) {
            Look("designer-top-row-named");
        }
    }
    EXPECT_EQ(designer.Map->Territories.at(Tid(3)).Name, "Isle 3");

    // Closer, the map follows the finger that drags it; then zoomed out until every territory is within reach.
    const float opened = Distance(designer);
    Zoom(designer, true);
    Zoom(designer, true);
    const float closer = Distance(designer);
    EXPECT_LT(closer, opened * 0.9f);
    const engine::Vector2 before = ScreenPointOf(designer, Tid(4));
    Pan(designer, {-60, 40});
    EXPECT_NEAR(glm::distance(ScreenPointOf(designer, Tid(4)), before + engine::Vector2(-60, 40)), 0, 2);
    // The map's far corners, the top row's first isle and the bottom row's last, are reached by dragging.
    for (const int corner : {1, kTerritories}) {
        ASSERT_TRUE(BringIntoReach(designer, Tid(corner))) << "Isle " << corner << " is out of reach";
        Tap(designer, Tid(corner));
        EXPECT_TRUE(designer.SelectedTerritories.contains(Tid(corner))) << corner;
        if (corner == 1) {
            Look("designer-zoomed-in");
        }
    }
    for (int i = 0; i < 6 && !AllWithinReach(designer); ++i) {
        Zoom(designer, false);
    }
    ASSERT_TRUE(AllWithinReach(designer)) << "the whole map in view";
    EXPECT_GT(Distance(designer), closer * 1.1f);

    // A to B both ways, then a chain through all twelve.
    Click(designer.ConnectDirectBtn);
    DragBetween(designer, Tid(1), Tid(2));
    EXPECT_TRUE(designer.Map->Territories.at(Tid(1)).ConnectsTo(Tid(2)));
    EXPECT_TRUE(designer.Map->Territories.at(Tid(2)).ConnectsTo(Tid(1)));
    DragBetween(designer, Tid(2), Tid(1));
    EXPECT_FALSE(designer.Map->Territories.at(Tid(1)).ConnectsTo(Tid(2)));
    for (int id = 1; id < kTerritories; ++id) {
        DragBetween(designer, Tid(id), Tid(id + 1));
    }
    Click(designer.ShowAllConnectionsBtn);
    EXPECT_EQ(designer.MapOverlay()->ConnectionLines().size(), static_cast<std::size_t>(kTerritories - 1));
    Look("designer-connected");

    // A bonus: 1001 is refused, 5 is taken, and the drawing's link for it is found.
    Click(designer.BonusesBtn);
    BonusesDialog& bonuses = Game().Shown<BonusesDialog>();
    Click(bonuses.AddBonusBtn);
    BonusDialog& form = Game().Shown<BonusDialog>();
    Game().Fill(form.BonusName, "Region 1");
    Game().Fill(form.ArmiesBox, "1001");
    Click(form.SubmitBtn);
    Dismiss("Bonuses cannot award more than 1000 armies per turn");
    EXPECT_TRUE(designer.Map->Bonuses.empty());
    Game().Fill(form.ArmiesBox, "5");
    Click(form.SubmitBtn);
    ASSERT_EQ(designer.Map->Bonuses.size(), 1u);
    Click(form.CloseBtn);
    ASSERT_EQ(bonuses.Rows().size(), 1u);
    EXPECT_FALSE(bonuses.Rows().front()->MissingBonusLinkLabel->Owner().IsActiveInHierarchy())
        << "the drawing has BonusLink_Region1";
    Click(bonuses.CloseBtn);
    const BonusIDType bonus = Keys(designer.Map->Bonuses).front();
    Click(designer.SelectTerritoriesBtn);
    for (int id = 1; id <= 3; ++id) {
        Tap(designer, Tid(id));
        Click(designer.BonusToggles().at(bonus));
    }
    EXPECT_EQ(designer.Map->Bonuses.at(bonus).Territories, (std::vector{Tid(1), Tid(2), Tid(3)}));

    Click(designer.ValidateBtn);
    Dismiss("No problems detected.  Your map is good to go!");

    Click(designer.SaveBtn);
    Await();
    EXPECT_FALSE(designer.IsDirty());
    const MapDetails saved = OnTheServer(familyID);
    EXPECT_EQ(saved.Bonuses.size(), 1u);
    EXPECT_EQ(saved.IsReadyForPlaying(false, true), std::nullopt);
    EXPECT_EQ(saved.Territories.at(Tid(5)).Name, "Isle 5");
    EXPECT_TRUE(saved.Territories.at(Tid(12)).ConnectsTo(Tid(11)));
    EXPECT_FLOAT_EQ(saved.Territories.at(Tid(12)).MiddlePointY, 190) << "the center points found on the device";
    Click(designer.CloseBtn);
    ASSERT_EQ(Game().SceneName(), "Map versions");

    // Opened again, the map comes from the device's tessellation: without the server's file it still opens.
    const std::filesystem::path kept = PickedFiles.Path() / "served-drawing";
    std::filesystem::rename(drawing, kept);
    Click("refresh");
    Await();
    DesignerScene& again = Design();
    EXPECT_FALSE(again.IsDirty()) << "its center points were saved";
    EXPECT_EQ(again.Map->Bonuses.size(), 1u);
    EXPECT_EQ(again.Map->Territories.at(Tid(7)).Name, "Isle 7");
    std::filesystem::rename(kept, drawing);
    Look("designer-named-and-connected");

    // The designer's pages, each opened and closed without a change.
    Click(again.BonusesBtn);
    Look("designer-bonuses");
    Click(Game().Shown<BonusesDialog>().AddBonusBtn);
    Look("designer-bonus");
    Click(Game().Shown<BonusDialog>().CloseBtn);
    Click(Game().Shown<BonusesDialog>().CloseBtn);
    Click(again.DistributionsBtn);
    Look("designer-distributions");
    Click(Game().Shown<DistributionsDialog>().AddBtn);
    Look("designer-distribution");
    Click(Game().Shown<DistributionDialog>().CloseBtn);
    Click(Game().Shown<DistributionsDialog>().CloseBtn);
    Click(again.LinksBtn);
    Look("designer-links");
    Click(Game().Shown<LinksDialog>().CloseBtn);
    EXPECT_FALSE(again.IsDirty());
    Click(again.CloseBtn);

    // In 3-D the designer also offers the ground's settings.
    DesignerScene& raised = Design("3d");
    Click(raised.ThreeDSettingsDialogBtn);
    Look("designer-3d-settings");
    Click(Game().Shown<Designer3dSettingsDialog>().CancelBtn);
    EXPECT_FALSE(raised.IsDirty());
    Click(raised.CloseBtn);
    ASSERT_EQ(Game().SceneName(), "Map versions");

    // Ready, it is offered to the public, and those who look after the maps publish it.
    Click("Change state");
    Click(Game().Shown<ChangeStateScene>().PublicBtn);
    auto& checklist = Game().Shown<GoPublicChecklistScene>();
    for (const engine::ToggleRef& item : {checklist.BonusLinksToggle, checklist.NonTouchToggle, checklist.TestedToggle,
                                          checklist.TerritoriesBigEnoughToggle}) {
        Click(item);
    }
    Click("Submit");
    Await();
    Click(Game().Shown<TagsDialog>().CancelBtn);
    ASSERT_EQ(OnTheServer(familyID).StateForClient, MapState::RequestPublic);
    BackToMenu();

    // The operator makes Cat a map admin with the server's program. She finds the map waiting among her own, looks
    // at its version and publishes it.
    Start();
    SignUp("Cat Maps", "cat@maps.example", kDesignedMapPassword);
    const test::ServerCommandResult granted =
        test::RunServerCommand(ServerData.Path(), {"--grant-map-admin", "cat@maps.example"});
    ASSERT_EQ(granted.Status, 0) << granted.Output;
    Start();
    SignInAs("cat@maps.example");
    Click("AccountBtn");
    Click("Map development");
    Await();
    ASSERT_TRUE(Game().Shown<MapDesignScene>().ReviewSection->IsActiveInHierarchy());
    EXPECT_TRUE(Game().Ui.HasTextContaining("Dozen Isles"));
    Look("map-review-list");
    Click("Review");
    Await();
    ASSERT_EQ(Game().SceneName(), "Map versions");
    EXPECT_FALSE(Game().Shown<MapFamilyScene>().DeleteBtn->Owner().IsActiveInHierarchy()) << "the designer's alone";
    Look("map-review-versions");
    // She looks at the version in the designer before she judges it, as its designer drew it.
    LookAtTheVersionInReview([this] { Look("map-review-look"); });
    Click(Game().Shown<MapFamilyScene>().MapFamilyRows->GetAllInChildren<MapFamilyRow>().at(0)->ChangeModeBtn);
    Await();
    ChangeStateScene& review = Game().Shown<ChangeStateScene>();
    EXPECT_FALSE(review.TestingBtn->Owner().IsActiveInHierarchy());
    Look("map-review");
    Click(review.PublishBtn);
    ASSERT_EQ(Game().AlertText(), std::optional<std::string>("Publish this map for every player?  Its name and this "
                                                             "version can no longer be changed once it is public."));
    Click("Publish");
    Await();
    ASSERT_EQ(OnTheServer(familyID).StateForClient, MapState::Public);
    ASSERT_EQ(Game().SceneName(), "Map versions");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Public"));
    BackToMenu();

    // Another player finds it among the maps of a new game, and opens its page.
    Start();
    SignUp("Bob Maps", "bob@maps.example", kDesignedMapPassword);
    Click("Multi-player");
    Click("Create game");
    Click(Game().Shown<CreateGame>().ChangeMapBtn);
    Await();
    Game().Fill(Game().Shown<MapBrowserScene>().SearchBox, "Dozen");
    Game().Ui.Advance(TimeSpan::FromSeconds(2));
    Game().Settle();
    ASSERT_TRUE(Game().Ui.HasTextContaining("Dozen Isles")) << "the published map is listed";
    Look("map-browser-search");
    Click(Game().Ui.Find("MapBrowserMap").GetAllInChildren<engine::Button>().at(1)->Owner());
    Await();
    ASSERT_EQ(Game().SceneName(), "Map: Dozen Isles");
    EXPECT_TRUE(Game().Ui.HasTextContaining("12 territories, 1 bonus, 0 distribution modes"));
    Click("+ Favorite");
    Await();
    EXPECT_TRUE(Game().Ui.HasTextContaining("- Favorite"));
    BackToMenu();

    // Both play a duel on it. Neither device has the map's tessellation: each makes it from the served drawing.
    const MapIDType mapID = saved.ID;
    const PlayerIDType bob = SignIn::CurrentPlayer().ID;
    MakePool(mapID, bob);
    PlayNow();
    Await();

    Start();
    SignInAs("ada@maps.example");
    PlayNow();
    test::LevelPlayer& adas = EnterTheGame();
    EXPECT_EQ(adas.VM().Links.GameDetails().LinkedSettings().MapID, mapID);
    EXPECT_EQ(adas.Standing().Territories.size(), static_cast<std::size_t>(kTerritories));
    DeployAndCommit();
    LeaveTheGame();

    // Bob plays on a phone.
    Screen = test::kPhoneScreen;
    Start();
    SignInAs("bob@maps.example");
    Click("Multi-player");
    Click(Game().Shown<MultiPlayerTab>().RefreshBtn);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Quickmatch Isles duel"); },
                        TimeSpan::FromSeconds(20));
    Click("Quickmatch Isles duel");
    test::LevelPlayer& bobs = EnterTheGame();
    ASSERT_EQ(bobs.VM().Links.GameDetails().LinkedSettings().MapID, mapID);
    Game().Ui.Advance(TimeSpan::FromSeconds(1));
    Game().Settle();
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Game().Ui.SaveScreenshot(std::filesystem::path(folder) / "designed-map-game-phone.png");
    }
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    Look("designed-map-game");
    DeployAndCommit();
    Game().Ui.WaitUntil([&] { return bobs.VM().Links.GameDetails().NumberOfTurns >= 1; }, TimeSpan::FromSeconds(30));

    // Bob gives up; at the end of the game he rates the map from the dialog, and its page shows his rating.
    Click(bobs.Screen().MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I give up");
    Game().Ui.WaitUntil([&] { return bobs.VM().Links.IsFinished(); }, TimeSpan::FromSeconds(30));
    Game().Ui.WaitUntil([this] { return Game().Showing<EndGameDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EndGameDialog& ended = Game().Shown<EndGameDialog>();
    ASSERT_TRUE(ended.RateThisMapBtn->Owner().IsActiveInHierarchy());
    Click(ended.RateThisMapBtn);
    Await();
    // The window's own word for the wait, not the map page's.
    const std::string_view waited = R"(Starting with message "Loading..." ForLog=GetMapFamilyExtended)";
    EXPECT_EQ(std::ranges::count_if(Logging::GetBufferLines(),
                                    [&](const std::string& line) { return line.find(waited) != std::string::npos; }),
              1);
    auto& rating = Game().Shown<RateAndReviewMapDialog>();
    Click(rating.StarBtns[3]);
    Await();
    Look("end-game-rate-map");
    Click(rating.MapPageBtn);
    Await();
    ASSERT_EQ(Game().SceneName(), "Map: Dozen Isles");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Rated 4 / 5 (1 rating)"));
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, DesignedMapJourney, testing::Values(kScaledDesktop, test::kPhoneScreen),
                         test::SizeName);

}  // namespace
}  // namespace quorvel
