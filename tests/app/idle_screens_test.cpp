#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/idle/tabs/smelters/kelv_tab_body_smelters_and_crafters.hpp"
#include "client/idle/tabs/tech_tree/kelv_tab_body_tech_tree.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/map/view/army_numbers.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/format/svg_asset.hpp"
#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

// Every screen of the Idle mode that a player reaches by taps without a server, early in a level and far into a later
// one, is laid out without a fault at the desktop's size and the phone's, each at 1x and 2x. With QUORVEL_SCREENSHOTS
// naming a folder, each is also saved there at every size, to be looked at.

namespace quorvel {
namespace {

using namespace engine;

struct IdleScreens : testing::Test, test::TestApp {
    const ScopedRandomSeed Seed{1};
    int Shots = 0;

    KelvSessionScene& Scene() const { return Shown<KelvSessionScene>(); }
    KelvTabs& Tabs() const { return *Scene().Tabs; }

    void Rest() {
        Settle();
        Advance(500);
        Settle();
    }

    /// Checks what is showing at every size and saves it. `open`, where given, opens again what a resize closes; it
    /// is open when this is called, and left open.
    void Look(const std::string& name, const std::function<void()>& open = {}) {
        test::LookAtEachSize(*this, test::kEverySize, name, fmt::format("idle-{:02}-{}", ++Shots, name),
                             {.Rest = [this] { Rest(); }, .Open = open});
    }

    /// Closes the dialogs open over the session screen, and no more.
    void CloseDialogs() {
        for (int step = 0; step < 6 && OpenDialog(); ++step) {
            Press(KeyCode::Escape);
            Rest();
        }
        ASSERT_EQ(OpenDialog(), nullptr) << OpenDialog()->Owner().Name();
    }

    /// A dialog that is open, leaving aside the balloons, which close by themselves or by their own buttons.
    Dialog* OpenDialog() const {
        for (Dialog* dialog : Controller().Owner().GetAllInChildren<Dialog>()) {
            if (dialog->Owner().IsActiveInHierarchy() && !dynamic_cast<KelvBalloon*>(dialog)) {
                return dialog;
            }
        }
        return nullptr;
    }

    bool Shows(const ButtonRef& button) const { return button && button->Owner().IsActiveInHierarchy(); }

    /// Clicks the button where it shows, looks at what it opens, and closes that again.
    void LookBehind(ButtonRef& button, const std::string& name) {
        if (!Shows(button)) {
            ADD_FAILURE() << "no button for " << name;
            return;
        }
        Click(button);
        Rest();
        Look(name);
        CloseDialogs();
    }

    /// Opens a tab by its button, as the player does, and hands back its page.
    template <class Body>
    Body& OpenTab(ButtonRef& button, const std::string& name) {
        Click(button);
        Rest();
        Look(name);
        // An earlier level's screen may stay below on the stack with pages of its own.
        for (Body* body : Scene().Owner().template GetAllInChildren<Body>()) {
            if (body->Owner().IsActiveInHierarchy()) {
                return *body;
            }
        }
        throw std::runtime_error("the tab's page is not showing: " + name);
    }

    template <class T>
    T* FirstShowing(const View& within) const {
        for (T* each : within.Owner().template GetAllInChildren<T>()) {
            if (each->Owner().IsActiveInHierarchy()) {
                return each;
            }
        }
        return nullptr;
    }

    /// Taps a territory on the map, as the player does.
    void TapTerritory(TerritoryIDType t) {
        KelvSessionScene& scene = Scene();
        const PointVM middle = scene.Session->Map().Territories.at(t).MiddlePoint();
        scene.MapRender->MapCamera().AnimateTo(Rect::FromCenter({middle.X / 100, -middle.Y / 100}, {4, 4}), {}, true);
        Rest();
        Ui.ClickAt(scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0}));
        Rest();
    }

