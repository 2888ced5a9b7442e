#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ranges>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/column/players_list_panel.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/orders/order_panel.hpp"
#include "client/live/orders/orders_list_panel.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/current_status_container.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live/panels/simple_status_panels.hpp"
#include "client/live/panels/watching_status.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/live_dialogs/players/players_panel.hpp"
#include "client/live_dialogs/statistics/statistics_dialog.hpp"
#include "client/map/view/army_numbers.hpp"
#include "client/map/view/basic_arrow_builder.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/overlay_views.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/format/vantor_custom_vision.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/shell/display_options.hpp"
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/navigation/scene.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/ui/ui.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/model/templates/template_definition.hpp"
#include "shared/protocol/messaging/auth.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/history/perspective_cache.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/live/visuals/attack_transfer_visual.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/map/overlays.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/level_skipping.hpp"
#include "shared/viewmodels/singleplayer/saved_spe.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/storage/stored_pair.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"

namespace quorvel {
namespace {

using namespace engine;

struct LiveGame : testing::Test, test::TestApp {
    explicit LiveGame(const ScreenInfo& screen = test::kDesktopScreen) : TestApp(screen) {}

    /// The bots' choices and the dice, the same in every run.
    const ScopedRandomSeed Seed{1};

    Live* Screen() const { return Showing<Live>(); }
    /// Once the status panels have slid into their places.
    void PanelsAtRest() {
        Ui.WaitUntil([this] { return !Screen()->CurrentStatus->IsSliding(); });
        Settle();
    }
    LiveVM& VM() const { return *Screen()->VM(); }
    const GameStanding& Standing() const { return VM().Links.LatestStanding(); }
    const MapDetails& Map() const { return *VM().Links.Map; }
    /// Clicks and the turn's commits, as a player gives them.
    test::LevelPlayer Player{*this};

    /// A real click on the drawn map, in the middle of the territory.
    void ClickOn(TerritoryIDType id) { Player.ClickOn(id); }
    void ExpectTheMapShowsTheStanding() const { Player.ExpectTheMapShowsTheStanding(); }

    /// Of some points around a territory's middle, clear of its number, how many are drawn in about this colour.
    int PointsDrawnIn(TerritoryIDType id, int rgb) {
        const Bitmap shot = Ui.Screenshot();
        const Vector2 middle = Screen()->Map().ScreenPointOf(id).value();
        int matching = 0;
        for (int step = 0; step < 8; ++step) {
            const float angle = static_cast<float>(step) * 0.785398f;
            const Color32 pixel = shot.At(static_cast<int>(middle.x + 22 * std::cos(angle)),
                                          static_cast<int>(middle.y + 22 * std::sin(angle)));
            const auto near = [](int drawn, int wanted) { return std::abs(drawn - wanted) < 48; };
            matching +=
                near(pixel.R, (rgb >> 16) & 0xFF) && near(pixel.G, (rgb >> 8) & 0xFF) && near(pixel.B, rgb & 0xFF);
        }
        return matching;
    }

    int Income() const { return Player.Income(); }

    /// The first level has no slider: each click deploys one more.
    void DeployAllOn(TerritoryIDType territory) {
        Click("Deploy");
        // A click that lands on what the previous one opened deploys nothing, so click until all are placed.
        const std::string allPlaced = fmt::format("{0} / {0} armies deployed", Income());
        for (int clicks = 0; !Ui.HasTextContaining(allPlaced) && clicks < 4 * Income(); ++clicks) {
            ClickOn(territory);
        }
    }

    void CommitAndWatch() {
        Click("Commit");
        if (Ui.Has("Yes, I don't need to attack this turn")) {
            Click("Yes, I don't need to attack this turn");
        }
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
        Settle();
        ExpectTheMapShowsTheStanding();
    }

    /// The map shows what the history holds for where the replay stands, as the player seen through saw it.
    void ExpectTheMapShowsTheHistory(std::optional<PlayerIDType> seenBy) {
        Settle();
        HistoryState& history = VM().History();
        const int turn = ZkUtility::ToTurnNumber(history.Turn());
        std::optional<PerspectiveCache> perspective;
        if (seenBy) {
            perspective.emplace(*seenBy, VM().PastTurns(), VM().Links);
        }
        ITurnSource& source = perspective ? static_cast<ITurnSource&>(*perspective) : VM().PastTurns();
        const GameStanding expected = source.GetStanding(turn, history.OrdersApplied());
        for (const auto& [id, territory] : expected.Territories) {
            const TerritorySvgObjectVM& drawn = VM().MapRender.Territory(id);
            EXPECT_EQ(drawn.CurrentlyFilledForPlayerID, territory.OwnerPlayerID) << Map().Territories.at(id).Name;
            if (!territory.NumArmies.Fogged()) {
                ASSERT_TRUE(drawn.ArmiesCurrentlyShowing()) << Map().Territories.at(id).Name;
                EXPECT_EQ(drawn.ArmiesCurrentlyShowing()->NumArmies(), territory.NumArmies.NumArmies())
                    << Map().Territories.at(id).Name;
            }
        }
    }

    /// One of the player's territories beside a neutral one, and that neighbour.
    std::pair<TerritoryIDType, TerritoryIDType> OursBesideNeutral() const {
        const PlayerIDType us = VM().Links.RequireUs().ID();
        for (const auto& [id, territory] : Standing().Territories) {
            if (territory.OwnerPlayerID != us) {
                continue;
            }
            for (const TerritoryIDType next : Keys(Map().Territories.at(id).ConnectedTo)) {
                if (Standing().Territories.at(next).IsNeutral()) {
                    return {id, next};
                }
            }
        }
        throw std::runtime_error("No territory of ours borders a neutral one");
    }

    /// Deploys everything on a territory of ours beside a neutral one and opens the attack from it onto that
    /// neighbour; gives the two territories and the dialog, if it opened.
    struct AttackOnANeutral {
        TerritoryIDType Ours;
        TerritoryIDType Neutral;
        AttackTransferDialog* Dialog = nullptr;
    };
    AttackOnANeutral OpenAttackOnANeutral() {
        const auto [ours, neutral] = OursBesideNeutral();
        DeployAllOn(ours);
        Click("Attack/Transfer");
        ClickOn(ours);
        ClickOn(neutral);
        return {ours, neutral, Screen()->Entry().AttackDialog()};
    }

    /// Deploys everything beside a neutral territory, attacks it with all of it, commits, and waits for the turn's
    /// playback; gives the two territories.
    std::pair<TerritoryIDType, TerritoryIDType> AttackTheNeutralAndWatch() {
        const auto [ours, neutral] = OursBesideNeutral();
        DeployAllOn(ours);
        Click("Attack/Transfer");
        ClickOn(ours);
        ClickOn(neutral);
        Click("OK");
        Click("Commit");
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
        return {ours, neutral};
    }

    void PlayPastTheIntro() { Player.PlayPastTheIntro(); }

    /// The fog level, under an id of its own so that it opens before the first level is won.
    void OpenTheFogLevel() {
        GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
        level.ID = TemplateIDType(900051);
        SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        Settle();
    }

    Live& OpenLevel(TemplateIDType level = BuiltInTemplate::First) {
        SPEManager::StartLevel(Stack(), level);
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
        PlayPastTheIntro();
        return *Showing<Live>();
    }
};

/// The tutorial and the first level, played through as a player would: by clicks on the map and the balloons.
struct PlayedThrough : LiveGame {
    using LiveGame::LiveGame;

    TerritoryIDType Named(std::string_view name) const { return Player.Named(name); }
    void ClickOnShown(TerritoryIDType id) { Player.ClickOnShown(id); }
    void Next(std::string_view says) { Player.Next(says); }
    void Balloon(std::string_view says) { Player.Balloon(says); }

    /// The tutorial's second turn, once the bonus link is clicked: the new armies go to Ukraine, and the attack on
    /// Northern Europe opens its dialog, where the balloon asks for three armies.
    void DeployOnUkraineAndOpenTheAttackOnNorthernEurope() {
        const TerritoryIDType ukraine = Named("Ukraine");
        Next("You control all of Europe except");
        Balloon("Deploy your new armies to Ukraine");
        for (int army = 0; army < 5; ++army) {
            ClickOnShown(ukraine);
        }
        Balloon("Click Ukraine.");
        ClickOnShown(ukraine);
        Balloon("Now click Northern Europe.");
        ClickOnShown(Named("Northern Europe"));
        Balloon("Set the number of armies to 3.");
    }

    /// The same turn's second attack, from Ukraine on Southern Europe, up to the balloon that asks for the commit.
    void OrderTheAttackOnSouthernEurope() {
        Balloon("Click Ukraine again.");
        ClickOnShown(Named("Ukraine"));
        Balloon("Let's send them to Southern Europe");
        ClickOnShown(Named("Southern Europe"));
        Balloon("Click OK to order the attack of Southern Europe.");
        ClickOkay();
        Balloon("click Commit.");
    }

    void ClickOkay() { Player.ClickOkay(); }
    void CommitAndWaitForTheNextTurn() { Player.CommitAndWaitForTheNextTurn(); }

    /// Starts the tutorial and follows its first lessons by clicks, up to the attack on Ukraine that it asks the
    /// player to confirm; the dialog is left open.
    void StartTheTutorialUpToItsFirstOrder() {
        SPEManager::StartLevel(Stack(), BuiltInTemplate::Tutorial);
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        Settle();
        const TerritoryIDType scandinavia = Named("Scandinavia");
        Next("Welcome to Quorvel!");
        Next("territories are yours.");
        Next("These gray territories are neutral.");
        Next("Each turn you receive new armies.");
        Balloon("Click on Scandinavia five times");
        for (int army = 0; army < 5; ++army) {
            ClickOnShown(scandinavia);
        }
        Balloon("First click Scandinavia.");
        ClickOnShown(scandinavia);
        Balloon("Now click on Ukraine");
        ClickOnShown(Named("Ukraine"));
        Balloon("Click OK to confirm the order");
    }

    /// The window at the end of the game, once it has opened.
    EndGameDialog& EndOfGame() {
        Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
        Settle();
        return *Ui.Find("EndGameDialog").Get<EndGameDialog>();
    }

    bool Ours(TerritoryIDType id) const { return Player.Ours(id); }

    /// Plays on, turn after turn, deploying on the strongest territory at the front and attacking from everywhere
    /// that it can the weakest of its neighbours that is not the player's.
    void PlayOnToTheEnd(int mostTurns) {
        for (int turn = 0; turn < mostTurns && !VM().Links.IsFinished(); ++turn) {
            std::vector<TerritoryIDType> front;
            for (const auto& [id, territory] : Standing().Territories) {
                if (!Ours(id)) {
                    continue;
                }
                for (const TerritoryIDType next : Keys(Map().Territories.at(id).ConnectedTo)) {
                    if (!Ours(next)) {
                        front.push_back(id);
                        break;
                    }
                }
            }
            ASSERT_FALSE(front.empty());
            const auto armies = [this](TerritoryIDType id) {
                return Standing().Territories.at(id).NumArmies.NumArmies();
            };
            std::ranges::sort(front, [&armies](TerritoryIDType a, TerritoryIDType b) { return armies(a) > armies(b); });
            DeployAllOn(front.front());
            Click("Attack/Transfer");
            for (const TerritoryIDType from : front) {
                std::optional<TerritoryIDType> weakest;
                for (const TerritoryIDType next : Keys(Map().Territories.at(from).ConnectedTo)) {
                    if (!Ours(next) && (!weakest || armies(next) < armies(*weakest))) {
                        weakest = next;
                    }
                }
                if (armies(from) + (from == front.front() ? Income() : 0) < 2 * armies(*weakest) + 1) {
                    continue;
                }
                ClickOn(from);
                ClickOn(*weakest);
                if (Screen()->Entry().AttackDialog()) {
                    ClickOkay();
                }
            }
            CommitAndWaitForTheNextTurn();
        }
    }
};

/// Plays to win, by clicks on the map: each turn it enters the orders that the strongest production bot would give
/// in the player's seat.
TEST_F(PlayedThrough, TheMenusAutopilotWaitsWhileTheTutorialLeadsAndTheMenuStaysOpen) {
    StartTheTutorialUpToItsFirstOrder();
    ClickOkay();
    Next("Attacks do not happen immediately");
    Balloon("click the Commit button");
    Click(Screen()->MenuBtn);
    Click("Autopilot");
    Settle();
    EXPECT_FALSE(Showing<AutopilotDialog>());
    EXPECT_TRUE(Ui.Has("Analyze attack")) << "the menu is still open";
}

struct PlayedToWin : PlayedThrough {
    void PlayToWin(int mostTurns) { Player.PlayToWin(mostTurns); }
};

TEST_F(PlayedThrough, TheTutorialStepByStepToItsWin) {
    StartTheTutorialUpToItsFirstOrder();
    const TerritoryIDType ukraine = Named("Ukraine");
    ClickOkay();
    Next("Attacks do not happen immediately");
    Balloon("click the Commit button");
    CommitAndWaitForTheNextTurn();
    EXPECT_TRUE(Ours(ukraine));

    Next("your armies successfully conquered Ukraine!");
    Balloon("Click it to highlight the bonus.");
    // The bonus link's "3", where it is drawn beside Europe.
    const std::optional<BalloonPointAtInfo> bonus =
        BalloonHosts::Find(&VM())->TargetOnScreen(BalloonPointAt::EuropeBonusLink);
    ASSERT_TRUE(bonus);
    ASSERT_TRUE(bonus->SvgPositionOpt);
    // The balloon's arrow touches the link from its left or from below, never from its right, and the link is
    // lifted off the map while the camera has brought it into view.
    const std::optional<BalloonPlacement> pointing = Ui.Find("SPBalloon").Get<SPBalloon>()->UpdatePosition();
    ASSERT_TRUE(pointing);
    EXPECT_NE(pointing->Side, BalloonSide::RightOf);
    const Rect link = bonus->ScreenPosition;
    EXPECT_TRUE(Rect::FromMinMax(link.Min() - Vector2(1), link.Max() + Vector2(1)).Contains(pointing->Tip));
    for (const auto& europe : VM().MapRender.BonusLinks()) {
        if (europe->Bonus().Name == "Europe") {
            const std::string& key = static_cast<const VantorCustomVisionSprite&>(europe->DrawSprite).SvgObject().ID;
            EXPECT_TRUE(Screen()->Map().RenderRootOpt()->Objects()->ObjectFromKey(key).IsHidden)
                << "the link's lifted copy shows in its place";
            EXPECT_EQ(europe->Label().Label, "3") << "the link says what the bonus is worth";
            EXPECT_EQ(Screen()->Map().RenderRootOpt()->ArmyNumbers()->BonusLinkNumbers().Get(key).Latest().String, "3");
        }
    }
    EXPECT_TRUE(Screen()->MapArea->RectTransform().ScreenRect().Contains(link.Center()));
    Ui.ClickAt(bonus->ScreenPosition.Center());
    DeployOnUkraineAndOpenTheAttackOnNorthernEurope();
    {
        // The balloon stands below the numbers under the slider, which the player reads to set it.
        const SPBalloon* balloon = Ui.Find("SPBalloon").Get<SPBalloon>();
        const Object& body = *balloon->MainLabel->Owner().Parent();
        const SliderTickMarks* ticks =
            Screen()->Entry().AttackDialog()->Slider->Owner().GetInChildren<SliderTickMarks>();
        ASSERT_NE(ticks, nullptr);
        EXPECT_FALSE(body.RectTransform().ScreenRect().Overlaps(ticks->RectTransform().ScreenRect()));
    }
    Fill(Screen()->Entry().AttackDialog()->ArmiesBox, "3");
    Balloon("Click OK to attack with three armies.");
    ClickOkay();
    OrderTheAttackOnSouthernEurope();
    CommitAndWaitForTheNextTurn();
    EXPECT_TRUE(Ours(Named("Northern Europe")));
    EXPECT_TRUE(Ours(Named("Southern Europe")));

    Next("you have now conquered the entire Europe bonus");
    Balloon("You have got the basics down now.");
    Click("Keep playing");
    EXPECT_FALSE(VM().BalloonsActive());
    PlayOnToTheEnd(20);
    ASSERT_TRUE(VM().Links.IsFinished());
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Victory!"); }, TimeSpan::FromSeconds(20));

    // The tutorial's window leads on to the first level, and offers neither another try nor a note on the win.
    EndGameDialog& end = EndOfGame();
    EXPECT_FALSE(Ui.HasTextContaining("This win has been saved"));
    EXPECT_FALSE(end.TryAgainBtn->Owner().IsActiveInHierarchy());
    ASSERT_TRUE(end.NextLevelBtn->Owner().IsActiveInHierarchy());
    PanelsAtRest();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Click(end.NextLevelBtn);
    Ui.WaitUntil(
        [this] {
            return Screen() && Screen()->IsLoaded() && VM().Links.Settings->TemplateIDUsed == BuiltInTemplate::First;
        },
        TimeSpan::FromSeconds(30));
    EXPECT_FALSE(VM().Links.IsFinished());
}

TEST_F(PlayedThrough, TheTutorialAsksAgainForTheSourceOfAnAttackThatWasCancelled) {
    StartTheTutorialUpToItsFirstOrder();
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    // Past its opening, where Cancel would count as OK.
    Advance(1000);
    Click(dialog->CancelBtn);
    Settle();
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    Balloon("First click Scandinavia.");
    ClickOnShown(Named("Scandinavia"));
    Balloon("Now click on Ukraine");
    ClickOnShown(Named("Ukraine"));
    Balloon("Click OK to confirm the order");
    ClickOkay();
    Next("Attacks do not happen immediately");
}

TEST_F(PlayedToWin, TheFirstLevelToItsVictoryAndOnToTheNextLevel) {
    OpenLevel();
    PlayToWin(40);
    ASSERT_EQ(VM().Links.RequireUs().State, GamePlayerState::Won);
    EndGameDialog& end = EndOfGame();
    const int turns = VM().Links.GameDetails().NumberOfTurns;
    EXPECT_TRUE(Ui.HasTextContaining("Victory!"));
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("Congratulations! You won in {} turns", turns)));
    EXPECT_TRUE(Ui.HasTextContaining("This win has been saved to your device."));
    EXPECT_EQ(end.Choices().Outcome == EndGameChoices::Picture::GoldStar,
              turns <= LevelProgression::GoldStar(BuiltInTemplate::First));
    // The figures come from the history, which the game has kept.
    ASSERT_TRUE(end.VM().StatsOpt);
    EXPECT_GT(end.VM().StatsOpt->ArmiesProduced, 0);
    EXPECT_GT(end.VM().StatsOpt->ArmiesKilled, 0);
    EXPECT_EQ(end.VM().NumTurns, turns);
    // A level of the path that is won is done with.
    EXPECT_FALSE(end.TryAgainBtn->Owner().IsActiveInHierarchy());
    ASSERT_TRUE(end.NextLevelBtn->Owner().IsActiveInHierarchy());
    PanelsAtRest();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    const TemplateIDType next = LevelProgression::NextLevel(BuiltInTemplate::First).value();
    Click(end.NextLevelBtn);
    Ui.WaitUntil(
        [this, next] { return Screen() && Screen()->IsLoaded() && VM().Links.Settings->TemplateIDUsed == next; },
        TimeSpan::FromSeconds(30));
    EXPECT_FALSE(VM().Links.IsFinished());
}