    /// Every tab of the panel that the level shows, and the dialogs that its buttons open.
    void LookAtEveryTab(const std::string& stage) {
        KelvTabs& tabs = Tabs();

        // The inspect tab, by a tap on the player's own territory.
        TapTerritory(*Scene().SessionPlayer->TerritoriesOwned().begin());
        Look(stage + "-tab-inspect");

        auto& camps = OpenTab<KelvTabBodyArmyCamps>(tabs.ArmyCampsBtn, stage + "-tab-camps");
        ASSERT_FALSE(camps.Rows().empty());
        if (Shows(camps.Rows().front()->UpgradeInfo)) {
            LookBehind(camps.Rows().front()->UpgradeInfo, stage + "-camp-upgrade");
        }
        if (Shows(camps.ModifiersBtn)) {
            LookBehind(camps.ModifiersBtn, stage + "-camp-modifiers");
        }
        if (auto* hospital = FirstShowing<KelvTabBodyHospitalRow>(camps)) {
            LookBehind(hospital->InfoBtn, stage + "-hospital");
        }
        if (auto* mercenaries = FirstShowing<KelvTabBodyMercenaryCampRow>(camps)) {
            LookBehind(mercenaries->OpenDialogBtn, stage + "-mercenary-camp");
        }

        if (Shows(tabs.MinesBtn)) {
            auto& mines = OpenTab<KelvTabBodyMines>(tabs.MinesBtn, stage + "-tab-mines");
            if (!mines.Rows().empty()) {
                LookBehind(mines.Rows().begin()->second->UpgradeInfo, stage + "-mine-upgrade");
            }
            for (auto& [button, name] :
                 {std::pair{&mines.StatsBtn, "-mine-stats"}, std::pair{&mines.UnclaimedPowersBtn, "-unclaimed-powers"},
                  std::pair{&mines.UndugdDigSitesBtn, "-undug-dig-sites"}}) {
                if (Shows(*button)) {
                    LookBehind(*button, stage + name);
                }
            }
        }
        if (Shows(tabs.ResourcesOreBtn)) {
            auto& ore = OpenTab<KelvTabBodyResources>(tabs.ResourcesOreBtn, stage + "-tab-ore");
            // The sale's controls take the place of the hint once a resource is chosen.
            if (!ore.Rows().empty()) {
                Click(ore.Rows().front()->SelectBtn);
                Rest();
                Look(stage + "-ore-selected");
                // On a phone the chosen row broke onto a second line.
                const auto height = [](const KelvTabBodyResourceRow* row) {
                    return row->Owner().RectTransform().ScreenRect().Height;
                };
                for (const engine::ScreenInfo& size : {test::kPhoneScreen, test::kDesktopScreen}) {
                    Ui.Resize(size);
                    Rest();
                    for (const KelvTabBodyResourceRow* row : ore.Rows()) {
                        EXPECT_EQ(height(row), height(ore.Rows().back())) << "one line each at " << size.Size.x;
                    }
                }
            }
        }
        if (Shows(tabs.ResourcesItemsBtn)) {
            auto& items = OpenTab<KelvTabBodyResources>(tabs.ResourcesItemsBtn, stage + "-tab-items");
            if (!items.Markets().empty()) {
                LookBehind(items.Markets().begin()->second->OpenBtn, stage + "-market");
            }
        }
        if (Shows(tabs.SmeltersBtn)) {
            auto& smelters = OpenTab<KelvTabBodySmeltersAndCrafters>(tabs.SmeltersBtn, stage + "-tab-smelters");
            if (!smelters.Rows().empty()) {
                LookBehind(smelters.Rows().begin()->second->SwitchRecipeBtn, stage + "-switch-recipe");
            }
            if (Shows(smelters.StatsBtn)) {
                LookBehind(smelters.StatsBtn, stage + "-recipe-stats");
            }
        }
        if (Shows(tabs.TechTreeBtn)) {
            auto& tree = OpenTab<KelvTabBodyTechTree>(tabs.TechTreeBtn, stage + "-tab-techs");
            for (const auto& node : tree.Nodes()) {
                if (node->CanSee() && Shows(node->ClickHandler)) {
                    LookBehind(node->ClickHandler, stage + "-tech");
                    break;
                }
            }
        }

        auto& powers = OpenTab<KelvTabBodyIAP>(tabs.IAPBtn, stage + "-tab-powers");
        if (Shows(powers.SuperpowersHelpBtn)) {
            LookBehind(powers.SuperpowersHelpBtn, stage + "-superpowers-help");
        }
        ASSERT_FALSE(powers.Rows().empty());
        if (KelvPlayerVM::Current().Powers[KelvPowerType::MultiLevel] == 0) {
            // Signed out, with no coins, nothing is bought.
            LookBehind(powers.Rows().begin()->second->UseBtn, stage + "-buy-power");
        } else {
            // Held powers that ask what to use them on.
            for (const auto& [power, name] : {std::pair{KelvPowerType::SuperchargeMine5m, "-use-power-on-a-mine"},
                                              std::pair{KelvPowerType::MultiLevel, "-use-power-multi-level"}}) {
                LookBehind(powers.Rows().at(power)->UseBtn, stage + name);
            }
        }

        auto& ap = OpenTab<KelvTabBodyAP>(tabs.APBtn, stage + "-tab-advancements");
        for (auto& [button, name] :
             {std::pair{&ap.ViewAllArtifactsBtn, "-artifacts"}, std::pair{&ap.PurchaseArtifactBtn, "-buy-artifact"},
              std::pair{&ap.ArtifactsHelpBtn, "-artifacts-help"}, std::pair{&ap.StatsBtn, "-level-stats"},
              std::pair{&ap.AbortLevelBtn, "-abort-level"}, std::pair{&ap.ResetSpentAPBtn, "-reset-advancements"},
              std::pair{&ap.PurchaseDigFinishBtn, "-finish-dig"}}) {
            if (Shows(*button)) {
                // A level that is still being played can be given up; the prompt asks first.
                EXPECT_TRUE(button != &ap.AbortLevelBtn || (*button)->IsInteractable()) << "the level is over";
                LookBehind(*button, stage + name);
            }
        }
        if (auto* row = FirstShowing<KelvTabBodyAPRow>(ap); row && Shows(row->AdditionalInfoBtn)) {
            LookBehind(row->AdditionalInfoBtn, stage + "-advancement-info");
        }
        Click(tabs.CloseTabsBtn);
        Rest();
    }
};

// A new player goes from the main menu's button straight into the first level: the Idle menu, which waits beneath it,
// is never the screen that shows, not even for the frames in which the level loads, and it is there once the level
// closes.
TEST_F(IdleScreens, ANewPlayerGoesStraightIntoTheFirstLevelWithTheMenuBeneath) {
    Settle();
    // Without settling, so that every frame from the tap on is looked at.
    Ui.Click(Shown<MainMenuScene>().KelvBtn);
    std::vector<std::string> shown;
    Ui.WaitUntil([&] {
        if (shown.empty() || shown.back() != SceneName()) {
            shown.push_back(SceneName());
        }
        return Showing<KelvMainMenu>() != nullptr || Showing<KelvSessionScene>() != nullptr;
    });
    EXPECT_EQ(Showing<KelvMainMenu>(), nullptr) << fmt::format("{}", fmt::join(shown, ", "));
    Rest();
    ASSERT_NE(Showing<KelvSessionScene>(), nullptr);
    EXPECT_EQ(Showing<KelvMainMenu>(), nullptr);
    ASSERT_EQ(Stack().EntriesOf<KelvMainMenuSceneInfo>().size(), 1u);

    Scene().Tutorial()->AbortIfRunning();
    Scene().DismissAllBalloons();
    Click(Scene().CloseBtn);
    Rest();
    EXPECT_NE(Showing<KelvMainMenu>(), nullptr) << SceneName();
}

// The Idle mode's own application starts a new player in the first level: the menu, which is the bottom of its
// stack, is never uncovered before the level shows, at either size, and is there once the level closes.
TEST(TheIdleApp, StartsANewPlayerInTheFirstLevelWithTheMenuOnlyBeneathIt) {
    for (const ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(screen.Size.x);
        test::Driver ui(screen);
        const test::TestApp* game = nullptr;
        int framesMenuShown = 0;
        ui.Loop().FrameStarted.Add([&] {
            if (game && game->Showing<KelvMainMenu>() && !ui.Has("StartingCover")) {
                ++framesMenuShown;
            }
        });
        test::TestApp app(ui, Options{.Idle = true});
        game = &app;
        app.Ui.WaitUntil([&] { return app.Showing<KelvSessionScene>() != nullptr; });
        app.Settle();
        EXPECT_EQ(framesMenuShown, 0) << "the menu showed before the level";
        ASSERT_NE(app.Showing<KelvSessionScene>(), nullptr);
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            app.Ui.SaveScreenshot(std::filesystem::path(folder) /
                                  fmt::format("idle-app-first-level-{}.png", screen.Size.x));
        }

        KelvSessionScene& level = app.Shown<KelvSessionScene>();
        level.Tutorial()->AbortIfRunning();
        level.DismissAllBalloons();
        app.Click(level.CloseBtn);
        app.Settle();
        app.Advance(500);
        app.Settle();
        EXPECT_NE(app.Showing<KelvMainMenu>(), nullptr) << app.SceneName();
        EXPECT_FALSE(ui.Has("StartingCover")) << "the menu is uncovered beneath the level";
        EXPECT_TRUE(app.Ui.Has("Levels"));
    }
}