/// The same on a phone, where the balloons, the attack dialog and the phase buttons share a narrow screen: every
/// click below fails if a balloon or a panel covers what it clicks.
struct PlayedThroughOnAPhone : PlayedThrough {
    PlayedThroughOnAPhone() : PlayedThrough(test::kPhoneScreen) {}

    /// Whether the balloon's body covers any part of the control.
    bool BalloonCovers(const Object& control) {
        const SPBalloon* balloon = Ui.Find("SPBalloon").Get<SPBalloon>();
        const Object& body = *balloon->MainLabel->Owner().Parent();
        return body.RectTransform().ScreenRect().Overlaps(control.RectTransform().ScreenRect());
    }
};

TEST_F(PlayedThroughOnAPhone, TheTutorialsFirstTwoTurnsWithNoBalloonOverWhatItAsksFor) {
    StartTheTutorialUpToItsFirstOrder();
    const TerritoryIDType ukraine = Named("Ukraine");
    ASSERT_NE(Screen()->Entry().AttackDialog(), nullptr);
    EXPECT_FALSE(BalloonCovers(Screen()->Entry().AttackDialog()->OkayBtn->Owner()));
    ClickOkay();
    Next("Attacks do not happen immediately");
    Balloon("click the Commit button");
    EXPECT_FALSE(BalloonCovers(Screen()->BuildingTurnCurrentStatus->CommitButton()));
    CommitAndWaitForTheNextTurn();
    EXPECT_TRUE(Ours(ukraine));

    Next("your armies successfully conquered Ukraine!");
    Balloon("Click it to highlight the bonus.");
    const std::optional<BalloonPointAtInfo> bonus =
        BalloonHosts::Find(&VM())->TargetOnScreen(BalloonPointAt::EuropeBonusLink);
    ASSERT_TRUE(bonus);
    EXPECT_TRUE(Screen()->MapArea->RectTransform().ScreenRect().Contains(bonus->ScreenPosition.Center()));
    Ui.ClickAt(bonus->ScreenPosition.Center());
    DeployOnUkraineAndOpenTheAttackOnNorthernEurope();
    AttackTransferDialog& dialog = *Screen()->Entry().AttackDialog();
    EXPECT_FALSE(BalloonCovers(dialog.Slider->Owner()));
    EXPECT_FALSE(BalloonCovers(dialog.OkayBtn->Owner()));
    // The dialog stands whole on the screen, its right edge included.
    const Rect shown = dialog.Owner().RectTransform().ScreenRect();
    EXPECT_GE(shown.X, 0.f);
    EXPECT_LE(shown.XMax(), 390.f);
    EXPECT_NEAR(shown.X, 390.f - shown.XMax(), 1.f) << "in the middle";
    Fill(dialog.ArmiesBox, "3");
    Balloon("Click OK to attack with three armies.");
    ClickOkay();
    OrderTheAttackOnSouthernEurope();
    EXPECT_FALSE(BalloonCovers(Screen()->BuildingTurnCurrentStatus->CommitButton()));
    CommitAndWaitForTheNextTurn();
    EXPECT_TRUE(Ours(Named("Northern Europe")));
    EXPECT_TRUE(Ours(Named("Southern Europe")));
}

TEST_F(PlayedThrough, TheWindowAtTheEndClosesByItsCloseButton) {
    // Closing it offers the coin wheel unasked, by the wheel's own rules, never as though the player had asked; so
    // does leaving it for the graphs (or the history, the same way out).
    std::vector<std::string> wheel;
    Open::OfferCoinWheel.Fill([&wheel](StackRef) { wheel.emplace_back("offered"); });
    Open::CoinWheel.Fill([&wheel](StackRef) { wheel.emplace_back("asked"); });
    OpenLevel();
    Click(Screen()->MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I surrender");
    Click(EndOfGame().FooterCloseBtn);
    Settle();
    EXPECT_FALSE(Ui.Has("EndGameDialog"));
    EXPECT_THAT(wheel, testing::ElementsAre("offered"));

    Click(Screen()->StaticCurrentStatus->GameSummaryBtn);
    Click(EndOfGame().AllGraphsBtn);
    Ui.WaitUntil([this] { return Showing<StatisticsDialog>() != nullptr; });
    EXPECT_FALSE(Ui.Has("EndGameDialog"));
    EXPECT_THAT(wheel, testing::ElementsAre("offered", "offered"));

    // The device's back button closes the window as its close button does.
    Press(KeyCode::Escape);
    Settle();
    Click(Screen()->StaticCurrentStatus->GameSummaryBtn);
    EndOfGame();
    StackOf(Stack()).HardwareBackButtonPressed();
    Settle();
    EXPECT_FALSE(Ui.Has("EndGameDialog"));
    EXPECT_TRUE(Screen() != nullptr) << "the game stays open";
    EXPECT_THAT(wheel, testing::ElementsAre("offered", "offered", "offered"));
}

TEST_F(PlayedThrough, ALevelGivenUpIsTriedAgain) {
    OpenLevel();
    DeployAllOn(OursBesideNeutral().first);
    CommitAndWaitForTheNextTurn();
    const GameIDType first = VM().Links.GameID;

    Click(Screen()->MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I surrender");
    EndGameDialog& end = EndOfGame();
    EXPECT_TRUE(Ui.HasTextContaining("Defeat"));
    EXPECT_TRUE(Ui.HasTextContaining("You'll get them next time."));
    EXPECT_EQ(end.Choices().Outcome, EndGameChoices::Picture::Defeat);
    EXPECT_FALSE(end.NextLevelBtn->Owner().IsActiveInHierarchy());
    ASSERT_TRUE(end.TryAgainBtn->Owner().IsActiveInHierarchy());

    Click(end.TryAgainBtn);
    if (Ui.Has("No, start a new game")) {
        Click("No, start a new game");
    }
    Ui.WaitUntil([this, first] { return Screen() && Screen()->IsLoaded() && VM().Links.GameID != first; },
                 TimeSpan::FromSeconds(30));
    EXPECT_EQ(VM().Links.Settings->TemplateIDUsed, BuiltInTemplate::First);
    EXPECT_FALSE(VM().Links.IsFinished());
    EXPECT_EQ(VM().Links.GameDetails().NumberOfTurns, 0);
}

TEST_F(LiveGame, ALevelOpensOnItsMapReadyToDeploy) {
    Live& live = OpenLevel();
    EXPECT_EQ(live.CurrentStatus->Shown(), &live.BuildingTurnCurrentStatus->Owner());
    EXPECT_TRUE(Ui.HasTextContaining("Turn 1"));
    EXPECT_TRUE(Ui.Has("Commit"));
    PanelsAtRest();
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    // A mouse without a wheel zooms with the buttons in the corner.
    MapCamera& camera = live.Map().RenderRootOpt()->MapCamera();
    const float distance = camera.Distance();
    Click("PlusButton");
    EXPECT_LT(camera.Distance(), distance);
    Click("MinusButton");
    EXPECT_NEAR(camera.Distance(), distance, distance * 0.01f);
}

// Left alone, a level wakes the loop once a second: the screen's polls and the application's checks come due on the
// same whole seconds, and the single-player tick, which has nothing to do while the player plays, waits for them.
TEST_F(LiveGame, LeftAloneWakesTheLoopOnceASecond) {
    OpenLevel();
    PanelsAtRest();
    Ui.Advance(TimeSpan::FromSeconds(2));
    const auto wakes = Ui.WakesOver(TimeSpan::FromSeconds(6));
    EXPECT_LE(wakes.size(), 7u) << testing::PrintToString(wakes);
}

// A level's intro left open used to wake the loop ten times a second, its initial zoom asking every 100 ms whether
// the balloons had ended: it wakes no more often than the level behind it, and the zoom still comes once it closes.
struct AnIntroAtEachSize : LiveGame, testing::WithParamInterface<ScreenInfo> {
    AnIntroAtEachSize() : LiveGame(GetParam()) {}
};

TEST_P(AnIntroAtEachSize, LeftOpenWakesTheLoopNoMoreThanTheLevelAndTheZoomFollowsIt) {
    SPEManager::StartLevel(Stack(), BuiltInTemplate::First);
    Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
    Settle();
    ASSERT_TRUE(VM().BalloonsActive()) << "the intro";
    Ui.WaitUntil([this] { return Ui.Has("Play"); });
    Ui.Advance(TimeSpan::FromSeconds(2));
    const auto wakes = Ui.WakesOver(TimeSpan::FromSeconds(6));
    EXPECT_LE(wakes.size(), 7u) << testing::PrintToString(wakes);

    MapCamera& camera = Showing<Live>()->Map().RenderRootOpt()->MapCamera();
    const float before = camera.Distance();
    Click("Play");
    Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
    Ui.Advance(TimeSpan::FromSeconds(3));
    EXPECT_LT(camera.Distance(), before) << "the camera came down to the player's territories";
}

INSTANTIATE_TEST_SUITE_P(BothSizes, AnIntroAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

TEST_F(LiveGame, TheMapDraggedPastItsEdgeResistsAndSpringsBack) {
    Live& live = OpenLevel();
    Ui.Advance(TimeSpan::FromSeconds(2));
    Settle();
    MapCamera& camera = live.Map().RenderRootOpt()->MapCamera();
    camera.ZoomToFit();
    Settle();
    const Insets reserved = Screen()->GetScene()->ReservedSpace;
    const Rect pixels = camera.Camera().PixelRect();
    const Vector2 hand(reserved.Left + 40, pixels.Height / 2);
    ASSERT_EQ(HitTest(hand)->Name(), "MapArea");
    const float perPixel = camera.ScreenToMap(hand + Vector2(100, 0))->x / 100 - camera.ScreenToMap(hand)->x / 100;
    const float before = camera.Camera().Transform().Position().x;

    // Pulled right by more than the view can travel, the map goes past its bound, by less than the hand moved.
    const float pull = 800;
    Ui.Pointer(PointerPhase::Down, hand);
    for (int step = 1; step <= 20; ++step) {
        Ui.Pointer(PointerPhase::Move, hand + Vector2(pull * step / 20, 0));
    }
    const Vector3 held = camera.Camera().Transform().Position();
    const Vector3 inside = camera.ClampPosition({Vector2(held), -camera.Distance()});
    EXPECT_GT(inside.x - held.x, 0) << "past the bound";
    EXPECT_LT(inside.x - held.x, camera.OverdragMargin()) << "by less than the margin";
    EXPECT_LT(before - held.x, pull * perPixel * 0.75f) << "the map moves less than the hand";

    // Let go, it springs back onto the bound.
    Ui.Step(20);
    Ui.Pointer(PointerPhase::Up, hand + Vector2(pull, 0));
    EXPECT_FALSE(camera.IsMomentumScrolling()) << "a hand at rest flings nothing";
    Ui.WaitUntil([&] { return !camera.IsMoving(); }, TimeSpan::FromSeconds(1));
    EXPECT_NEAR(camera.Camera().Transform().Position().x, inside.x, perPixel);
}

TEST_F(LiveGame, TheNextGameButtonGoesOnToTheNextGameTheClientWasStartedFor) {
    std::optional<std::vector<GameIDType>>& next = ConfigurationVM::Settings().NextGameIDsOpt;
    const auto restore = std::exchange(next, std::vector<GameIDType>{GameIDType(4242)});
    Live& live = OpenLevel();
    const GameIDType game = VM().Links.GameID;
    ASSERT_TRUE(live.NextGameBtn->Owner().IsActiveInHierarchy());
    Click(live.NextGameBtn);
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr("Create 4242 debug=NextGameBtn"));

    // The game on screen is struck off the list, and with nothing left the button goes.
    next = std::vector<GameIDType>{game};
    engine::ButtonRef button;
    engine::Object& row = Ui.Show(engine::Row(engine::SecondaryButton(button, "Next game")));
    GameRoot::InitNextGameButton(Stack(), game, row, *button);
    EXPECT_FALSE(row.IsActiveSelf());
    EXPECT_THAT(next, testing::Optional(testing::IsEmpty()));
    next = restore;
}

TEST_F(LiveGame, ALevelsIntroIsPlayedPastOnceInEachRunOfTheGame) {
    const auto opensWithItsIntro = [this] {
        SPEManager::StartLevel(Stack(), BuiltInTemplate::First);
        if (Ui.Has("No, start a new game")) {
            Click("No, start a new game");
        }
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
        Advance(500);
        Settle();
        return VM().BalloonsActive() && Ui.Has("Play");
    };
    ASSERT_TRUE(opensWithItsIntro());
    EXPECT_FALSE(Ui.Has("DeploymentBalloon")) << "the phase's balloon waits behind the intro";
    Click("Play");
    Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
    Advance(500);
    EXPECT_TRUE(Ui.Has("DeploymentBalloon")) << "and comes once the player goes on";
    EXPECT_FALSE(opensWithItsIntro()) << "the same run remembers that the intro was seen";

    Restart();
    EXPECT_TRUE(opensWithItsIntro()) << "a new run has seen nothing yet";
}

TEST_F(LiveGame, TheTerritoryUnderTheMouseIsNamedBesideIt) {
    Live& live = OpenLevel();
    // The opening zoom flies to our territories first.
    Ui.Advance(TimeSpan::FromSeconds(2));
    Settle();
    TerritoryIDType shown;
    for (const auto& [id, territory] : Map().Territories) {
        const auto point = live.Map().ScreenPointOf(id);
        const Object* hit = point ? HitTest(*point) : nullptr;
        if (hit && hit->Name() == "MapArea") {
            shown = id;
            break;
        }
    }
    ASSERT_NE(shown, TerritoryIDType());
    const Vector2 point = *live.Map().ScreenPointOf(shown) + Vector2(0, 6);
    Ui.Pointer(engine::PointerPhase::Move, point);
    Advance(500);
    Tooltip& tooltip = Tooltip::Shared();
    ASSERT_TRUE(tooltip.IsVisible());
    EXPECT_EQ(tooltip.Text->PlainText(), Map().Territories.at(shown).Name);
    EXPECT_LT(glm::distance(tooltip.Owner().RectTransform().ScreenRect().Center(), point), 200.f)
        << "beside the pointer";

    // Off the map, under a panel, it goes.
    Ui.Pointer(engine::PointerPhase::Move, live.OrdersList->Owner().RectTransform().ScreenRect().Center());
    Advance(500);
    EXPECT_FALSE(tooltip.IsVisible());
}

// The opening flight to the player's territories glides over two seconds, and flies whether or not they show already.
TEST_F(LiveGame, TheOpeningFlightGlidesOntoThePlayersTerritories) {
    Live& live = OpenLevel();
    const MapCamera& camera = live.Map().RenderRootOpt()->MapCamera();
    Ui.WaitUntil([&camera] { return camera.IsAnimating(); }, TimeSpan::FromSeconds(2));
    Ui.Advance(TimeSpan::FromMilliseconds(1500));
    EXPECT_TRUE(camera.IsAnimating()) << "still on its way";
    Ui.Advance(TimeSpan::FromMilliseconds(700));
    EXPECT_FALSE(camera.IsAnimating());
}

/// A level of the campaign at each size, on a device with a mouse.
struct LiveGameAtEachSize : LiveGame, testing::WithParamInterface<ScreenInfo> {
    LiveGameAtEachSize() : LiveGame(GetParam()) {}
};

// A territory clicked for a deployment stays under the pointer: its name stands beside it on the map, never over the
// slider that the click opened.
TEST_P(LiveGameAtEachSize, ATerritorysNameStandsClearOfTheDialogThatItsClickOpened) {
    // A level with a slider, under an id of its own, which opens though the levels before it have not been won.
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900000 + BuiltInTemplate::Fog.GetValue());
    SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
    Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
    PlayPastTheIntro();
    Ui.Advance(TimeSpan::FromSeconds(2));
    std::optional<TerritoryIDType> ours;
    for (const auto& [id, territory] : Standing().Territories) {
        if (!ours && territory.OwnerPlayerID == VM().Links.RequireUs().ID()) {
            ours = id;
        }
    }
    ASSERT_TRUE(ours);
    ClickOn(*ours);
    DeploymentSlider* slider = Screen()->Entry().Slider();
    ASSERT_NE(slider, nullptr);
    Advance(500);
    Tooltip& tooltip = Tooltip::Shared();
    ASSERT_TRUE(tooltip.IsVisible());
    EXPECT_EQ(tooltip.Text->PlainText(), Map().Territories.at(*ours).Name);
    EXPECT_FALSE(tooltip.Owner().RectTransform().ScreenRect().Overlaps(slider->Owner().RectTransform().ScreenRect()));
    test::SaveAsShown(*this, "deployment-slider-hovered");
}

INSTANTIATE_TEST_SUITE_P(BothSizes, LiveGameAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

/// The right column's panels slide away by their tabs, and the camera and the zoom buttons follow.
struct RightColumn : LiveGame {
    explicit RightColumn(const ScreenInfo& screen = test::kDesktopScreen) : LiveGame(screen) {}

    /// Which way the tab's chevron points.
    static std::string Caption(const ButtonRef& button) { return button->Owner().GetInChildren<Icon>()->Name(); }
    float Reserved() const { return Screen()->GetScene()->ReservedSpace.Right; }
    /// Waits out the slide.
    void Slide() {
        Ui.Advance(TimeSpan::FromSeconds(0.6));
        Settle();
    }
    /// How much of a panel is in sight, in units.
    float InSight(const Object& panel) const {
        const float screenRight = Screen()->Owner().RectTransform().ScreenRect().XMax();
        return (screenRight - panel.RectTransform().ScreenRect().X) / UIScale::CanvasScale();
    }
};

struct RightColumnOnAPhone : RightColumn {
    RightColumnOnAPhone() : RightColumn(test::kPhoneScreen) {}
};

TEST_F(RightColumn, EachPanelSlidesAwayByItsTabAndTheOtherTakesTheWholeHeight) {
    Live& live = OpenLevel();
    RightColumnManager& column = *live.RightColumn;
    const float width = column.ColumnWidth();
    const float scale = UIScale::CanvasScale();
    const auto zoomX = [&live] { return live.MagnifyingButtonsContainer->RectTransform().AnchoredPosition().x; };
    const auto spansTheColumn = [&column](const Object& panel) {
        const Rect inside = panel.RectTransform().ScreenRect();
        const Rect whole = column.Owner().RectTransform().ScreenRect();
        return std::abs(inside.Y - whole.Y) < 1 && std::abs(inside.YMax() - whole.YMax()) < 1;
    };

    // On a desktop both are open, and the camera keeps clear of the whole column. The players have the height that
    // shows every one of them, and the orders the rest.
    const Rect players = column.PlayersListContent->TeamsContainer->RectTransform().ScreenRect();
    const Rect playersInSight = column.PlayersListContent->TeamsContainer->Parent()->RectTransform().ScreenRect();
    EXPECT_LE(players.Height, playersInSight.Height + 1);
    EXPECT_GT(column.OrdersList->RectTransform().Height(), column.PlayersList->RectTransform().Height());
    EXPECT_TRUE(column.OrdersListExpanded() && column.PlayersListExpanded());
    EXPECT_EQ(Caption(column.OrdersListCollapseButton), "chevron_right");
    EXPECT_FLOAT_EQ(Reserved(), width * scale);
    EXPECT_LT(zoomX(), -width);
    // A game on the device waits for its player, who is starred; its AIs, which move at once, are not.
    EXPECT_TRUE(Ui.Has("* You"));
    int ais = 0;
    for (const auto& team : PlayersSummaryVM::Of(*live.VM())->Teams) {
        for (const auto& row : team->Players) {
            const bool starred = row->PlayerName.CurrentValue().starts_with("* ");
            EXPECT_EQ(starred, !row->GetPlayer().IsAI()) << row->PlayerName.CurrentValue();
            ais += row->GetPlayer().IsAI() ? 1 : 0;
        }
    }
    EXPECT_GT(ais, 0);

    // The orders go; the players reach up over their half, and still keep the camera away.
    Click(column.OrdersListCollapseButton);
    Slide();
    EXPECT_EQ(Caption(column.OrdersListCollapseButton), "chevron_left");
    EXPECT_TRUE(spansTheColumn(*column.PlayersList));
    EXPECT_NEAR(InSight(*column.OrdersList), column.PokeOutOffset, 1);
    EXPECT_FLOAT_EQ(Reserved(), width * scale);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    // Both away: the map has the screen, and the zoom buttons move to its edge, beside the panels' tabs.
    Click(column.PlayersListCollapseButton);
    Slide();
    EXPECT_FLOAT_EQ(Reserved(), 0.f);
    EXPECT_FLOAT_EQ(zoomX(), -40.f);
    const Rect zoom = Ui.Find("ZoomButtons").Child(0).RectTransform().ScreenRect();
    EXPECT_FALSE(zoom.Overlaps(column.PlayersListCollapseButton->Owner().RectTransform().ScreenRect()));
    EXPECT_NEAR(InSight(*column.PlayersList), column.PokeOutOffset, 1);

    // The orders alone come back over the whole height.
    Click(column.OrdersListCollapseButton);
    Slide();
    EXPECT_TRUE(spansTheColumn(*column.OrdersList));
    EXPECT_FALSE(spansTheColumn(*column.PlayersList));
    EXPECT_FLOAT_EQ(Reserved(), width * scale);
    EXPECT_GT(InSight(*column.OrdersList), width - 1);
}

TEST_F(RightColumnOnAPhone, StartsAwayAndOpensOverTheMapByItsTab) {
    Live& live = OpenLevel();
    RightColumnManager& column = *live.RightColumn;
    EXPECT_FALSE(column.OrdersListExpanded());
    EXPECT_FALSE(column.PlayersListExpanded());
    EXPECT_FLOAT_EQ(Reserved(), 0.f);
    EXPECT_NEAR(InSight(*column.OrdersList), column.PokeOutOffset, 1);
    ASSERT_TRUE(Ui.Has("DeploymentBalloon"));

    Click(column.OrdersListCollapseButton);
    Slide();
    EXPECT_EQ(Caption(column.OrdersListCollapseButton), "chevron_right");
    Ui.Advance(TimeSpan::FromSeconds(1));
    EXPECT_FALSE(Ui.Has("DeploymentBalloon")) << "the phase's balloon makes way for the list over the map";
    EXPECT_NEAR(column.OrdersList->RectTransform().ScreenRect().Y, column.Owner().RectTransform().ScreenRect().Y, 1)
        << "the orders reach down over the players' half";
    EXPECT_GT(InSight(*column.OrdersList), column.ColumnWidth() - 1);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

/// Enters five orders in one turn by clicks, and shows the orders list: every row is there to be seen, the last one
/// whole inside the list's view, as the list scrolls to the newest order.
void FiveOrdersAllInSight(RightColumn& test, bool openTheList) {
    Live& live = test.OpenLevel();
    const auto orders = [&test] { return test.VM().BuildingTurn().Orders().size(); };
    std::vector<TerritoryIDType> ours;
    for (const TerritoryIDType id : Keys(test.Standing().Territories)) {
        if (test.Player.Ours(id)) {
            ours.push_back(id);
        }
    }
    test.Click("Deploy");
    // One army on each of as many territories as the income allows, an order each.
    for (std::size_t at = 0; at < ours.size() && orders() < 5 && static_cast<int>(at) < test.Income(); ++at) {
        for (int clicks = 0; clicks < 3 && test.Player.DeployedOn(ours[at]) == 0; ++clicks) {
            test.ClickOn(ours[at]);
        }
    }
    test.Click("Attack/Transfer");
    for (const TerritoryIDType from : ours) {
        for (const TerritoryIDType to : Keys(test.Map().Territories.at(from).ConnectedTo)) {
            if (orders() >= 5 || test.Standing().Territories.at(from).NumArmies.NumArmies() < 2) {
                break;
            }
            test.ClickOn(from);
            test.ClickOn(to);
            if (live.Entry().AttackDialog()) {
                test.Player.ClickOkay();
            }
        }
    }
    ASSERT_EQ(orders(), 5u);
    if (openTheList) {
        test.Click(live.RightColumn->OrdersListCollapseButton);
        test.Slide();
    }
    OrdersListPanel& list = *live.OrdersList;
    test.Settle();
    ASSERT_EQ(list.RowCount(), 5u);
    const Rect view = list.RowsScroll->RectTransform().ScreenRect();
    const Object& rows = *list.RowsContainer;
    const Object& last = rows.Child(rows.ChildCount() - 1);
    const Rect shown = last.RectTransform().ScreenRect();
    EXPECT_GE(shown.Y, view.Y - 0.5f);
    EXPECT_LE(shown.YMax(), view.YMax() + 0.5f) << "the fifth order is cut off";
    EXPECT_THAT(test.Ui.LayoutProblems(), testing::IsEmpty());
}

TEST_F(RightColumn, FiveOrdersOfATurnAreAllInSight) {
    FiveOrdersAllInSight(*this, false);
}

/// Where the column's panels end, the status panel's top, and the foot of the screen, in screen pixels (y up).
struct ColumnAndFoot {
    float ColumnBottom;
    float StatusTop;
    float ScreenBottom;
};

ColumnAndFoot MeasureTheColumn(RightColumn& game) {
    Live& live = game.OpenLevel();
    game.Click(live.RightColumn->PlayersListCollapseButton);
    game.Click(live.RightColumn->PlayersListCollapseButton);
    game.Slide();
    return {live.RightColumn->PlayersList->RectTransform().ScreenRect().Y,
            live.CurrentStatus->Owner().RectTransform().ScreenRect().YMax(),
            live.Owner().RectTransform().ScreenRect().Y};
}

TEST_F(RightColumn, RunsDownToTheFootOfAWideScreenBesideTheStatusPanel) {
    const ColumnAndFoot measured = MeasureTheColumn(*this);
    EXPECT_LT(measured.ColumnBottom, measured.StatusTop) << "the players reach down beside the status panel";
    EXPECT_NEAR(measured.ColumnBottom, measured.ScreenBottom, 2 * Theme::kItemGap * UIScale::CanvasScale());
    // The zoom buttons stand clear of the players' tab that the column's foot brings down beside them.
    const Rect tab = Screen()->RightColumn->PlayersListCollapseButton->Owner().RectTransform().ScreenRect();
    EXPECT_FALSE(Ui.Find("ZoomButtons").Child(0).RectTransform().ScreenRect().Overlaps(tab));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

TEST_F(RightColumnOnAPhone, EndsAboveTheStatusPanelThatSpansTheScreen) {
    const ColumnAndFoot measured = MeasureTheColumn(*this);
    EXPECT_GE(measured.ColumnBottom, measured.StatusTop);
}

TEST_F(RightColumnOnAPhone, FiveOrdersOfATurnAreAllInSightOnceTheListIsOpened) {
    FiveOrdersAllInSight(*this, true);
}

/// A window that changes to a large desktop's or a tall one's size, each at twice the density, from a phone's, a
/// desktop's or a short one's, or from the same size at the usual density.
struct RightColumnAfterAResize : RightColumn, testing::WithParamInterface<ScreenInfo> {
    RightColumnAfterAResize() : RightColumn(GetParam()) {}

    /// Each panel that is open lies whole in the column, the two share it without overlapping, and the column and
    /// the tabs stand below the top bar.
    void ExpectTheColumnFits(const std::string& when) {
        const RightColumnManager& column = *Screen()->RightColumn;
        const Rect whole = column.Owner().RectTransform().ScreenRect();
        const float topBar = Screen()->TopBarPanel->RectTransform().ScreenRect().Y;
        EXPECT_LE(whole.YMax(), topBar + 0.5f) << when;
        const Rect orders = column.OrdersList->RectTransform().ScreenRect();
        const Rect players = column.PlayersList->RectTransform().ScreenRect();
        for (const auto& [open, rect, name] : {std::tuple{column.OrdersListExpanded(), orders, "orders"},
                                               std::tuple{column.PlayersListExpanded(), players, "players"}}) {
            if (open) {
                EXPECT_GT(rect.Height, 0) << when << ": the " << name;
                EXPECT_GE(rect.Y, whole.Y - 0.5f) << when << ": the " << name;
                EXPECT_LE(rect.YMax(), whole.YMax() + 0.5f) << when << ": the " << name;
            }
        }
        if (column.OrdersListExpanded() && column.PlayersListExpanded()) {
            EXPECT_GE(orders.Y, players.YMax()) << when << ": the orders stand above the players";
            EXPECT_LE(players.Height, whole.Height * 0.67f + 1) << when << ": the players leave the orders a third";
        }
        for (const ButtonRef* tab : {&column.OrdersListCollapseButton, &column.PlayersListCollapseButton}) {
            EXPECT_LE((*tab)->Owner().RectTransform().ScreenRect().YMax(), topBar + 0.5f) << when;
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << when;
    }
};

TEST_P(RightColumnAfterAResize, FitsBelowTheTopBarWithItsOrdersOpenOrAway) {
    // A level of the path, with three players and cards.
    for (const BuiltInTemplate::Definition& definition : BuiltInTemplate::PathLevels()) {
        if (definition.Name == "Getting Commercial") {
            SPEManager::StartLevelWithoutSaveCheck(Stack(), BuiltInTemplate::Build(definition));
        }
    }
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
    PanelsAtRest();
    Live& live = *Screen();
    // A scale chosen by hand and given back to the screen, as the debug menu does; a window changed after that is
    // laid out at its new size before the canvas takes the scale of its new density.
    UIScale::SetCanvasScale(3);
    Settle();
    UIScale::FollowScreen();
    Settle();
    DeployAllOn(OursBesideNeutral().first);
    ASSERT_FALSE(VM().BuildingTurn().Orders().empty());
    // The same window on a screen of half the density, too, which the canvas shows at the same scale until the
    // window moves.
    ScreenInfo lessDense = GetParam();
    lessDense.Scale = 1;
    for (const ScreenInfo& from :
         {test::kPhoneScreen, test::kDesktopScreen, ScreenInfo{.Size = {844, 390}}, lessDense}) {
        Ui.Resize(from);
        Settle();
        Ui.Advance(TimeSpan::FromSeconds(1));
        Ui.Resize(GetParam());
        Settle();
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
        const std::string when = fmt::format("from {}x{} at {}x", from.Size.x, from.Size.y, from.Scale);
        ExpectTheColumnFits(when);
        Click(live.RightColumn->OrdersListCollapseButton);
        Slide();
        ExpectTheColumnFits(when + ", the orders away");
        Click(live.RightColumn->OrdersListCollapseButton);
        Slide();
        ExpectTheColumnFits(when + ", the orders back");
    }
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("right-column-after-a-resize-{}.png", GetParam().Size.x));
    }
}

INSTANTIATE_TEST_SUITE_P(LargeAndTall, RightColumnAfterAResize,
                         testing::Values(ScreenInfo{.Size = {2560, 1600}, .Scale = 2},
                                         ScreenInfo{.Size = {780, 1688}, .Scale = 2}),
                         [](const testing::TestParamInfo<ScreenInfo>& info) {
                             return fmt::format("{}x{}", info.param.Size.x, info.param.Size.y);
                         });

/// A desktop window so short that the column beside the status panel has little height to share.
struct RightColumnOnAShortWindow : RightColumn {
    RightColumnOnAShortWindow() : RightColumn(ScreenInfo{.Size = {853, 533}}) {}
};

TEST_F(RightColumnOnAShortWindow, LeavesTheOrdersTheirRowsAndButtonsAndThePhaseBalloonStandsBesideIt) {
    Live& live = OpenLevel();
    DeployAllOn(OursBesideNeutral().first);
    Click(live.OrdersList->RowsContainer->Child(0));
    ASSERT_TRUE(live.OrdersList->EditButtons->IsActiveInHierarchy());
    Settle();
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / "right-column-short-window.png");
    }
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

TEST_F(RightColumnOnAPhone, TheAttackDialogOpenedAtEitherEdgeStandsWholeInTheMiddleOfTheScreen) {
    Live& live = OpenLevel();
    // For each edge, a territory of ours and a neighbour towards that edge, brought some 50 pixels from it, as a
    // player would pan it there.
    for (const float edgeX : {340.f, 8.f}) {
        SCOPED_TRACE(fmt::format("the neighbour at x {}", edgeX));
        const bool east = edgeX > 195;
        std::optional<std::pair<TerritoryIDType, TerritoryIDType>> pair;
        for (const TerritoryIDType id : Keys(Standing().Territories)) {
            for (const TerritoryIDType next : Keys(Map().Territories.at(id).ConnectedTo)) {
                const float apart = VM().MapRender.MiddlePointOf(next).X - VM().MapRender.MiddlePointOf(id).X;
                if (!pair && Player.Ours(id) && !Player.Ours(next) && (east ? apart > 20 : apart < -20)) {
                    pair.emplace(id, next);
                }
            }
        }
        ASSERT_TRUE(pair);
        const auto [from, to] = *pair;
        const PointVM target = VM().MapRender.MiddlePointOf(to);
        const PointVM source = VM().MapRender.MiddlePointOf(from);
        float centreX = (target.X + source.X) / 2;
        const float half = std::max(60.f, std::abs(target.X - source.X) * 1.5f);
        for (int pan = 0; pan < 4; ++pan) {
            bool arrived = false;
            VM().MapRender.AnimateTo({centreX - half, source.Y - half, centreX + half, source.Y + half},
                                     [&arrived] { arrived = true; });
            Ui.WaitUntil([&arrived] { return arrived; });
            Settle();
            const float pixels = live.Map().ScreenPointOf(to).value().x - live.Map().ScreenPointOf(from).value().x;
            const float perUnit = pixels / (target.X - source.X);
            centreX -= (edgeX - live.Map().ScreenPointOf(to).value().x) / perUnit;
        }
        const Vector2 at = live.Map().ScreenPointOf(to).value();
        ASSERT_NEAR(at.x, edgeX, 40.f) << "the neighbour is near the edge";

        Click("Attack/Transfer");
        Ui.ClickAt(live.Map().ScreenPointOf(from).value());
        Settle();
        Ui.ClickAt(at);
        Settle();
        ASSERT_NE(live.Entry().AttackDialog(), nullptr);
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
        const Rect shown = live.Entry().AttackDialog()->Owner().RectTransform().ScreenRect();
        EXPECT_GE(shown.X, 0.f);
        EXPECT_LE(shown.XMax(), 390.f) << "its right edge on the screen";
        EXPECT_NEAR(shown.X, 390.f - shown.XMax(), 1.f) << "as wide as the screen allows, it stands in the middle";
        EXPECT_LE(shown.YMax(), 844.f);
        // Every button of it can be clicked.
        Click("Cancel");
        EXPECT_EQ(live.Entry().AttackDialog(), nullptr);
        VM().Deselect();
        Settle();
    }
}

TEST_F(RightColumnOnAPhone, EscapeSendsAnOpenPanelAwayBeforeItLeavesTheGame) {
    Live& live = OpenLevel();
    RightColumnManager& column = *live.RightColumn;
    for (const ButtonRef* tab : {&column.OrdersListCollapseButton, &column.PlayersListCollapseButton}) {
        Click(*tab);
        Slide();
        ASSERT_TRUE(column.OrdersListExpanded() || column.PlayersListExpanded());
        Press(KeyCode::Escape);
        Slide();
        ASSERT_EQ(Showing<Live>(), &live) << "the game is still open";
        EXPECT_FALSE(column.OrdersListExpanded());
        EXPECT_FALSE(column.PlayersListExpanded());
        EXPECT_FLOAT_EQ(Reserved(), 0.f);
    }
}

TEST_F(LiveGame, TheMenuGoesWithTheGameThatOpenedIt) {
    Live& live = OpenLevel();
    Click(live.MenuBtn);
    ASSERT_TRUE(Ui.Has(std::string(LiveMenu::kSurrenderItem)));
    const Handle<Live> game(live);
    live.CloseBtn->Clicked.Raise();
    for (int frame = 0; game && frame < 100; ++frame) {
        Ui.Step();
    }
    ASSERT_FALSE(game) << "the game has closed";
    // The menu hangs outside the game's screen, and its entries act on the game that is gone.
    EXPECT_FALSE(Ui.Has(std::string(LiveMenu::kSurrenderItem)));
}

TEST(LiveMenuPointer, ClosesOnlyOnceEveryPointerIsMoreThanTheMarginAway) {
    const Rect menu{100, 100, 200, 300};
    struct Case {
        std::vector<Vector2> Cursors;
        bool Away;
    };
    const std::vector<Case> cases{
        {{{150, 150}}, false},              // on the menu
        {{{349, 200}}, false},              // within the margin to the right
        {{{351, 200}}, true},               // beyond it
        {{{200, 451}}, true},               // beyond the top
        {{{200, 449}}, false},              // within the margin above
        {{{351, 200}, {150, 150}}, false},  // one finger still on it
        {{{351, 200}, {200, 460}}, true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(LiveMenu::CursorsMovedAway(menu, each.Cursors), each.Away)
            << each.Cursors.front().x << ", " << each.Cursors.front().y;
    }
}

/// The deployment slider at each size.
struct DeploymentSliderAtEachSize : LiveGame, testing::WithParamInterface<ScreenInfo> {
    DeploymentSliderAtEachSize() : LiveGame(GetParam()) {}
};

TEST_P(DeploymentSliderAtEachSize, SetsTheArmiesDeployedAndNoneDeletesTheOrder) {
    OpenTheFogLevel();
    // On a phone the level's intro covers the map until the player goes on.
    if (Ui.Has("Play")) {
        Click("Play");
    }
    const TerritoryIDType ours = OursBesideNeutral().first;
    const std::string name = Map().Territories.at(ours).Name;
    // The bar counts the armies placed at every size; the orders list, open beside the map on a desktop and shut
    // over it on a phone, names the move.
    const bool listed = GetParam().Size.x > test::kPhoneScreen.Size.x;
    const auto reads = [&](int armies) {
        return Ui.HasTextContaining(fmt::format("{} / {} armies deployed", armies, Income())) &&
               (!listed || Ui.HasTextContaining(fmt::format("Deploy {} to {}", armies, name)));
    };
    ClickOn(ours);
    ASSERT_NE(Screen()->Entry().Slider(), nullptr);
    EXPECT_TRUE(reads(1));

    Fill(Screen()->Entry().Slider()->ArmiesBox, "4");
    EXPECT_TRUE(reads(4));
    // The box follows the slider as it is dragged.
    Screen()->Entry().Slider()->Slider->SetValue(2);
    Settle();
    EXPECT_TRUE(reads(2));
    EXPECT_EQ(Screen()->Entry().Slider()->ArmiesBox->Text(), "2");
    Fill(Screen()->Entry().Slider()->ArmiesBox, "99");
    EXPECT_TRUE(reads(Income()));
    Click("Done");
    EXPECT_EQ(Screen()->Entry().Slider(), nullptr);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);

    // Fully deployed, the turn has moved on to attacking.
    Click("Deploy");
    ClickOn(ours);
    ASSERT_NE(Screen()->Entry().Slider(), nullptr);
    Fill(Screen()->Entry().Slider()->ArmiesBox, "0");
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 0u);
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("0 / {}", Income())));
}