/// A bonus's badge leaves the costs of the territories beside it in sight.
void ExpectNoBadgeOverANumber(const MapRenderRoot& map, const std::string& where) {
    const float charWidth = map.ArmyNumbers()->CurrentCharWidth();
    const std::vector<engine::Rect> numbers = map.ArmyNumbers()->TerritoryNumbers().DrawnBoxes(charWidth);
    const std::vector<engine::Rect> badges =
        map.ArmyNumbers()->BonusLinkNumbers().DrawnBoxes(map.ArmyNumbers()->BonusLinkCharWidth());
    EXPECT_FALSE(numbers.empty()) << where;
    for (const engine::Rect& badge : badges) {
        for (const engine::Rect& number : numbers) {
            EXPECT_FALSE(badge.Overlaps(number)) << where << ": a bonus's badge over a territory's number";
        }
    }
}

struct IdleScreensAtEachSize : IdleScreens, testing::WithParamInterface<engine::ScreenInfo> {};

// On a later level's map of small islands, a territory's cost and the icon of what it holds are drawn within the
// territory's bounds, where the main game's size would spill over its edges: for a player who starts the game on a
// desktop or on a phone, and at every other size the window is given.
TEST_P(IdleScreensAtEachSize, ALaterLevelsSmallTerritoriesHoldTheirLabels) {
    Ui.Resize(GetParam());
    Rest();
    const KelvSessionScene* first = &test::OpenIdleLevelOne(*this);
    constexpr std::size_t kIslandsLevel = 14;
    KelvUtility::StartLevelWithoutOverwriteCheck(StackRef(), KelvLevelInfo::Path(false).at(kIslandsLevel), 1, false);
    Ui.WaitUntil([&] {
        const KelvSessionScene* shown = Showing<KelvSessionScene>();
        return shown && shown != first;
    });
    Rest();
    Advance(6000);
    const auto check = [this] {
        Rest();
        MapRenderRoot& map = *Scene().MapRender;
        int fitted = 0;
        for (const auto& mesh : map.ArmyNumbers()->TerritoryNumbers().Meshes()) {
            const auto& vertices = mesh->Mesh()->Vertices();
            for (const ArmyNumberMeshObject& number : mesh->Objects()) {
                if (number.CurrentlyDisplaying.TotalItems() == 0 || number.CurrentlyDisplaying.Alpha == 0) {
                    continue;
                }
                float low = 1e9f;
                float high = -1e9f;
                const int end = number.VertexStart + number.CurrentlyDisplaying.VerticesNeeded();
                for (int v = number.VertexStart; v < end; ++v) {
                    low = std::min(low, vertices[static_cast<std::size_t>(v)].x);
                    high = std::max(high, vertices[static_cast<std::size_t>(v)].x);
                }
                const SVGObject& territory = map.Objects()->ObjectFromKey(number.ID).Object;
                const float charWidth = map.ArmyNumbers()->CurrentCharWidth();
                if (number.FittedCharWidth(number.CurrentlyDisplaying, charWidth) >
                    charWidth * ArmyNumberMeshObject::kLeastFittedShare) {
                    EXPECT_GE(low, territory.center.x - territory.size.x / 2) << number.ID;
                    EXPECT_LE(high, territory.center.x + territory.size.x / 2) << number.ID;
                }
                fitted += number.FittedCharWidth(number.CurrentlyDisplaying, charWidth) < charWidth ? 1 : 0;
                // Wherever the number is drawn, a tap or the pointer on it is one on its territory.
                const float z = map.Objects()->MapAverageZ();
                const TerritorySvgObjectVM* own = map.TerritoryAtScreenPoint(
                    map.MapCamera().MapToScreen({number.MiddlePoint.x, number.MiddlePoint.y, number.MiddlePoint.z}));
                const engine::Rect box = number.Box(charWidth);
                const engine::Vector2 drawn = number.DrawnAt();
                for (const float along : {0.1f, 0.5f, 0.9f}) {
                    const engine::Vector2 on(drawn.x + box.X + box.Width * along, drawn.y + box.Center().y);
                    const engine::Vector2 screen = map.MapCamera().MapToScreen({on.x, on.y, z});
                    if (own) {
                        const TerritorySvgObjectVM* under = map.TerritoryAtScreenPoint(screen);
                        EXPECT_EQ(under ? under->TerritoryID : TerritoryIDType(-1), own->TerritoryID)
                            << number.ID << " at " << along;
                    }
                }
            }
        }
        EXPECT_GT(fitted, 0) << "no territory here is small enough to shrink its label";
        ExpectNoBadgeOverANumber(map, "the islands");
    };
    check();
    Look("small-territories");
    // Tapped along each shrunk number, the map takes the tap as one on the number's territory: it is inspected, or
    // taken where the player can take it. The panel that the tap opens is closed by its button before the next.
    {
        KelvSessionScene& scene = Scene();
        MapRenderRoot& map = *scene.MapRender;
        const float charWidth = map.ArmyNumbers()->CurrentCharWidth();
        const float z = map.Objects()->MapAverageZ();
        std::vector<std::pair<TerritoryIDType, engine::Vector2>> places;
        for (const auto& mesh : map.ArmyNumbers()->TerritoryNumbers().Meshes()) {
            for (const ArmyNumberMeshObject& number : mesh->Objects()) {
                if (number.CurrentlyDisplaying.TotalItems() == 0 ||
                    number.FittedCharWidth(number.CurrentlyDisplaying, charWidth) >= charWidth) {
                    continue;
                }
                const TerritorySvgObjectVM* own = map.TerritoryAtScreenPoint(
                    map.MapCamera().MapToScreen({number.MiddlePoint.x, number.MiddlePoint.y, number.MiddlePoint.z}));
                const engine::Rect box = number.Box(charWidth);
                const engine::Vector2 drawn = number.DrawnAt();
                for (const float along : {0.1f, 0.5f, 0.9f}) {
                    if (own) {
                        places.emplace_back(own->TerritoryID,
                                            map.MapCamera().MapToScreen(
                                                {drawn.x + box.X + box.Width * along, drawn.y + box.Center().y, z}));
                    }
                }
            }
        }
        int tapped = 0;
        for (const auto& [territory, point] : places) {
            const engine::Object* hit = engine::HitTest(point);
            if (!hit || hit->Name() != "MapArea") {
                continue;
            }
            Ui.ClickAt(point);
            Rest();
            const auto* inspect = FirstShowing<KelvTabBodyInspect>(scene);
            EXPECT_TRUE((inspect && inspect->Territory() == territory) || scene.SessionPlayer->Owns(territory))
                << territory.ToString() << ": the tap on its number went elsewhere";
            ++tapped;
            if (Shows(Tabs().CloseTabsBtn)) {
                Ui.Click(Tabs().CloseTabsBtn);
                Rest();
            }
        }
        EXPECT_GT(tapped, 0) << "no shrunk number lay open to a tap";
    }
    for (const test::LookSize& size : test::kBothSizes) {
        Ui.Resize(size.Screen);
        check();
    }
    Ui.Resize(test::kDesktopScreen);
}