TEST_P(DeploymentSliderAtEachSize, TakesTheNumberTypedAsItOpensAndLeavesThePhaseKeysToThePhases) {
    OpenTheFogLevel();
    if (Ui.Has("Play")) {
        Click("Play");
    }
    const TerritoryIDType ours = OursBesideNeutral().first;
    ClickOn(ours);
    DeploymentSlider* slider = Screen()->Entry().Slider();
    ASSERT_NE(slider, nullptr);
    // With a keyboard at hand, as on every window of these tests, the number is typed at once.
    ASSERT_TRUE(slider->ArmiesBox->HasFocus());
    Ui.Type("3");
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("3 / {} armies deployed", Income())));
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("deployment-slider-typed-{}.png", GetParam().Size.x));
    }
    Press(KeyCode::A);
    Settle();
    EXPECT_TRUE(VM().BuildingTurn().AttackTransfer.IsCurrent()) << "A moves on to attacking";
    Press(KeyCode::Q);
    Settle();
    EXPECT_TRUE(VM().BuildingTurn().Deploying.IsCurrent()) << "and Q back";
}

INSTANTIATE_TEST_SUITE_P(BothSizes, DeploymentSliderAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

TEST_F(LiveGame, TheSliderOpensAtThePointerAndKeepsClearOfTheTerritorysNumber) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900052);
    SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    Settle();
    TerritoryIDType ours = OursBesideNeutral().first;
    MapCamera& camera = Screen()->Map().RenderRootOpt()->MapCamera();
    const auto middle = [&] { return camera.SvgToCanvasWorld(Map().Territories.at(ours).MiddlePoint()); };
    const auto sliderRect = [this] { return Screen()->Entry().Slider()->Owner().RectTransform().ScreenRect(); };
    // Thirty units of the drawing, or of the interface where the map shows smaller.
    const auto gap = [&] {
        const PointVM at = Map().Territories.at(ours).MiddlePoint();
        return std::max(30.f, std::abs(camera.SvgToCanvasWorld({at.X + 30, at.Y}).x - middle().x));
    };

    // While the game waits on something, a click on the map does nothing.
    WaitDialogVM::Start(Stack(), "Busy", {.MessageForLog = "test"});
    Ui.ClickAt(middle());
    EXPECT_EQ(Screen()->Entry().Slider(), nullptr);
    EXPECT_TRUE(VM().BuildingTurn().Orders().empty());
    WaitDialogVM::Stop(Stack(), "test");

    // A click on the number itself: the slider stands above the pointer and is pushed clear of the number.
    ClickOn(ours);
    ASSERT_NE(Screen()->Entry().Slider(), nullptr);
    const Rect first = sliderRect();
    EXPECT_NEAR(first.XMin(), middle().x + gap(), 1.5f);
    EXPECT_NEAR(first.YMin(), middle().y + 10, 1.5f) << "its foot is just above the pointer";

    // A second click a little lower on the same territory moves the same slider with the pointer.
    DeploymentSlider* const slider = Screen()->Entry().Slider();
    Ui.ClickAt(middle() + Vector2(4, -6));
    Settle();
    ASSERT_EQ(Screen()->Entry().Slider(), slider);
    EXPECT_NEAR(sliderRect().YMin(), first.YMin() - 6, 1.5f);
    EXPECT_NEAR(sliderRect().XMin(), first.XMin(), 1.5f) << "still clear of the number";

    // Far to the right, with no room for it there, it opens to the left of the pointer.
    Click("Done");
    for (const auto& [id, territory] : Standing().Territories) {
        if (Player.Ours(id) && Map().Territories.at(id).MiddlePointX > Map().Territories.at(ours).MiddlePointX) {
            ours = id;
        }
    }
    // The map ends where the right column begins.
    const float mapRight = Screen()->MapArea->RectTransform().ScreenRect().XMax() -
                           Screen()->GetScene()->ReservedSpace.Right * UIScale::CanvasScale();
    camera.Zoom(20, middle());
    for (int step = 0; step < 10 && middle().x < mapRight - 60; ++step) {
        camera.Pan(Vector2(mapRight - 40, middle().y) - middle());
    }
    Settle();
    ASSERT_GT(middle().x, mapRight - 60);
    Ui.ClickAt(middle() + Vector2(-2, 0));
    Settle();
    ASSERT_NE(Screen()->Entry().Slider(), nullptr);
    EXPECT_NEAR(sliderRect().XMax(), middle().x - gap(), 1.5f);
}

TEST_F(LiveGame, TerritoriesArePickedByClicksAndThePicksCommitted) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Wst).Template();
    level.ID = TemplateIDType(900055);
    SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    Settle();
    ASSERT_TRUE(VM().Links.IsDistributing());
    EXPECT_TRUE(Ui.Has("Commit picks"));

    std::vector<TerritoryIDType> picks;
    for (const TerritorySvgObjectVM* territory : Values(VM().MapRender.Territories())) {
        if (territory->CurrentlyFilledForPlayerID == TerritoryStanding::AvailableForDistribution && picks.size() < 4) {
            picks.push_back(territory->TerritoryID);
        }
    }
    ASSERT_EQ(picks.size(), 4u);
    for (const TerritoryIDType pick : picks) {
        ClickOn(pick);
    }
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 4u);
    int ticks = 0;
    Shell().ButtonTick.Add(Screen()->Owner(), [&ticks] { ++ticks; });
    Click("Commit picks");
    EXPECT_EQ(ticks, 0) << "the picks sound their own commit";
    Ui.WaitUntil([this] { return !VM().Links.IsDistributing() && VM().IsIn(LiveStateKind::BuildingTurn); },
                 TimeSpan::FromSeconds(60));
    Settle();
    // The level deals two territories, from the player's picks in their order, less those that a bot took first.
    const PlayerIDType us = VM().Links.RequireUs().ID();
    int dealt = 0;
    for (const auto& [id, territory] : Standing().Territories) {
        if (territory.OwnerPlayerID == us) {
            ++dealt;
            EXPECT_THAT(picks, testing::Contains(id)) << Map().Territories.at(id).Name;
        }
    }
    EXPECT_EQ(dealt, 2);
    EXPECT_TRUE(Ui.HasTextContaining("Turn 1"));
}

/// A level that deals the territories its players pick, with its history opened at those picks.
struct PicksInTheHistory : LiveGame, testing::WithParamInterface<ScreenInfo> {
    PicksInTheHistory() : LiveGame(GetParam()) {}
};

TEST_P(PicksInTheHistory, ShowThePlayersPicksInTheirOrderAndTheFirstTurnStepsBackToThem) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Wst).Template();
    level.ID = TemplateIDType(900055);
    SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    Settle();
    std::vector<TerritoryIDType> picks;
    for (const TerritorySvgObjectVM* territory : Values(VM().MapRender.Territories())) {
        if (territory->CurrentlyFilledForPlayerID == TerritoryStanding::AvailableForDistribution && picks.size() < 4) {
            picks.push_back(territory->TerritoryID);
        }
    }
    if (VM().BalloonsActive()) {
        Ui.WaitUntil([this] { return Ui.Has("Play"); });
        Click("Play");
        Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
        Settle();
    }
    for (const TerritoryIDType pick : std::views::reverse(picks)) {
        ClickOn(pick);
    }
    Click("Commit picks");
    Ui.WaitUntil([this] { return !VM().Links.IsDistributing() && VM().IsIn(LiveStateKind::BuildingTurn); },
                 TimeSpan::FromSeconds(60));
    Settle();

    Press(KeyCode::G);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    PanelsAtRest();
    HistoryState& history = VM().History();
    HistoryCurrentStatus& panel = *Screen()->HistoryCurrentStatus;
    EXPECT_TRUE(Ui.Has("History: Territory Distribution"));
    ASSERT_TRUE(history.IsDisplayingPicks());
    // The player's own picks, ranked as they were clicked, each drawn on the map though none is selected.
    std::vector<TerritoryIDType> shown;
    for (const OrderRow& row : history.DisplayingOrders()) {
        const auto& pick = row->Order->As<GameOrderPick>();
        EXPECT_EQ(pick.PlayerID, VM().Links.RequireUs().ID());
        EXPECT_EQ(pick.PickIndex, std::ssize(shown));
        EXPECT_FALSE(row->Selected());
        EXPECT_TRUE(row->VisualIsCreated());
        shown.push_back(pick.TerritoryID);
    }
    EXPECT_EQ(shown, std::vector(picks.rbegin(), picks.rend()));
    EXPECT_EQ(Screen()->OrdersList->RowCount(), picks.size());
    ASSERT_TRUE(panel.ViewPicksButton->Owner().IsActiveInHierarchy());
    test::SaveAsShown(*this, "history-picks");

    // Whoever's picks the player may see are offered; clearing them empties the list.
    Click(panel.ViewPicksButton);
    for (const GamePlayer* player : history.PlayersWhosePicksWeCanAccess()) {
        EXPECT_TRUE(Ui.HasTextContaining(player->DisplayName())) << player->DisplayName();
    }
    test::SaveAsShown(*this, "history-picks-chooser");
    Click("Clear all");
    Settle();
    EXPECT_TRUE(history.DisplayingOrders().empty());

    // Order by order, the picks lead to the start of the game and on to the first turn, and back.
    Click(panel.NextOrderButton);
    EXPECT_TRUE(Ui.Has("History: Game Start"));
    Click(panel.NextOrderButton);
    EXPECT_EQ(history.Turn(), TurnCounter(1));
    EXPECT_EQ(history.OrdersApplied(), 0);
    Click(panel.PrevOrderButton);
    EXPECT_TRUE(Ui.Has("History: Game Start"));
    Click(panel.PrevOrderButton);
    ASSERT_TRUE(history.IsDisplayingPicks());
    EXPECT_EQ(std::ssize(history.DisplayingOrders()), std::ssize(picks));
    Click(panel.PrevOrderButton);
    EXPECT_TRUE(history.IsDisplayingPicks());
}

INSTANTIATE_TEST_SUITE_P(BothSizes, PicksInTheHistory, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

TEST_F(LiveGame, ABotInThePlayersSeatPicksTheTerritoriesOfLevelsThatDealThemAndThenPlays) {
    // Levels 4 and 7 deal the territories that their players pick; a bot asked for orders then has nothing to deploy
    // on.
    for (const TemplateIDType id : {BuiltInTemplate::Wst, BuiltInTemplate::SIntro}) {
        SCOPED_TRACE(id.GetValue());
        GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(id).Template();
        level.ID = TemplateIDType(900000 + id.GetValue());
        SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        Settle();
        if (VM().BalloonsActive()) {
            Ui.WaitUntil([this] { return Ui.Has("Play"); });
            Click("Play");
            Ui.WaitUntil([this] { return !VM().BalloonsActive(); });
            Settle();
        }
        ASSERT_TRUE(VM().Links.IsDistributing());
        Player.PlayTurnAsABot();
        ASSERT_FALSE(VM().Links.IsDistributing());
        EXPECT_GT(
            std::ranges::count_if(Keys(Standing().Territories), [this](TerritoryIDType t) { return Player.Ours(t); }),
            0);
        const int turn = VM().Links.GameDetails().NumberOfTurns;
        Player.PlayTurnAsABot();
        EXPECT_EQ(VM().Links.GameDetails().NumberOfTurns, turn + 1);
        Screen()->CloseBtn->Clicked.Raise();
        Settle();
    }
}

TEST_F(LiveGame, FogHidesTheArmiesOfWhatThePlayerCannotSee) {
    OpenTheFogLevel();
    int fogged = 0;
    for (const auto& [id, territory] : Standing().Territories) {
        const TerritorySvgObjectVM& drawn = VM().MapRender.Territory(id);
        if (territory.NumArmies.Fogged()) {
            ++fogged;
            EXPECT_TRUE(drawn.Fill().value().Fogged()) << Map().Territories.at(id).Name;
            EXPECT_TRUE(!drawn.ArmiesCurrentlyShowing() || drawn.ArmiesCurrentlyShowing()->Fogged())
                << Map().Territories.at(id).Name;
        }
    }
    EXPECT_GT(fogged, 0);
    ExpectTheMapShowsTheStanding();
}

TEST_F(LiveGame, AFoggedTurnReplayedInTheHistoryEndsWhereThePlayerStands) {
    OpenTheFogLevel();
    // The bot's captures bring new land into sight in the middle of the turn.
    Player.PlayTurnAsABot();
    const GameStanding seen = Standing();
    // Opened again, the game has to fetch its past instead of keeping the turn it has just watched.
    const LocalGamePtr game = VM().Links.SinglePlayerGameOpt;
    Screen()->CloseBtn->Clicked.Raise();
    Settle();
    ASSERT_EQ(Screen(), nullptr);
    SPEManager::StartGame(Stack(), game);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded() && VM().IsIn(LiveStateKind::BuildingTurn); });
    Settle();

    Press(KeyCode::Home);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    Press(KeyCode::End);
    Ui.WaitUntil([this] { return Ui.Has("History: Current"); });
    Settle();
    int inSight = 0;
    for (const auto& [id, territory] : seen.Territories) {
        const TerritorySvgObjectVM& drawn = VM().MapRender.Territory(id);
        EXPECT_EQ(drawn.CurrentlyFilledForPlayerID, territory.OwnerPlayerID) << Map().Territories.at(id).Name;
        if (!territory.NumArmies.Fogged()) {
            ++inSight;
            ASSERT_TRUE(drawn.ArmiesCurrentlyShowing()) << Map().Territories.at(id).Name;
            EXPECT_EQ(drawn.ArmiesCurrentlyShowing()->NumArmies(), territory.NumArmies.NumArmies())
                << Map().Territories.at(id).Name;
        }
    }
    EXPECT_GT(inSight, 0);
}

TEST_F(LiveGame, ASinglePlayerGameIsNeverRefreshedByTheKeyOrTheClock) {
    OpenLevel();
    Press(KeyCode::R);
    Advance(3000);
    Press(KeyCode::R);
    Skip(TimeSpan::FromSeconds(30));
    Advance(1500);
    EXPECT_THAT(Logging::GetBuffer(), testing::Not(testing::HasSubstr("Firing refresh of")));
}

TEST_F(LiveGame, LettersAndCtrlAInTheArmiesBoxKeepTheOrderBeingEntered) {
    OpenLevel();
    AttackTransferDialog* dialog = OpenAttackOnANeutral().Dialog;
    ASSERT_NE(dialog, nullptr);
    Click(dialog->ArmiesBox);
    // The phase's hotkeys would close the dialog and lose the order.
    for (const KeyCode key : {KeyCode::A, KeyCode::Q, KeyCode::Z}) {
        Press(key);
    }
    Press(KeyCode::A, {.Control = true});
    Settle();
    ASSERT_EQ(Screen()->Entry().AttackDialog(), dialog) << "the dialog stays open";
    EXPECT_EQ(dialog->ArmiesBox->Selection(), (TextRange{0, dialog->ArmiesBox->Text().size()}));
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_TRUE(Ui.Has("OK"));
}

TEST_F(LiveGame, TheAttacksOkAndTheCommitPlayTheirOwnSoundsWithoutTheButtonsTick) {
    OpenLevel();
    AttackTransferDialog* dialog = OpenAttackOnANeutral().Dialog;
    ASSERT_NE(dialog, nullptr);
    Advance(1000);
    int ticks = 0;
    Shell().ButtonTick.Add(Screen()->Owner(), [&ticks] { ++ticks; });
    Click(dialog->OkayBtn);
    Settle();
    ASSERT_EQ(Screen()->OrdersList->RowCount(), 2u);
    EXPECT_EQ(ticks, 0) << "the order sounds its own attack";
    Click(Screen()->BuildingTurnCurrentStatus->PlayingContainer->Phase_Inspect);
    EXPECT_EQ(ticks, 1) << "the other buttons tick";
    Click(Screen()->BuildingTurnCurrentStatus->PlayingContainer->CommitBtn);
    Settle();
    EXPECT_EQ(ticks, 1) << "the commit sounds its own";
    EXPECT_NE(VM().Links.GameDetails().NumberOfTurns, 0);
}

TEST_F(LiveGame, AClickWhereTheAttackOpenedConfirmsItThoughTheDialogTurnedAwayFromTheScreensCorner) {
    OpenLevel();
    AttackTransferDialog* dialog = OpenAttackOnANeutral().Dialog;
    ASSERT_NE(dialog, nullptr);
    // Near the top left corner the dialog opens below the pointer and to its right.
    const Rect area = Screen()->MapArea->RectTransform().ScreenRect();
    const Vector2 corner{area.X + 30, area.YMax() - 30};
    Ui.Pointer(PointerPhase::Move, corner);
    dialog->PositionAtPointer();
    Settle();
    ASSERT_TRUE(dialog->MagicSpot);
    EXPECT_TRUE(dialog->MagicSpot->RectTransform().ScreenRect().Contains(corner));
    const Rect shown = dialog->Owner().RectTransform().ScreenRect();
    EXPECT_GE(shown.X, corner.x - 1);
    EXPECT_LE(shown.YMax(), corner.y + 1);
    Advance(1000);
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / "attack-dialog-at-the-corner.png");
    }
    Ui.ClickAt(corner);
    Settle();
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 2u);
}

struct LiveGameOnAPhone : LiveGame {
    LiveGameOnAPhone() : LiveGame(test::kPhoneScreen) {}
};

TEST_F(LiveGameOnAPhone, TheAttackDialogStandsAcrossTheScreenWithItsOkAsTheOnlyWayToConfirm) {
    OpenLevel();
    AttackTransferDialog* dialog = OpenAttackOnANeutral().Dialog;
    ASSERT_NE(dialog, nullptr);
    const Rect area = Screen()->MapArea->RectTransform().ScreenRect();
    Ui.Pointer(PointerPhase::Move, {area.X + 30, area.YMax() - 30});
    dialog->PositionAtPointer();
    Settle();
    EXPECT_FALSE(dialog->MagicSpot) << "no corner of it is under the finger";
    const Rect shown = dialog->Owner().RectTransform().ScreenRect();
    EXPECT_GE(shown.X, area.X);
    EXPECT_LE(shown.XMax(), area.XMax());
    Advance(1000);
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / "attack-dialog-at-the-corner-phone.png");
    }
    Click(dialog->OkayBtn);
    Settle();
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 2u);
}