// New Zealand slants across its bounds, which are wide: a cost of thousands is drawn within the island, shrunk as a
// small territory's is, rather than reaching out into the sea. At either size, and both near and far.
TEST_P(IdleScreensAtEachSize, ACostOfThousandsStaysWithinNewZealand) {
    Ui.Resize(GetParam());
    Rest();
    KelvSessionScene& scene = test::OpenIdleLevelOne(*this);
    scene.Tutorial()->AbortIfRunning();
    scene.DismissAllBalloons();
    const auto& territories = scene.Session->Map().Territories;
    const auto zealand =
        std::ranges::find_if(territories, [](const auto& entry) { return entry.second.Name == "New Zealand"; });
    ASSERT_NE(zealand, territories.end());
    const TerritoryIDType id = zealand->first;
    // Conquered and lost often enough to cost some nine thousand.
    const double cost = scene.Session->ActualTerritoryCost(id);
    scene.Session->TimesConqueredOpt.emplace()[id] = static_cast<int>(std::ceil(std::log2(9000 / cost)));
    ASSERT_GE(scene.Session->ActualTerritoryCost(id), 9000);
    // The player takes the way there, so that it borders the player's land and its cost shows.
    const PointVM goal = zealand->second.MiddlePoint();
    for (std::size_t step = 0; step < territories.size() && !scene.SessionPlayer->CanConquer(id, true); ++step) {
        std::optional<std::pair<double, TerritoryIDType>> nearest;
        for (const auto& [t, territory] : territories) {
            const PointVM at = territory.MiddlePoint();
            const double distance = (at.X - goal.X) * (at.X - goal.X) + (at.Y - goal.Y) * (at.Y - goal.Y);
            if (t != id && scene.SessionPlayer->CanConquer(t, true) && (!nearest || distance < nearest->first)) {
                nearest = std::pair(distance, t);
            }
        }
        ASSERT_TRUE(nearest);
        scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(nearest->second);
        scene.SessionPlayer->ConquerTerritory(nearest->second, false, 0);
    }
    scene.MarkDirty("Test");
    // What the conquests found, and the flights that they set off, are over before the map is looked at.
    Advance(4000);
    scene.DismissAllBalloons();
    Rest();
    MapRenderRoot& map = *scene.MapRender;
    const SVGObject& outline =
        static_cast<const VantorCustomVisionSprite&>(map.VM().Territory(id).DrawSprite).SvgObject();
    const auto inside = [&outline](engine::Vector2 point) {
        bool in = false;
        for (const SVGObjectShape& shape : outline.Borders) {
            for (std::size_t i = 0, j = shape.Verts.size() - 1; i < shape.Verts.size(); j = i++) {
                const engine::Vector2 a = shape.Verts[i];
                const engine::Vector2 b = shape.Verts[j];
                if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
                    in = !in;
                }
            }
        }
        return in;
    };
    ASSERT_FALSE(outline.Borders.empty());
    const PointVM middle = zealand->second.MiddlePoint();
    for (const float across : {2.f, 6.f}) {
        SCOPED_TRACE(across);
        map.MapCamera().AnimateTo(Rect::FromCenter({middle.X / 100, -middle.Y / 100}, {across, across}), {}, true);
        Rest();
        const float charWidth = map.ArmyNumbers()->CurrentCharWidth();
        bool found = false;
        for (const auto& mesh : map.ArmyNumbers()->TerritoryNumbers().Meshes()) {
            for (const ArmyNumberMeshObject& number : mesh->Objects()) {
                if (number.ID != outline.ID || number.CurrentlyDisplaying.TotalItems() == 0) {
                    continue;
                }
                found = true;
                // The digits' row, from the left edge of the first to the right edge of the last, on the island;
                // unless shrunk as far as a number may be and still be read, as from far off on a phone.
                if (number.FittedCharWidth(number.CurrentlyDisplaying, charWidth) <=
                    charWidth * ArmyNumberMeshObject::kLeastFittedShare) {
                    continue;
                }
                const engine::Rect box = number.Box(charWidth);
                const engine::Vector2 drawn = number.DrawnAt();
                for (const float along : {0.f, 0.5f, 1.f}) {
                    const engine::Vector2 on(drawn.x + box.X + box.Width * along, drawn.y + box.Center().y);
                    EXPECT_TRUE(inside(on)) << "the cost reaches out of New Zealand at " << along;
                }
            }
        }
        EXPECT_TRUE(found) << "New Zealand shows its cost";
        ExpectNoBadgeOverANumber(map, "Oceania");
        test::SaveAsShown(*this, fmt::format("idle-new-zealand-{}", static_cast<int>(across)));
    }
}