TEST_F(LiveGame, EnterInTheArmiesBoxEntersTheOrder) {
    OpenLevel();
    AttackTransferDialog* dialog = OpenAttackOnANeutral().Dialog;
    ASSERT_NE(dialog, nullptr);
    Advance(1000);
    Fill(dialog->ArmiesBox, "2");
    Press(KeyCode::Return);
    Settle();
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    ASSERT_EQ(Screen()->OrdersList->RowCount(), 2u);
    const auto& move = VM().BuildingTurn().Orders().back()->Order->As<GameOrderAttackTransfer>();
    EXPECT_EQ(move.NumArmies.NumArmies(), 2);
}

TEST_F(LiveGame, TheArmiesBoxTakesWhatIsTypedAsTheDialogOpensAPercentageWhereTheGameAllowsThem) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    DeployAllOn(ours);
    Click("Attack/Transfer");
    auto settings = std::make_shared<GameSettings>(*VM().Links.Settings);
    settings->AllowPercentageAttacks = true;
    VM().Links.Settings = settings;
    ClickOn(ours);
    ClickOn(neutral);
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    Advance(1000);
    EXPECT_TRUE(dialog->ArmiesBox->HasFocus());
    Ui.Type("50%");
    EXPECT_EQ(dialog->ArmiesBox->Text(), "50%");
    EXPECT_TRUE(dialog->AttackByPercentage->IsOn());
    Press(KeyCode::Return);
    Settle();
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    ASSERT_EQ(Screen()->OrdersList->RowCount(), 2u);
    const auto& move = VM().BuildingTurn().Orders().back()->Order->As<GameOrderAttackTransfer>();
    EXPECT_TRUE(move.ByPercent);
    EXPECT_EQ(move.NumArmies.NumArmies(), 50);
}

TEST_F(LiveGame, TheMarkOnTheArmiesScaleSaysWhatItCounts) {
    OpenLevel();
    const auto [ours, neutral, dialog] = OpenAttackOnANeutral();
    ASSERT_NE(dialog, nullptr);
    Settle();
    std::optional<int> marked;
    for (const auto& tick : dialog->Slider->Owner().RequireInChildren<SliderTickMarks>().Ticks()) {
        if (tick.IsHighlight) {
            marked = tick.Value;
        }
    }
    ASSERT_TRUE(marked) << "the first level is without luck, so some number of armies takes a neutral for certain";
    EXPECT_TRUE(dialog->HighlightLegend->IsActiveInHierarchy());
    EXPECT_EQ(dialog->HighlightText->PlainText(), fmt::format("{} armies are sure to take it", *marked));
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

/// The helper arrows of the attack phase, at each size.
struct HelperArrows : LiveGame, testing::WithParamInterface<ScreenInfo> {
    HelperArrows() : LiveGame(GetParam()) {}

    /// The arrow that the phase shows from one territory to another, on the map.
    const BasicArrowVM* ArrowBetween(TerritoryIDType from, TerritoryIDType to) const {
        std::vector<const SpriteVM*> sprites{&VM().MapRender.LayersRoot};
        while (!sprites.empty()) {
            const SpriteVM* sprite = sprites.back();
            sprites.pop_back();
            if (const auto* arrow = dynamic_cast<const BasicArrowVM*>(sprite);
                arrow && arrow->From == from && arrow->To == to) {
                return arrow;
            }
            sprites.insert(sprites.end(), sprite->Children().begin(), sprite->Children().end());
        }
        return nullptr;
    }
};

TEST_P(HelperArrows, ATargetsArrowTakesAClickWhereItIsDrawnAndOpensTheAttack) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    DeployAllOn(ours);
    Click("Attack/Transfer");
    ClickOn(ours);
    Settle();
    const BasicArrowVM* arrow = ArrowBetween(ours, neutral);
    ASSERT_NE(arrow, nullptr);
    // Where the arrow's tail is seen, standing on its arc, near the source: the map below that point is the source or
    // the sea, where a click that missed the arrow would open nothing.
    MapRenderRoot& root = *Screen()->Map().RenderRootOpt();
    const ArrowShape& shape = arrow->Shape();
    const Bitmap shot = Ui.Screenshot();
    std::optional<Vector2> seenOpt;
    for (float share = 0.2f; share < 0.6f && !seenOpt; share += 0.05f) {
        const float along = shape.FullLength * share;
        const PointVM onPath = arrow->Path.PointAt(along);
        const float height = ArrowZ + BasicArrowBuilder::CalcZ(shape.FullLength / 100, along / 100, true, 0, 0);
        const Vector2 seen = root.MapCamera().MapToScreen({onPath.X / 100, -onPath.Y / 100, height});
        const TerritorySvgObjectVM* below = root.TerritoryAtScreenPoint(seen);
        const Color32 pixel = shot.At(static_cast<int>(seen.x), static_cast<int>(seen.y));
        if ((!below || below->TerritoryID != neutral) && pixel.R > 2 * pixel.G && pixel.R > 2 * pixel.B) {
            seenOpt = seen;
        }
    }
    ASSERT_TRUE(seenOpt) << "the red arrow is drawn short of the target somewhere along its tail";
    const Vector2 seen = *seenOpt;
    Ui.ClickAt(seen);
    Settle();
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->VM().FromTS().ID, ours);
    EXPECT_EQ(dialog->VM().ToTS().ID, neutral);
}

TEST_P(HelperArrows, AClickOnTheSeaPutsThemAway) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    Click("Attack/Transfer");
    ClickOn(ours);
    Settle();
    ASSERT_NE(ArrowBetween(ours, neutral), nullptr);
    // A point of open sea in the middle of the screen, clear of every arrow.
    MapRenderRoot& root = *Screen()->Map().RenderRootOpt();
    const Vector2 size(Ui.Offscreen().Screen().Size);
    std::optional<Vector2> seaOpt;
    for (float y = 0.35f; y < 0.65f && !seaOpt; y += 0.03f) {
        for (float x = 0.3f; x < 0.7f && !seaOpt; x += 0.03f) {
            const Vector2 point = size * Vector2(x, y);
            const Vector2 world = root.MapCamera().ScreenToMap(point).value();
            const PointVM onMap{world.x * 100, -world.y * 100};
            const auto& links = VM().MapRender.Territories().at(ours)->Details().ConnectedTo;
            const bool onAnArrow = std::ranges::any_of(links, [&](const auto& link) {
                const BasicArrowVM* arrow = ArrowBetween(ours, link.first);
                return arrow && arrow->HitTest(onMap);
            });
            if (!root.TerritoryAtScreenPoint(point) && !onAnArrow) {
                seaOpt = point;
            }
        }
    }
    ASSERT_TRUE(seaOpt);
    Ui.ClickAt(*seaOpt);
    Settle();
    EXPECT_EQ(ArrowBetween(ours, neutral), nullptr);
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, HelperArrows, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

/// The attack dialog of a territory with nothing to send, at each size.
struct NothingToSend : LiveGame, testing::WithParamInterface<ScreenInfo> {
    NothingToSend() : LiveGame(GetParam()) {}
};

TEST_P(NothingToSend, TheAttackDialogShowsAPlainZeroAndNoMark) {
    OpenLevel();
    // Before anything is deployed, the level's territories have no armies to spare.
    const auto [ours, neutral] = OursBesideNeutral();
    Click("Attack/Transfer");
    ClickOn(ours);
    ClickOn(neutral);
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    Settle();
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("attack-dialog-nothing-to-send-{}.png", GetParam().Size.x));
    }
    ASSERT_EQ(dialog->Slider->Max(), 0);
    EXPECT_EQ(dialog->ArmiesBox->Text(), "0");
    const auto ticks = dialog->Slider->Owner().RequireInChildren<SliderTickMarks>().Ticks();
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_FALSE(ticks[0].IsHighlight);
    EXPECT_FALSE(dialog->HighlightLegend->IsActiveInHierarchy()) << "no mark without armies to count";
    const auto* zero = Ui.Find("Digit_0_0").Get<Label>();
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->Shown().PlainText(), "0");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothSizes, NothingToSend, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

/// A level played in the deepest blue of the palette, at the desktop's size or the phone's.
struct ADeepBluePlayer : LiveGame, testing::WithParamInterface<ScreenInfo> {
    ADeepBluePlayer() : LiveGame(GetParam()) {}
};

// A deep blue would sink into the dark map: the territory, the players' list and the orders' list all draw it lifted,
// never in the raw colour that was picked.
TEST_P(ADeepBluePlayer, IsDrawnInItsLiftedColourOnTheMapAndInTheLists) {
    OpenLevel();
    const GameColor blue = GameColor::FromIndex(0);
    ASSERT_EQ(blue.IntColor(), 0x0000ff);
    const PlayerIDType us = VM().Links.RequireUs().ID();
    Screen()->SetLocalColor(us, blue);
    Settle();
    const Color lifted = Utility::ColorFromGameColor(blue);
    const Color raw = Color::FromRgb(0x0000ff);
    const auto [ours, neutral] = OursBesideNeutral();
    // Seen with the pointer aside and the territory brought into the middle, clear of the panels.
    Ui.Pointer(PointerPhase::Move, {1, 1});
    MapRenderRoot& root = *Screen()->Map().RenderRootOpt();
    root.MapCamera().AnimateTo(root.GetBoundsWorld(std::array{ours}), {}, true);
    Settle();
    EXPECT_GE(PointsDrawnIn(ours, Utility::Int32FromColor(lifted)), 6);
    EXPECT_EQ(PointsDrawnIn(ours, 0x0000ff), 0);

    bool listed = false;
    for (const PlayersSummaryPlayer* row : Screen()->Owner().GetAllInChildren<PlayersSummaryPlayer>()) {
        if (row->ColorRect->GetColor() == lifted) {
            listed = true;
        }
        EXPECT_NE(row->ColorRect->GetColor(), raw);
    }
    EXPECT_TRUE(listed) << "our row in the players' list";

    DeployAllOn(ours);
    const auto& orders = VM().OrdersList().ItemsList();
    ASSERT_FALSE(orders.empty());
    // On the phone the list waits behind its own button; its rows are painted all the same.
    const Object* order = Screen()->OrdersList->Owner().Find("Order " + orders.front()->TextDescription());
    ASSERT_NE(order, nullptr);
    bool swatched = false;
    for (const Panel* panel : order->GetAllInChildren<Panel>()) {
        swatched |= panel->GetColor() == lifted;
        EXPECT_NE(panel->GetColor(), raw) << "the order's swatch";
    }
    EXPECT_TRUE(swatched) << "the order's swatch is in our colour";
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ADeepBluePlayer, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

/// A territory of thousands of armies, at each size: numbers of four, five and six digits.
struct ThousandsToSend : LiveGame, testing::WithParamInterface<std::tuple<ScreenInfo, int>> {
    ThousandsToSend() : LiveGame(std::get<0>(GetParam())) {}
};

// The numbers of the dialog, in its box and under the ends of its scale, read whole at either size rather than cut
// at the dialog's edge, under the box beside the slider, or shortened; with the slider at either end too.
TEST_P(ThousandsToSend, TheAttackDialogShowsItsNumbersWhole) {
    const auto [screen, armies] = GetParam();
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Fog).Template();
    level.ID = TemplateIDType(900052);
    level.InitialPlayerArmiesPerTerritory = armies;
    if (level.CustomScenario) {
        CustomScenario thousands = *level.CustomScenario;
        for (auto it = thousands.Territories.begin(); it != thousands.Territories.end(); ++it) {
            if (it.value().Slot) {
                it.value().InitialArmies = armies;
            }
        }
        level.CustomScenario = ClonePtr<CustomScenario>(thousands);
    }
    SPEManager::StartLevelWithoutSaveCheck(Stack(), level);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    PlayPastTheIntro();
    const auto [ours, neutral] = OursBesideNeutral();
    // The turn's income on top, which takes the largest start that a level may have to six digits to send.
    DeployAllOn(ours);
    Click("Attack/Transfer");
    ClickOn(ours);
    ClickOn(neutral);
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    Ui.Advance(TimeSpan::FromSeconds(1));
    Settle();
    const int most = static_cast<int>(dialog->Slider->Max());
    ASSERT_GE(most, armies);
    const Rect shown = dialog->Owner().RectTransform().ScreenRect();
    const Rect box = dialog->ArmiesBox->Owner().RectTransform().ScreenRect();
    for (const int at : {most, 0, most}) {
        SCOPED_TRACE(fmt::format("{} armies, the slider at {}", armies, at));
        dialog->Slider->SetValue(static_cast<float>(at));
        Settle();
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) /
                              fmt::format("attack-dialog-{}-at-{}-{}.png", armies, at, screen.Size.x));
        }
        EXPECT_EQ(dialog->ArmiesBox->Text(), fmt::format("{}", at));
        const auto ticks = dialog->Slider->Owner().RequireInChildren<SliderTickMarks>().Ticks();
        std::vector<Rect> written;
        for (const auto& tick : ticks) {
            if (!tick.Labelled) {
                continue;
            }
            SCOPED_TRACE(tick.Name);
            const auto* label = Ui.Find(tick.Name).Get<Label>();
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->Shown().PlainText(), fmt::format("{}", tick.Value)) << "the number whole, not shortened";
            const Rect area = label->Owner().RectTransform().ScreenRect();
            const float textWidth = label->Shown().Size().x * area.Width / label->RectTransform().Width();
            const Rect text{area.Center().x - textWidth / 2, area.Y, textWidth, area.Height};
            EXPECT_LE(textWidth, area.Width + 1) << "the digits fit the room the label has";
            EXPECT_GE(text.X, shown.X - 1) << "inside the dialog";
            EXPECT_LE(text.XMax(), shown.XMax() + 1) << "inside the dialog";
            EXPECT_FALSE(text.Overlaps(box)) << "clear of the box of the number to send";
            for (const Rect& other : written) {
                EXPECT_FALSE(text.Overlaps(other)) << "clear of the next number";
            }
            written.push_back(text);
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ThousandsToSend,
                         testing::Combine(testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                                          testing::Values(4321, 98765, 100000)),
                         [](const auto& info) {
                             return fmt::format("{}{}", std::get<0>(info.param).Size.x > 600 ? "Desktop" : "Phone",
                                                std::get<1>(info.param));
                         });

TEST_F(LiveGame, TheAttackDialogSaysWhetherTheArmiesAttackOrMoveAndKillsNoMoreThanStandThere) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    DeployAllOn(ours);
    Click("Attack/Transfer");
    const auto open = [this](TerritoryIDType from, TerritoryIDType to) {
        ClickOn(from);
        ClickOn(to);
        AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
        EXPECT_NE(dialog, nullptr);
        // Past its opening, when Cancel would still confirm the order.
        Ui.Advance(TimeSpan::FromSeconds(1));
        Settle();
        return dialog;
    };
    const int defenders = Standing().Territories.at(neutral).NumArmies.DefensePower();
    ASSERT_GT(Income(), defenders) << "enough to kill more than stand there";
    AttackTransferDialog* attack = open(ours, neutral);
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(Ui.Has("Attack"));
    EXPECT_EQ(attack->ArmiesKilledLabel->PlainText(), fmt::format("Kills {}", defenders));
    Click("Cancel");

    TerritoryIDType alsoOurs;
    for (const TerritoryIDType next : Keys(Map().Territories.at(ours).ConnectedTo)) {
        if (Standing().Territories.at(next).OwnerPlayerID == VM().Links.RequireUs().ID()) {
            alsoOurs = next;
        }
    }
    ASSERT_NE(alsoOurs, TerritoryIDType());
    AttackTransferDialog* move = open(ours, alsoOurs);
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(Ui.Has("Transfer"));
    EXPECT_EQ(move->AttackOrTransferText->PlainText(), "Transfer") << "not an attack of one's own land";
    EXPECT_FALSE(Ui.HasTextContaining("Attack or Transfer"));
    EXPECT_EQ(move->ArmiesKilledLabel->PlainText(), "") << "a move kills nobody";
    Click("Cancel");

    // A neighbour where nobody stands any more is taken without a fight.
    Armies& there = VM().Standing().DisplayingStanding().Territories.at(neutral).NumArmies;
    const Armies before = std::exchange(there, Armies(0));
    AttackTransferDialog* empty = open(ours, neutral);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->ToTerritoryArmies->PlainText(), "0 armies");
    EXPECT_GT(empty->Slider->Value(), 0.f);
    EXPECT_EQ(empty->ArmiesKilledLabel->PlainText(), "") << "no kills where nobody stands";
    there = before;
}

TEST_F(LiveGame, ATurnIsDeployedAttackedCommittedAndWatchedByClicks) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    const int income = Income();
    DeployAllOn(ours);
    EXPECT_EQ(Screen()->Entry().Slider(), nullptr);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("{} / {}", income, income)));

    Click("Attack/Transfer");
    ClickOn(ours);
    ClickOn(neutral);
    AttackTransferDialog* dialog = Screen()->Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    Click("OK");
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 2u);

    const int ourColor = Utility::Int32FromColor(Utility::ColorFromGameColor(VM().Links.RequireUs().Color.value()));
    EXPECT_LT(PointsDrawnIn(neutral, ourColor), 2);

    Click("Commit");
    // The game on the device answers at once: the frame that takes the click already plays the new turn back, and
    // its files hold that turn by the time the frame is done.
    EXPECT_TRUE(VM().IsIn(LiveStateKind::WatchingLatestTurn));
    const StoredPair saved(LocalStorageVM::PlayerSpecificBucket(),
                           fmt::format("SavedGame_{}", BuiltInTemplate::First.GetValue()));
    EXPECT_EQ(SavedSPEGame::CreateFromSerializedStrings(saved.Header().value(), [] { return std::string(); }, {})
                  .Header.NumberOfTurns,
              1);
    // The turn plays by itself, one order after another.
    EXPECT_TRUE(Ui.Has("Pause"));
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Turn 2"));
    EXPECT_EQ(Standing().Territories.at(neutral).OwnerPlayerID, VM().Links.RequireUs().ID());
    ExpectTheMapShowsTheStanding();
    // The captured territory is drawn in the player's colour, seen with the pointer aside, where its name does not
    // cover the territory.
    ClickOn(neutral);
    VM().Deselect();
    Ui.Pointer(PointerPhase::Move, {1, 1});
    // The playback has flown about the map; the territory is brought into the middle, clear of the panels.
    MapRenderRoot& root = *Screen()->Map().RenderRootOpt();
    root.MapCamera().AnimateTo(root.GetBoundsWorld(std::array{neutral}), {}, true);
    Settle();
    EXPECT_GE(PointsDrawnIn(neutral, ourColor), 6);
}

TEST_F(LiveGame, AReplayIsPausedShownWholeAndSkippedFromItsPanel) {
    OpenLevel();
    AttackTheNeutralAndWatch();
    WatchingLatestTurnCurrentStatus& panel = *Screen()->WatchingLatestTurnCurrentStatus;
    WatchingLatestTurnState& watching = VM().WatchingLatestTurn();
    const auto caption = [](const ButtonRef& button) { return button->Owner().GetInChildren<Label>()->PlainText(); };
    EXPECT_TRUE(Ui.HasTextContaining(fmt::format("Watch Turn {}", VM().Links.GameDetails().NumberOfTurns)));

    // Paused in the middle it says Resume, and stays where it was.
    Ui.WaitUntil([&] { return watching.OrdersApplied() > 0; });
    Click(panel.PauseResumeBtn);
    EXPECT_FALSE(watching.IsPlaying());
    EXPECT_EQ(caption(panel.PauseResumeBtn), "Resume");
    EXPECT_TRUE(panel.PrevOrderBtn->IsInteractable());
    const int applied = watching.OrdersApplied();
    Advance(2000);
    EXPECT_EQ(watching.OrdersApplied(), applied);

    // Showing all reveals the whole turn, and Skip becomes Done, which leaves for the next turn.
    Click(panel.ShowAllBtn);
    EXPECT_EQ(caption(panel.SkipBtn), "Done");
    EXPECT_TRUE(std::ranges::none_of(watching.DisplayingOrders(), &OrdersListItemVM::Concealed));
    Click(panel.SkipBtn);
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
    Settle();
    ExpectTheMapShowsTheStanding();
    EXPECT_EQ(Screen()->CurrentStatus->Shown(), &Screen()->BuildingTurnCurrentStatus->Owner());
}

TEST_F(LiveGame, AnOrderPlayedBackTellsHowItWentToThePointerThatRestsOnIt) {
    OpenLevel();
    const auto [ours, neutral] = AttackTheNeutralAndWatch();
    Click(Screen()->WatchingLatestTurnCurrentStatus->ShowAllBtn);
    const OrderRows& rows = VM().WatchingLatestTurn().DisplayingOrders();
    const auto attack = std::ranges::find_if(rows, [&](const OrderRow& row) {
        const auto* move = row->Order->TryAs<GameOrderAttackTransfer>();
        return move && move->IsFromTo(ours, neutral);
    });
    ASSERT_NE(attack, rows.end());

    Ui.Hover("Order " + (*attack)->TextDescription());
    Advance(600);
    const Tooltip& tooltip = Tooltip::Shared();
    ASSERT_TRUE(tooltip.Owner().IsActiveInHierarchy() && tooltip.IsVisible());
    EXPECT_THAT(tooltip.Text->PlainText(), testing::StartsWith("Attacked with "));
    EXPECT_THAT(tooltip.Text->PlainText(), testing::HasSubstr("defending"));
    EXPECT_THAT(tooltip.Text->PlainText(), testing::HasSubstr("\nOriginal order sent "));
}

TEST_F(LiveGame, AWatchedCaptureReachesTheTargetBeforeTheDefendersFallAndTheTerritoryChangesHands) {
    OpenLevel();
    const PlayerIDType us = VM().Links.RequireUs().ID();
    const TerritoryIDType neutral = AttackTheNeutralAndWatch().second;

    const auto ourAttack = [&]() -> const AttackTransferVisual* {
        for (const SpriteVM* sprite : VM().MapRender.AnimationsLayer.Children()) {
            const auto* visual = dynamic_cast<const AttackTransferVisual*>(sprite);
            if (visual && visual->IsTicking() && visual->OrderRaw->PlayerID == us) {
                return visual;
            }
        }
        return nullptr;
    };
    Ui.WaitUntil([&] { return ourAttack() != nullptr; }, TimeSpan::FromSeconds(30));
    const auto& order = ourAttack()->OrderRaw->As<GameOrderAttackTransfer>();
    ASSERT_EQ(order.To, neutral);
    const GameOrderAttackTransferResult& result = *order.Result();
    ASSERT_TRUE(result.IsAttack && result.IsSuccessful);
    const TerritorySvgObjectVM& target = VM().MapRender.Territory(neutral);
    const int defenders = target.ArmiesCurrentlyShowing()->NumArmies();

    // The arrow grows towards the target for 900 ms before anyone falls.
    Advance(800);
    EXPECT_EQ(target.ArmiesCurrentlyShowing()->NumArmies(), defenders);
    EXPECT_EQ(target.CurrentlyFilledForPlayerID, TerritoryStanding::NeutralPlayerID);
    Advance(200);
    EXPECT_EQ(target.ArmiesCurrentlyShowing()->NumArmies(), defenders - result.DefendingArmiesKilled.NumArmies());
    EXPECT_EQ(target.CurrentlyFilledForPlayerID, TerritoryStanding::NeutralPlayerID);

    // Then the attackers' losses, and the arrow runs into the territory, which the survivors hold.
    Ui.WaitUntil([&] { return target.CurrentlyFilledForPlayerID == us; }, TimeSpan::FromSeconds(3));
    EXPECT_EQ(target.ArmiesCurrentlyShowing()->NumArmies(),
              result.ActualArmies.NumArmies() - result.AttackingArmiesKilled.NumArmies());
    EXPECT_EQ(ourAttack(), nullptr);
}

TEST_F(LiveGame, TheSelectedOrderIsMovedAndDeletedFromItsPanel) {
    OpenLevel();
    const PlayerIDType us = VM().Links.RequireUs().ID();
    std::vector<TerritoryIDType> ours;
    for (const auto& [id, territory] : Standing().Territories) {
        if (territory.OwnerPlayerID == us && ours.size() < 2) {
            ours.push_back(id);
        }
    }
    ASSERT_EQ(ours.size(), 2u);
    ClickOn(ours[0]);
    ClickOn(ours[1]);
    ClickOn(ours[1]);
    ASSERT_EQ(Screen()->OrdersList->RowCount(), 2u);
    const std::string second = "Deploy 2 to " + Map().Territories.at(ours[1]).Name;
    EXPECT_EQ(VM().BuildingTurn().Orders().back()->TextDescription(), second);

    Click("Order " + second);
    ASSERT_TRUE(Showing<OrderPanel>());
    Click(Showing<OrderPanel>()->MoveToTopBtn);
    EXPECT_EQ(VM().BuildingTurn().Orders().front()->TextDescription(), second);
    Click(Showing<OrderPanel>()->DeleteOrderBtn);
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_FALSE(Ui.HasTextContaining(second));
    EXPECT_TRUE(Ui.HasTextContaining("1 / 5"));
}

TEST_F(LiveGame, OrdersEnteredBeforeQuittingAreThereAfterARestart) {
    OpenLevel();
    // Only a game that has been played some way is offered again after a restart.
    DeployAllOn(OursBesideNeutral().first);
    CommitAndWatch();
    const TerritoryIDType ours = OursBesideNeutral().first;
    ClickOn(ours);
    ClickOn(ours);
    ASSERT_EQ(Screen()->OrdersList->RowCount(), 1u);

    Restart();
    SPEManager::StartLevel(Stack(), BuiltInTemplate::First);
    Settle();
    ASSERT_TRUE(AlertText());
    Click("Yes");
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded() && VM().IsIn(LiveStateKind::BuildingTurn); },
                 TimeSpan::FromSeconds(60));
    Settle();
    EXPECT_EQ(Screen()->OrdersList->RowCount(), 1u);
    EXPECT_TRUE(Ui.HasTextContaining("Deploy 2 to " + Map().Territories.at(ours).Name));
}

TEST_F(LiveGame, LeavingInTheMiddleOfAPlaybackOrADialogIsClean) {
    OpenLevel();
    const auto [ours, neutral] = OursBesideNeutral();
    Click("Attack/Transfer");
    ClickOn(ours);
    ClickOn(neutral);
    ASSERT_NE(Screen()->Entry().AttackDialog(), nullptr);
    Press(KeyCode::Escape);
    EXPECT_EQ(Screen()->Entry().AttackDialog(), nullptr);
    EXPECT_TRUE(Ui.Has("Commit"));

    DeployAllOn(ours);
    Click("Commit");
    Click("Yes, I don't need to attack this turn");
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::WatchingLatestTurn); });
    Ui.Step(5);
    Screen()->CloseBtn->Clicked.Raise();
    Settle();
    Advance(3000);
    EXPECT_EQ(Screen(), nullptr);
}

TEST_F(LiveGame, StatusPanelsSlideIntoPlaceAndTheOneGoingTakesNoClicks) {
    Live& live = OpenLevel();
    DeployAllOn(OursBesideNeutral().first);
    CommitAndWatch();
    PanelsAtRest();
    Object& building = live.BuildingTurnCurrentStatus->Owner();
    ASSERT_EQ(live.CurrentStatus->Shown(), &building);

    Press(KeyCode::G);
    Ui.Step(3);
    ASSERT_TRUE(VM().IsIn(LiveStateKind::History));
    EXPECT_TRUE(live.CurrentStatus->IsSliding());
    EXPECT_EQ(live.CurrentStatus->Shown(), &live.HistoryCurrentStatus->Owner());
    // The panel on its way out is still seen, but a click on it does nothing.
    ASSERT_TRUE(building.IsActiveSelf());
    Ui.ClickAt(live.BuildingTurnCurrentStatus->CommitButton().RectTransform().ScreenRect().Center());
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr("Ignoring event since it's part of an AnimatingOutIndicator"));
    EXPECT_TRUE(VM().IsIn(LiveStateKind::History));
    Advance(600);
    EXPECT_FALSE(live.CurrentStatus->IsSliding());
    EXPECT_FALSE(building.IsActiveSelf());
}

TEST_F(LiveGame, TheHistoryStepsBothWaysAndReturnsToTheTurnBeingBuilt) {
    OpenLevel();
    for (int turn = 0; turn < 2; ++turn) {
        DeployAllOn(OursBesideNeutral().first);
        CommitAndWatch();
    }
    const PlayerIDType us = VM().Links.RequireUs().ID();
    const auto ownedByUs = [this, us] {
        int owned = 0;
        for (const TerritorySvgObjectVM* territory : Values(VM().MapRender.Territories())) {
            owned += territory->CurrentlyFilledForPlayerID == us;
        }
        return owned;
    };
    const int ownedNow = ownedByUs();

    Press(KeyCode::G);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    Settle();
    EXPECT_TRUE(Ui.Has("History: Game Start"));
    const int ownedAtStart = ownedByUs();

    Click(Screen()->HistoryCurrentStatus->NextTurnButton);
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Turn 1 of 2"); });
    Click(Screen()->HistoryCurrentStatus->NextTurnButton);
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Turn 2 of 2"); });
    Click(Screen()->HistoryCurrentStatus->PrevTurnButton);
    Ui.WaitUntil([this] { return Ui.HasTextContaining("Turn 1 of 2"); });
    Press(KeyCode::LeftArrow);
    Ui.WaitUntil([this] { return Ui.Has("History: Game Start"); });
    EXPECT_EQ(ownedByUs(), ownedAtStart);

    Press(KeyCode::End);
    Ui.WaitUntil([this] { return Ui.Has("History: Current"); });
    Click(Screen()->HistoryCurrentStatus->ExitHistoryBtn);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); });
    Settle();
    EXPECT_EQ(ownedByUs(), ownedNow);
    ExpectTheMapShowsTheStanding();
}