// A player's Idle file damaged while signed out is set aside, and the player is told that the level in progress goes
// on, which it does as it was left, where the message promised a start from the beginning that never came.
TEST_P(IdleScreensAtEachSize, ADamagedPlayerSignedOutIsToldThatTheLevelGoesOnAndFindsItAsLeft) {
    Ui.Resize(GetParam());
    Rest();
    KelvSessionScene& level = test::OpenIdleLevelOne(*this);
    level.Tutorial()->AbortIfRunning();
    level.DismissAllBalloons();
    KelvSessionPlayer& player = *level.SessionPlayer;
    const auto& territories = Keys(level.Session->Map().Territories);
    const auto border =
        std::ranges::find_if(territories, [&](TerritoryIDType t) { return player.CanConquer(t, true); });
    ASSERT_NE(border, territories.end());
    const TerritoryIDType taken = *border;
    player.Armies += level.Session->ActualTerritoryCost(taken);
    level.TakeAction("ConquerTerritory", [&player, taken] { player.ConquerTerritory(taken, false, 0); });
    const auto session = level.Session->ID;
    for (int i = 0; i < 8 && !Showing<MainMenuScene>(); ++i) {
        Press(KeyCode::Escape);
        Rest();
    }
    ASSERT_NE(Showing<MainMenuScene>(), nullptr);

    // The file is damaged while the game is closed.
    LocalStorageVM::SignedOutPlayerBucket()->SetValue(std::string(KelvPlayerVM::PlayerKey), std::string("<h"));
    Restart();
    ASSERT_EQ(Stage::Current().Screen().Size, GetParam().Size) << "the device keeps its size";
    if (MainMenuScene* menu = Showing<MainMenuScene>()) {
        Click(menu->KelvBtn);
    }
    Ui.WaitUntil([&] { return AlertText().has_value(); });
    Rest();
    EXPECT_THAT(*AlertText(), testing::HasSubstr("Your levels in progress go on as you left them"));
    EXPECT_THAT(*AlertText(), testing::Not(testing::HasSubstr("starts again from the beginning")));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(*this, "idle-damaged-player-signed-out");
    Click("Okay");
    Rest();
    const KelvSessionScene& resumed = Shown<KelvSessionScene>();
    EXPECT_EQ(resumed.Session->ID, session);
    EXPECT_TRUE(resumed.SessionPlayer->Owns(taken)) << "the level goes on as it was left";
    EXPECT_EQ(AlertText(), std::nullopt) << "told once";
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, IdleScreensAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

TEST_F(IdleScreens, EachIsReachedByClicksAndLaidOutAtBothSizes) {
    // Early: the first level as the main menu's button opens it, with its tutorial, and nothing bought.
    KelvSessionScene& first = test::OpenIdleLevelOne(*this);
    Rest();
    Look("first-level-tutorial");
    first.Tutorial()->AbortIfRunning();
    first.DismissAllBalloons();
    Rest();
    Look("first-level");
    for (auto& [button, name] : {std::pair{&first.DailyBonusBtn, "daily-bonus"},
                                 std::pair{&first.ArmyCampProductionBtn, "army-camp-production"}}) {
        if (Shows(*button)) {
            LookBehind(*button, name);
        }
    }
    LookAtEveryTab("early");

    // The level won, and the way on.
    first.WinLevel();
    Rest();
    ASSERT_NE(Showing<KelvVictoryDialog>(), nullptr);
    Look("victory");
    CloseDialogs();
    Click(first.CloseBtn);
    Rest();
    ASSERT_NE(Showing<KelvMainMenu>(), nullptr);
    Look("menu-levels");
    KelvMainMenu& menu = Shown<KelvMainMenu>();
    Click(menu.ChallengesBtn);
    Look("menu-challenges-offline");
    Click(menu.BattlesBtn);
    Look("menu-battles-offline");
    Click(menu.LevelsBtn);
    Rest();

    // Far into the mode: many levels won, advancements bought, powers held and artifacts found.
    KelvPlayer& player = KelvPlayerVM::Current();
    constexpr int kLater = 12;
    for (const KelvLevelInfo& level : KelvLevelInfo::Path(false)) {
        if (level.ID.GetValue() < kLater) {
            player.Levels[level.ID].TimesWon = 2;
            player.HighestLevelWon = level.ID;
        }
    }
    player.AvailableAP = 2500;
    player.TotalAPEarned = 4000;
    for (const KelvAPTemplate& kind : KelvAPTemplate::All()) {
        if (kind.Phase <= 2) {
            player.AP[kind.ID] = KelvAP{.Value = kind.InitialValue + 3 * kind.ValueIncreasesBy,
                                        .TimesUpgraded = 3,
                                        .APSpentToUnlock = kind.APToUnlock,
                                        .TotalAPSpentUpgrading = 3 * kind.APFirstUpgrade};
        }
    }
    for (int power = static_cast<int>(KelvPowerType::AdvanceTimeHour);
         power <= static_cast<int>(KelvPowerType::MultiLevel); ++power) {
        player.Powers[static_cast<KelvPowerType>(power)] = 3;
    }
    player.EquippedArtifacts = {KelvArtifact::Create(KelvArtifactID::Active_FieldHospital, KelvArtifactRarity::Rare),
                                KelvArtifact::Create(KelvArtifactID::TechDiscount, KelvArtifactRarity::Rare)};
    for (const KelvArtifactID id : {KelvArtifactID::Active_GetMoneyCache, KelvArtifactID::Active_RevealTerritories,
                                    KelvArtifactID::TechDiscount, KelvArtifactID::Active_AdvanceTimeByMinutes}) {
        player.UnequippedArtifacts.push_back(KelvArtifact::Create(id, KelvArtifactRarity::Rare));
    }
    KelvPlayerVM::Save("screens", true);
    menu.Refresh();
    Rest();
    Look("menu-levels-far");
    if (Shows(menu.Levels->AscendBtn)) {
        LookBehind(menu.Levels->AscendBtn, "ascend");
    }
    if (Shows(menu.Levels->UpdaterBtn)) {
        LookBehind(menu.Levels->UpdaterBtn, "update-all");
    }
    ASSERT_TRUE(menu.Levels->LevelButtons().contains(kLater));
    Click(menu.Levels->LevelButtons().at(kLater));
    Rest();
    Look("level-on-path");
    Click(Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
    Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(30));
    Rest();
    KelvSessionScene& later = Shown<KelvSessionScene>();
    ASSERT_EQ(later.Session->LevelID, KelvLevelIDType(kLater));
    later.DismissAllBalloons();
    Look("later-level-start");

    // Two in five of its territories taken, with money to spend.
    KelvSessionPlayer& sp = *later.SessionPlayer;
    sp.Money += 1e12;
    sp.Armies = 1e15;
    for (int round = 0; round < 6; ++round) {
        for (const TerritoryIDType t : Keys(later.Session->Map().Territories)) {
            if (sp.CanConquer(t, false) &&
                sp.TerritoriesOwned().size() * 5 < later.Session->Map().Territories.size() * 2) {
                later.TakeAction("ConquerTerritory", [&sp, t] { sp.ConquerTerritory(t, false, 0); });
            }
        }
    }
    // Without armies to spare, so that the automatic conquests of its advancements do not win the level meanwhile.
    sp.Armies = 0;
    // The balloons of so many rewards at once come over a few seconds.
    for (int wave = 0; wave < 3; ++wave) {
        Advance(2000);
        later.DismissAllBalloons();
        Rest();
    }
    // What the rewards taken on the way opened: a dig site, whose odds add up to a whole, an arena, a mortar.
    if (auto* dig = Showing<KelvDigSiteDialog>()) {
        double odds = 0;
        for (const Object* row : dig->ProbabilitiesContainer->Children()) {
            odds += std::stod(row->GetAllInChildren<Label>().at(1)->Text());
        }
        EXPECT_NEAR(odds, 100, 0.1);
        Look("far-dig-site");
    }
    // The mortar taken on the way: what it does, then, loaded, its aim over the map and a target picked.
    KelvAssetMortar* mortar = nullptr;
    for (const auto& [id, asset] : sp.AssetsOwned) {
        if (auto* each = dynamic_cast<KelvAssetMortar*>(asset.get()); each && !mortar) {
            mortar = each;
        }
    }
    if (Showing<MortarDialog>()) {
        Look("far-mortar");
    }
    CloseDialogs();
    later.DismissAllBalloons();
    Rest();
    CloseDialogs();
    if (mortar) {
        mortar->IsLoaded = true;
        const auto reopen = [&] { later.OpenMortarDialog(*mortar); };
        reopen();
        Rest();
        ASSERT_NE(Showing<MortarFireDialog>(), nullptr);
        Look("far-mortar-aim", reopen);
        // A territory in its reach, over which it shows the odds to hit.
        std::optional<TerritoryIDType> target;
        for (const TerritoryIDType t : later.FrontierTerritories()) {
            if (!target && Shown<MortarFireDialog>().OddsLabelOf(t)) {
                target = t;
            }
        }
        ASSERT_TRUE(target) << "nothing in the mortar's reach";
        TapTerritory(*target);
        ASSERT_EQ(Shown<MortarFireDialog>().Selected(), target);
        EXPECT_TRUE(Shown<MortarFireDialog>().FireBtn->IsInteractable());
        Look("far-mortar-target", [&] {
            reopen();
            Rest();
            TapTerritory(*target);
        });
        CloseDialogs();
    }
    Look("later-level");
    LookAtEveryTab("far");

    // The artifacts: one's card, its upgrade, and an active one used on a territory.
    auto& ap = OpenTab<KelvTabBodyAP>(Tabs().APBtn, "far-artifact-slots");
    Click(ap.ViewAllArtifactsBtn);
    Rest();
    KelvArtifactsDialog& artifacts = Shown<KelvArtifactsDialog>();
    KelvArtifactCard& card = artifacts.EquippedCard[1]->RequireInChildren<KelvArtifactCard>();
    Click(card.DescriptionBtn);
    Rest();
    Look("far-artifact-info");
    Click(Shown<KelvArtifactInfoDialog>().UpgradeBtn);
    Rest();
    Look("far-artifact-upgrade");
    CloseDialogs();
    if (!ap.Slots().empty() && Shows(ap.Slots().front()->ActivateBtn)) {
        LookBehind(ap.Slots().front()->ActivateBtn, "far-field-hospital");
    }
    Click(Tabs().CloseTabsBtn);
    Rest();

    // The later level won, with its rewards and the way on.
    later.WinLevel();
    Rest();
    ASSERT_NE(Showing<KelvVictoryDialog>(), nullptr);
    Look("far-victory");
}

}  // namespace
}  // namespace quorvel