TEST_F(LiveGame, AFinishedGamesHistoryIsSteppedBothWaysAsTheOtherSideSawIt) {
    OpenLevel();
    for (int turn = 0; turn < 2; ++turn) {
        DeployAllOn(OursBesideNeutral().first);
        CommitAndWatch();
    }
    Click(Screen()->MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I surrender");
    Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    Click(Ui.Find("EndGameDialog").Get<EndGameDialog>()->CloseBtn);
    Settle();
    EXPECT_FALSE(Ui.Has("EndGameDialog"));

    // The window comes back from the game's status panel, for as long as the player likes.
    ASSERT_TRUE(Screen()->StaticCurrentStatus->GameSummaryBtn->Owner().IsActiveInHierarchy());
    Click(Screen()->StaticCurrentStatus->GameSummaryBtn);
    Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Ui.HasTextContaining("You'll get them next time."));
    Click(Ui.Find("EndGameDialog").Get<EndGameDialog>()->CloseBtn);
    Settle();

    Press(KeyCode::G);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    Settle();
    ExpectTheMapShowsTheHistory(std::nullopt);
    PlayerIDType ai;
    for (const auto& [id, player] : VM().Links.GameDetails().Players) {
        if (!VM().Links.IsUs(id)) {
            ai = id;
        }
    }
    ASSERT_TRUE(Screen()->HistoryCurrentStatus->ViewPerspectiveButton->Owner().IsActiveInHierarchy());
    Click(Screen()->HistoryCurrentStatus->ViewPerspectiveButton);
    Click(VM().Links.GameDetails().Players.at(ai).DisplayName());
    EXPECT_EQ(VM().History().CurrentPerspective(), ai);
    EXPECT_TRUE(Ui.HasTextContaining("Perspective: " + VM().Links.GameDetails().Players.at(ai).DisplayName()));
    ExpectTheMapShowsTheHistory(ai);

    const std::vector<ButtonRef> steps{
        Screen()->HistoryCurrentStatus->NextTurnButton,  Screen()->HistoryCurrentStatus->NextOrderButton,
        Screen()->HistoryCurrentStatus->NextOrderButton, Screen()->HistoryCurrentStatus->PrevOrderButton,
        Screen()->HistoryCurrentStatus->NextTurnButton,  Screen()->HistoryCurrentStatus->PrevTurnButton};
    for (const ButtonRef& step : steps) {
        Click(step);
        ExpectTheMapShowsTheHistory(ai);
    }
    EXPECT_GT(VM().History().Turn().GetValue(), 0);

    // Back to the view of all, at the same moment.
    Click(Screen()->HistoryCurrentStatus->ViewPerspectiveButton);
    Click("View All");
    EXPECT_EQ(VM().History().CurrentPerspective(), std::nullopt);
    ExpectTheMapShowsTheHistory(std::nullopt);
}

TEST_F(LiveGame, AReplayPausedInTheMiddleOfAnOrderStaysWhereItWas) {
    OpenLevel();
    for (int turn = 0; turn < 2; ++turn) {
        const auto [ours, neutral] = OursBesideNeutral();
        DeployAllOn(ours);
        Click("Attack/Transfer");
        ClickOn(ours);
        ClickOn(neutral);
        if (Screen()->Entry().AttackDialog()) {
            Click("OK");
        }
        CommitAndWatch();
    }
    Press(KeyCode::G);
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History); });
    Settle();
    HistoryState& history = VM().History();
    // Paused at moments within a deployment, a battle and the wait after a capture, nothing plays on by itself.
    for (const int milliseconds : {300, 1100, 2300, 3100}) {
        Click(Screen()->HistoryCurrentStatus->FirstTurnButton);
        Click(Screen()->HistoryCurrentStatus->PlayButton);
        ASSERT_TRUE(history.IsPlaying());
        Advance(milliseconds);
        Click(Screen()->HistoryCurrentStatus->PlayButton);
        ASSERT_FALSE(history.IsPlaying());
        const TurnCounter turn = history.Turn();
        const int applied = history.OrdersApplied();
        Advance(5000);
        EXPECT_EQ(history.Turn(), turn) << milliseconds;
        EXPECT_EQ(history.OrdersApplied(), applied) << milliseconds;
        ExpectTheMapShowsTheHistory(std::nullopt);
    }
}

TEST_F(LiveGame, IsNamedAmongTheOpenScreensByItsLevelAndNeverStarredAlone) {
    OpenLevel();
    EXPECT_EQ(Screen()->GetScene()->Name(), "Single-Player: Time to take a risk");
}

TEST_F(LiveGame, ALocalColourShowsOnTheMapAndAgainWhenTheGameIsOpenedAgain) {
    OpenLevel();
    const PlayerIDType us = VM().Links.RequireUs().ID();
    TerritoryIDType theirs;
    PlayerIDType them;
    for (const auto& [id, territory] : Standing().Territories) {
        if (!territory.IsNeutral() && territory.OwnerPlayerID != us) {
            theirs = id;
            them = territory.OwnerPlayerID;
        }
    }
    const GameColor chosen = GameColor::FromIndex(42);
    Screen()->SetLocalColor(them, chosen);
    EXPECT_EQ(VM().MapRender.Territory(theirs).Fill()->Color, chosen.IntColor());

    const auto game = VM().Links.SinglePlayerGameOpt;
    Screen()->CloseBtn->Clicked.Raise();
    Settle();
    Open::SinglePlayerGame(Stack(), game);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    EXPECT_EQ(VM().MapRender.Territory(theirs).Fill()->Color, chosen.IntColor());
}

TEST_F(LiveGame, AnExperiencedPlayerIsOffered3dMapsBeneathTheTitleBarAndTheGameReopensInThem) {
    quorvel::Player player = quorvel::Player::Create(PlayerIDType(7), std::nullopt, "Ada");
    player.Level = 12;
    SignIn::DoSignIn(player, EncodedAuth("ada@example.com", "s3cret"));
    DisplayOptions::SetWants3dMaps(Wants3dMapsMode::Off);
    Live& flat = OpenLevel();
    Advance(Try3dDialog::kDelayMilliseconds + 100);
    Settle();
    Try3dDialog& offer = Shown<Try3dDialog>();
    const Rect bar = flat.TopBarPanel->RectTransform().ScreenRect();
    const Rect window = offer.Owner().RectTransform().ScreenRect();
    EXPECT_NEAR(window.XMax(), bar.XMax(), 1.0f);
    EXPECT_FALSE(window.Overlaps(bar));

    Click("Try 3D");
    EXPECT_EQ(DisplayOptions::Wants3dMaps(), Wants3dMapsMode::SmallMapsOnly);
    Ui.WaitUntil([&] { return Screen() && Screen() != &flat && Screen()->IsLoaded(); });
    Advance(Try3dDialog::kDelayMilliseconds + 100);
    EXPECT_EQ(Showing<Try3dDialog>(), nullptr);
}

}  // namespace
TEST_F(LiveGame, ACustomGameOpensWithEveryTerritoryOfThePlayersBesideThePanelsAndSoDoesItWhenResumed) {
    const auto expectEveryTerritoryOfOursOnScreen = [this](std::string_view when) {
        Live& live = *Showing<Live>();
        MapCamera& camera = live.Map().RenderRootOpt()->MapCamera();
        // The opening flight to the player's territories, after the playback of a turn not yet seen, if there is one.
        Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::BuildingTurn); }, TimeSpan::FromSeconds(60));
        Ui.Advance(TimeSpan::FromSeconds(3));
        Ui.WaitUntil([&] { return !camera.IsMoving(); });
        const PlayerIDType us = VM().Links.RequireUs().ID();
        for (const auto& [id, territory] : Standing().Territories) {
            if (territory.OwnerPlayerID != us) {
                continue;
            }
            const Rect whole = live.Map().RenderRootOpt()->GetBoundsWorld(std::array{id});
            for (const Vector2 corner : {whole.Min(), whole.Max()}) {
                EXPECT_TRUE(camera.IsOnScreen(Vector3(corner, 0))) << when << ": " << Map().Territories.at(id).Name;
            }
        }
    };
    Click("Custom game");
    Click("Start Game");
    Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
    expectEveryTerritoryOfOursOnScreen("new");

    DeployAllOn(OursBesideNeutral().first);
    CommitAndWatch();
    const GameIDType left = VM().Links.GameDetails().ID;
    Click(Screen()->CloseBtn);
    Ui.WaitUntil([this] { return Showing<Live>() == nullptr; });
    Settle();
    Click("Start Game");
    Ui.WaitUntil([this] { return Ui.Has("Do you want to resume your previous game?"); });
    Click("Yes");
    Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); });
    ASSERT_EQ(VM().Links.GameDetails().ID, left);
    ASSERT_GT(VM().Links.GameDetails().NumberOfTurns, 0);
    expectEveryTerritoryOfOursOnScreen("resumed");
}

// A turn watched to its end is kept as watched in the game's save: the game opened from it again starts at the next
// turn, rather than playing the last one again every time.
TEST_F(LiveGame, ATurnWatchedIsNotPlayedAgainWhenTheGameIsResumedFromItsSave) {
    OpenLevel();
    DeployAllOn(OursBesideNeutral().first);
    CommitAndWatch();
    const GameIDType played = VM().Links.GameDetails().ID;
    const int turns = VM().Links.GameDetails().NumberOfTurns;
    ASSERT_GT(turns, 0);
    Click(Screen()->CloseBtn);
    Ui.WaitUntil([this] { return Showing<Live>() == nullptr; });
    Settle();

    const std::optional<SavedSPEGame> saved = SavedSPE::TryGetSaveByTemplateID(BuiltInTemplate::First);
    ASSERT_TRUE(saved);
    SPEManager::ResumeSavedGame(Stack(), *saved);
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    ASSERT_EQ(VM().Links.GameDetails().ID, played);
    ASSERT_EQ(VM().Links.GameDetails().NumberOfTurns, turns);
    EXPECT_EQ(VM().Links.RequireUs().HighestTurnWatched, turns);
    EXPECT_EQ(Logging::GetBuffer().find("Changing state from LiveState Loading to LiveState WatchingLatestTurn"),
              std::string::npos);
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
}

TEST_F(LiveGame, AfterAPlaybackTheMapGoesBackToWhereThePlayerHadIt) {
    Live& live = OpenLevel();
    MapCamera& camera = live.Map().RenderRootOpt()->MapCamera();
    const auto [ours, neutral] = OursBesideNeutral();
    DeployAllOn(ours);
    Ui.WaitUntil([&] { return !camera.IsMoving(); });
    const Vector3 before = camera.Current();
    CommitAndWatch();
    Ui.WaitUntil([&] { return !camera.IsMoving(); });
    EXPECT_NEAR(camera.Current().x, before.x, 0.01f);
    EXPECT_NEAR(camera.Current().y, before.y, 0.01f);
    EXPECT_NEAR(camera.Current().z, before.z, 0.01f);
}

TEST_F(LiveGame, TheGamesKeysDoWhatItsHelpSays) {
    OpenLevel();
    DeployAllOn(OursBesideNeutral().first);
    Click("Commit");
    if (Ui.Has("Yes, I don't need to attack this turn")) {
        Click("Yes, I don't need to attack this turn");
    }
    ASSERT_TRUE(VM().IsIn(LiveStateKind::WatchingLatestTurn));
    WatchingLatestTurnState& watching = VM().WatchingLatestTurn();
    ASSERT_TRUE(watching.IsPlaying());
    Press(KeyCode::W);
    EXPECT_FALSE(watching.IsPlaying()) << "W pauses the playback";
    Press(KeyCode::W);
    EXPECT_TRUE(watching.IsPlaying()) << "and plays it on";
    Press(KeyCode::A);
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn)) << "A skips to its end";
    PanelsAtRest();

    Press(KeyCode::Y);
    EXPECT_EQ(Showing<StatisticsDialog>(), nullptr) << "statistics only for those whose menu has them";
    Press(KeyCode::U);
    EXPECT_NE(Showing<AutopilotDialog>(), nullptr) << "U is the menu's autopilot";
    Press(KeyCode::Escape);
    Settle();
    Press(KeyCode::LeftArrow);
    EXPECT_TRUE(VM().IsIn(LiveStateKind::History)) << "Left goes back a turn";
    Press(KeyCode::Escape);
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn)) << "Escape comes back to the turn being built";
}

TEST_F(LiveGame, ALevelThePlayerIsStuckOnMayBeSkippedBeforeItsLossIsSummedUp) {
    OpenLevel();
    // Lost three times before, after twenty minutes' play.
    SPEManager::PathSPEData(
        Stack(), [](SPEData& data) { data.GetOrCreateLevelResults(BuiltInTemplate::First).AttemptCount = 3; });
    TimeSpentTracker::AddTime(BuiltInTemplate::First, TimeSpan::FromMinutes(21));
    Click(Screen()->MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Click("Yes, I surrender");
    Ui.WaitUntil([this] { return Ui.HasTextContaining("having a hard time on this level"); },
                 TimeSpan::FromSeconds(20));
    EXPECT_FALSE(Ui.Has("EndGameDialog"));
    Click("Not yet");
    Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Ui.HasTextContaining("You'll get them next time."));
}

struct TheSurrenderPracticeAtEachSize : LiveGame, testing::WithParamInterface<ScreenInfo> {
    TheSurrenderPracticeAtEachSize() : LiveGame(GetParam()) {}

    /// Starts the practice and goes through its first two balloons to the game menu, which it asks for.
    void OpenItsMenu() {
        SPEManager::StartLevelWithoutSaveCheck(
            Stack(), BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SurrenderTutorial).Template());
        Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
        Settle();
        Click("Next");
        Click("Next");
        Click(Screen()->MenuBtn);
    }
};

TEST_P(TheSurrenderPracticeAtEachSize, ItsBalloonStandsOverTheQuestionThatItPointsAt) {
    OpenItsMenu();
    Click(std::string(LiveMenu::kSurrenderItem));
    Settle();
    ASSERT_TRUE(Ui.HasTextContaining("Confirm the surrender"));
    // Clicking its text fails when the question's backdrop covers the balloon.
    Click("Confirm the surrender");
    EXPECT_TRUE(Ui.Has("Yes, I surrender")) << "the question stays";
    if (const char* shots = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(shots) / fmt::format("surrender-balloon-{}.png", GetParam().Size.x));
    }
    Click("Yes, I surrender");
    Ui.WaitUntil([this] { return Ui.Has("Finish"); }, TimeSpan::FromSeconds(20));
    EXPECT_FALSE(Ui.HasTextContaining("Confirm the surrender")) << "the balloon went with the question";
}

TEST_P(TheSurrenderPracticeAtEachSize, GoesBackToTheMenuWhenTheMenuOrTheQuestionIsLeft) {
    OpenItsMenu();
    Settle();
    ASSERT_TRUE(Ui.HasTextContaining("Select Surrender"));
    Press(KeyCode::Escape);
    Settle();
    EXPECT_FALSE(Screen()->MenuPopup);
    EXPECT_TRUE(Ui.HasTextContaining("Open the game menu"));

    Click(Screen()->MenuBtn);
    Click(std::string(LiveMenu::kSurrenderItem));
    Settle();
    ASSERT_TRUE(Ui.HasTextContaining("Confirm the surrender"));
    Click("Cancel");
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Open the game menu"));
    if (const char* shots = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(shots) /
                          fmt::format("surrender-balloon-again-{}.png", GetParam().Size.x));
    }
}

INSTANTIATE_TEST_SUITE_P(BothSizes, TheSurrenderPracticeAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) { return info.index == 0 ? "Desktop" : "Phone"; });

TEST_F(LiveGame, TheSurrenderPracticeIsNotLeftByEscape) {
    SPEManager::StartLevelWithoutSaveCheck(
        Stack(), BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::SurrenderTutorial).Template());
    Ui.WaitUntil([this] { return Screen() && Screen()->IsLoaded(); });
    Settle();
    Press(KeyCode::Escape);
    Settle();
    EXPECT_NE(Screen(), nullptr) << "only its last balloon ends it";
    EXPECT_FALSE(Screen()->CloseBtn->Owner().IsActiveInHierarchy());
    EXPECT_FALSE(Screen()->TopRightPlaceholder->IsActiveInHierarchy());
    // Nor is the practice summed up as a lost game.
    VM().EndGameWindowDue.Raise();
    Settle();
    EXPECT_FALSE(Ui.Has("EndGameDialog"));
}

}  // namespace quorvel
