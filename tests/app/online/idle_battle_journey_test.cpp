#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_victory_dialog.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/device_seats.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/shown_faults.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

/// The other player of the battle: a second client on the wire, with a socket of its own.
struct Rival {
    explicit Rival(int port, std::string email = "bo@idle.example", std::string name = "Bo Rival")
        : Posts(port), Email(std::move(email)) {
        auto made = Posts.Ask(Message::SignUpAsync, Email, std::optional<std::string>(), std::move(name), GameColor{5},
                              std::string("Rival-Plays-9921"), std::optional<std::string>(), Platform::VantorStandalone,
                              std::optional<std::string>(), std::optional<std::string>(), std::optional<Bytes>());
        const SignUpReturn& account = made.Require();
        ID = account.PlayerInstance.value().ID;
        Token = account.AuthToken;
        Socket = std::make_unique<test::SocketClient>(port, Email + "|" + Token);
    }
    Auth Login() const { return EncodedAuth(Email, Token); }

    /// Follows the battle's channel and joins it, which starts a battle of two.
    void Join(int battleID) {
        ASSERT_TRUE(
            Socket->Ask(Message::SubscribeAsync, std::vector<std::string>{"KelvBattle_" + std::to_string(battleID)})
                .Value->empty());
        JoinUnfollowed(battleID);
    }
    /// Joins the battle without following its channel.
    void JoinUnfollowed(int battleID) {
        ASSERT_FALSE(Socket
                         ->Ask(Message::KelvBattleJoinAsync, Login(), battleID,
                               CompressionUtility::CompressString("<KelvPlayer />"))
                         .Error);
    }
    /// Reports the whole map conquered, which ends the rival's battle at the first rank.
    void ConquerAll(const MapDetails& map, int battleID) {
        KelvBattleUpdateContents everything{.ArmiesPerSecond = 40};
        for (const auto& [id, territory] : map.Territories) {
            everything.TerritoriesOwned.insert(id);
        }
        Socket->SendFrame(test::OneWayFrame(Message::KelvBattleUpdateAsync, Login(), battleID,
                                            std::optional(everything.Serialize()), std::optional<Bytes>(), true));
    }

    /// Gives up the battle, as "Yes, I surrender" does.
    void Surrender(int battleID) { ASSERT_FALSE(Socket->Ask(Message::KelvBattleLeaveAsync, Login(), battleID).Error); }

    /// The next push of the type, passing over the others.
    std::optional<Bytes> Next(MessageType type) {
        while (std::optional<Bytes> frame = Socket->NextPush(std::chrono::seconds(20))) {
            if (OpenedFrame(*frame).Header.Type == type) {
                return frame;
            }
        }
        return std::nullopt;
    }

    test::PostClient Posts;
    std::string Email;
    PlayerIDType ID;
    std::string Token;
    std::unique_ptr<test::SocketClient> Socket;
};

/// The controls of the bottom tabs that show under the targeting column, by their paths.
std::vector<std::string> TabControlsUnderTheColumn(KelvSessionScene& scene, KelvBattlePanel& panel) {
    engine::ForceLayoutPass();
    const engine::Rect column = engine::VisibleScreenRect(*panel.Body->Find("BattlePanel"));
    std::vector<std::string> under;
    for (const engine::Button* button : scene.Tabs->Owner().GetAllInChildren<engine::Button>()) {
        if (button->Owner().IsActiveInHierarchy() &&
            !engine::VisibleScreenRect(button->Owner()).Intersection(column).IsEmpty()) {
            under.push_back(button->Owner().Path());
        }
    }
    return under;
}

/// A player who signs up on a device and opens the Idle mode's menu, past the first level that it starts with, able
/// to join battles.
struct IdleBattler : test::OnlineFixture {
    using OnlineFixture::OnlineFixture;

    void OpenIdle(const std::string& name, const std::string& email, const std::string& password) {
        LookSizes = test::kEverySize;
        Start();
        SignUp(name, email, password);
        Click(Game().Shown<MainMenuScene>().KelvBtn);
        Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        Click(Game().Shown<KelvSessionScene>().CloseBtn);
        Await();
        // Battles are for players who bought automatic conquest.
        KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    }

    /// Joins the open battle, which the rival joins too, and waits for its screen and its column; returns its number.
    int StartABattleWith(Rival& rival) {
        KelvMainMenuBattles& tab = OpenBattlesTab();
        EXPECT_TRUE(tab.BattleID().has_value());
        const int battleID = tab.BattleID().value_or(0);
        Click(tab.JoinBtn);
        Await();
        Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                            TimeSpan::FromSeconds(20));
        rival.Join(battleID);
        Game().Ui.WaitUntil(
            [&] {
                const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
                return shown && shown->IsBattle() && KelvBattlePanel::Current() != nullptr;
            },
            TimeSpan::FromSeconds(30));
        Game().Advance(3000);
        Await();
        return battleID;
    }

    /// Brings the territory to the middle of the map and returns where the screen shows it.
    engine::Vector2 BringIntoSight(KelvSessionScene& scene, TerritoryIDType id) {
        const PointVM middle = scene.Session->Map().Territories.at(id).MiddlePoint();
        scene.MapRender->MapCamera().AnimateTo(RectangleVM{middle.X - 60, middle.Y - 60, middle.X + 60, middle.Y + 60},
                                               {});
        Game().Advance(1000);
        return scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
    }
    /// Whether a tap at the point reaches the map, rather than a control or a balloon over it.
    static bool MapTakesATapAt(engine::Vector2 point) {
        const engine::Object* hit = engine::HitTest(point);
        return hit && hit->Name() == "MapArea";
    }

    /// Opens the menu's Battles tab and returns it.
    KelvMainMenuBattles& OpenBattlesTab() {
        Click(Game().Shown<KelvMainMenu>().BattlesBtn);
        Await();
        return *Game().Shown<KelvMainMenu>().Battles->GetInChildren<KelvMainMenuBattles>();
    }
};

/// A battle of two that starts two seconds after the second player joins and lasts a minute, played on the device at
/// the suite's size: a desktop's or a phone's held upright.
struct AnIdlePlayerInABattle : IdleBattler, testing::WithParamInterface<engine::ScreenInfo> {
    AnIdlePlayerInABattle()
        : IdleBattler([](server::ServerOptions& options) {
              options.IdleBattles.DesiredPlayers = 2;
              options.IdleBattles.Countdown = std::chrono::seconds(2);
              options.IdleBattles.GameLengthMinutes = 1;
              options.IdleBattles.ActionFrequencyMS = 1000;
              options.IdleBattles.SilentFor = std::chrono::seconds(600);
          }) {
        Screen = GetParam();
    }

    bool OnAPhone() const { return GetParam().Size.x < GetParam().Size.y; }
    /// The pictures of a state reached on a phone are named apart from those of the same state reached on a desktop.
    void LookHere(const std::string& name) { Look(OnAPhone() ? name + "-on-a-phone" : name); }

    int AcknowledgedAttacks() {
        return Server->Core().Db.Read([&](server::Transaction& db) {
            server::Rows rows = db.Query("SELECT COUNT(*) FROM kelv_battle_attacks WHERE acknowledged IS NOT NULL");
            rows.executeStep();
            return rows.getColumn(0).getInt();
        });
    }
};

TEST_P(AnIdlePlayerInABattle, JoinsFightsWithAttacksArrivingByPushAndIsPaid) {
    OpenIdle("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    const PlayerIDType ida = SignIn::PlayerIDOrNull().value();

    KelvMainMenuBattles& tab = OpenBattlesTab();
    ASSERT_TRUE(tab.BattleID().has_value());
    const int battleID = *tab.BattleID();
    Click(tab.JoinBtn);
    Await();
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleWaitingScene>() != nullptr; });
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));
    EXPECT_EQ(Game().Shown<KelvBattleWaitingScene>().StartsLabel->PlainText(),
              "The battle starts as soon as 1 more player joins, or a few minutes after it opened with two players "
              "or more.")
        << "the lobby says when it starts";
    LookHere("idle-battle-waiting");

    // The rival follows the channel and joins: the battle starts, and the waiting screen opens it.
    Rival bo(Server->Port());
    bo.Join(battleID);
    if (HasFatalFailure()) {
        return;
    }
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown->IsBattle();
        },
        TimeSpan::FromSeconds(30));
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();
    Game().Advance(3000);
    Await();
    ASSERT_NE(KelvBattlePanel::Current(), nullptr);
    EXPECT_TRUE(Sockets::NeedsPushesWhileAway()) << "a player watching the battle untouched still hears of it";
    // On a phone held upright the column starts put away, leaving the map the screen's width; she opens it to see
    // her rival.
    if (OnAPhone()) {
        EXPECT_FALSE(KelvBattlePanel::Current()->Expanded());
        Click(KelvBattlePanel::Current()->ExpandBtn);
        Game().Advance(1000);
    }
    ASSERT_TRUE(KelvBattlePanel::Current()->Expanded());
    // Ida holds a few territories besides her start when the rival strikes.
    const std::vector<TerritoryIDType>& order = scene.Session->Level().TerritoryOrder;
    for (std::size_t i = 1; i <= 4; ++i) {
        scene.SessionPlayer->AddTerritory(order[i]);
    }
    Game().Advance(500);
    LookHere("idle-battle");

    // Leaving the app in the middle of a battle still sends what changed of the lasting player.
    KelvPersistence::MarkDirty("BattleTest");
    quorvel::App().AppPausedOrExited.Raise({.Paused = true, .Source = "OAP-1"});
    EXPECT_FALSE(KelvPersistence::IsDirty()) << "the player went to the server as the app was left";
    quorvel::App().AppPausedOrExited.Raise({.Resumed = true, .Source = "OAP-0"});

    // The rival's attack arrives by push: it is enforced, confirmed, and every player learns of it.
    const std::size_t before = scene.SessionPlayer->TerritoriesOwned().size();
    bo.Socket->SendFrame(test::OneWayFrame(Message::KelvBattleAttackAsync, bo.Login(), battleID,
                                           KelvBattleAttack::LastTerritories, ida));
    Game().Ui.WaitUntil([&] { return AcknowledgedAttacks() == 1; }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(scene.BattleOpt->Players.at(ida).TimesWasAttacked, 1);
    // Ida is told who hit her and what it cost.
    EXPECT_THAT(scene.NoticeText().value_or(""), testing::MatchesRegex("Bo.* took [0-9]+ of your territories"));
    // It flies from the rival's row to the middle of Ida's screen, bursts there, and then the screen rests.
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    EXPECT_EQ(panel.AttacksFlying(), 1);
    ASSERT_NE(scene.BattleLines().Find("KelvBattleAttackAnimation"), nullptr);
    // The line passes under the corner with the attack button and over the players' rows that it joins.
    EXPECT_LT(scene.BattleLines().SiblingIndex(), scene.BattleTopLeft->SiblingIndex());
    EXPECT_GT(scene.BattleLines().SiblingIndex(), scene.BattlePanel->SiblingIndex());
    Game().Advance(2000);
    EXPECT_EQ(panel.AttacksFlying(), 0);
    EXPECT_EQ(scene.BattleLines().Find("KelvBattleAttackAnimation"), nullptr);
    EXPECT_EQ(scene.GenericContainer().Find("particle"), nullptr) << "the burst is gone";
    // The corner's clock still ticks, but no longer is every frame drawn.
    EXPECT_LT(Game().Ui.Step(60), 30) << "the screen rests after the attack";
    EXPECT_LT(scene.SessionPlayer->TerritoriesOwned().size(), before) << "the attack took territories back";
    LookHere("idle-battle-attacked");
    bool toldOfTheHit = false;
    while (const std::optional<Bytes> frame = bo.Next(MessageTypes::KelvBattleUpdated)) {
        OpenedFrame opened(*frame);
        MessageExtrasUp extras;
        opened.Reader.Bare(extras);
        auto [id, from, update, ranks, disconnected, end] =
            Message::HandleKelvBattleUpdated.ReadArguments(opened.Reader);
        if (from == ida && update && KelvBattleUpdateContents::Deserialize(*update).AttackedBy == bo.ID) {
            toldOfTheHit = true;
            break;
        }
    }
    EXPECT_TRUE(toldOfTheHit);

    // A refused action makes the notice rise and fall again, and says why the move was not made.
    KelvBattleTopLeft& corner = *scene.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
    corner.ActionNotAllowedFlash();
    EXPECT_THAT(scene.NoticeText().value_or(""), testing::StartsWith("Not taken: "));
    Game().Ui.Step(9);
    ASSERT_TRUE(corner.ActionNotAllowedHighlight->IsActiveSelf());
    EXPECT_GT(corner.ActionNotAllowedHighlight->Require<engine::CanvasGroup>().Alpha(), 0.5f);
    Game().Advance(500);
    EXPECT_FALSE(corner.ActionNotAllowedHighlight->IsActiveSelf());

    // The column slides out, leaving the button that brings it back, and slides in again; the map's zoom buttons
    // keep beside it all the way. A phone held upright zooms by pinching and shows none.
    const float reservedOpen = scene.GetScene()->ReservedSpace.Right;
    EXPECT_GT(reservedOpen, 0);
    const bool zooms = !OnAPhone();
    EXPECT_EQ(scene.MagnifyingButtonsContainer->IsActiveInHierarchy(), zooms);
    const auto zoomRight = [&] { return scene.MagnifyingButtonsContainer->RectTransform().ScreenRect().XMax(); };
    const auto columnLeft = [&] { return panel.PlayersScroller->RectTransform().ScreenRect().X; };
    Game().Settle();
    const float zoomOpen = zoomRight();
    if (zooms) {
        EXPECT_LT(zoomOpen, scene.Owner().RectTransform().ScreenRect().XMax() - reservedOpen) << "clear of the column";
    }
    Click(panel.CollapseBtn);
    Game().Ui.Step(10);
    EXPECT_TRUE(panel.Sliding());
    EXPECT_TRUE(panel.Body->IsActiveSelf());
    EXPECT_LT(scene.GetScene()->ReservedSpace.Right, reservedOpen);
    EXPECT_GT(scene.GetScene()->ReservedSpace.Right, 0);
    if (zooms) {
        EXPECT_GT(zoomRight(), zoomOpen) << "the zoom buttons move with the column";
        EXPECT_LT(zoomRight(), columnLeft()) << "and stay clear of it";
    }
    Game().Advance(1000);
    EXPECT_FALSE(panel.Expanded());
    EXPECT_EQ(scene.GetScene()->ReservedSpace.Right, 0);
    if (zooms) {
        EXPECT_GT(zoomRight(), zoomOpen + reservedOpen - 1) << "at the edge once the column is away";
    }
    Click(panel.ExpandBtn);
    Game().Advance(1000);
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(scene.GetScene()->ReservedSpace.Right, reservedOpen);
    if (zooms) {
        EXPECT_FLOAT_EQ(zoomRight(), zoomOpen);
    }

    // What a phone held upright shows: on the desktop's run, the same battle turned to a phone and back.
    const auto onAPhone = [&](const std::function<void()>& check) {
        if (!OnAPhone()) {
            Game().Ui.Resize(test::kPhoneScreen);
            Game().Advance(1000);
        }
        check();
        if (!OnAPhone()) {
            Game().Ui.Resize(test::kDesktopScreen);
            Game().Advance(1000);
        }
    };

    // On a phone the rival's row lies below the column's fold; choosing how to target brings it into view.
    const auto rivalInView = [&] {
        const engine::Rect view = panel.PlayersScroller->RectTransform().ScreenRect();
        const engine::Rect row = panel.GetPanel(bo.ID)->RectTransform().ScreenRect();
        return row.Y >= view.Y - 0.5f && row.Y + row.Height <= view.Y + view.Height + 0.5f;
    };
    if (!OnAPhone()) {
        EXPECT_TRUE(rivalInView()) << "a desktop's column shows both rows";
    }
    onAPhone([&] {
        ASSERT_FALSE(rivalInView());
        // Whichever way is not chosen yet; the chosen one cannot be pressed.
        Click(panel.TargetRandom->IsInteractable() ? panel.TargetRandom : panel.TargetMostArmiesSec);
        Game().Advance(1000);
        EXPECT_TRUE(rivalInView());
    });

    // Ida strikes back with the attack button.
    scene.SessionPlayer->AttacksOpt = std::vector<KelvBattleAttack>{KelvBattleAttack::RandomTerritories};
    Game().Advance(200);
    Click(corner.AttackBtn);
    const std::optional<Bytes> hit = bo.Next(MessageTypes::KelvBattleAttacked);
    ASSERT_TRUE(hit.has_value());
    {
        OpenedFrame opened(*hit);
        MessageExtrasUp extras;
        opened.Reader.Bare(extras);
        auto [id, attackID, from, kind] = Message::HandleKelvBattleAttacked.ReadArguments(opened.Reader);
        EXPECT_EQ(id, battleID);
        EXPECT_EQ(from, ida);
        EXPECT_EQ(kind, KelvBattleAttack::RandomTerritories);
    }
    EXPECT_THAT(scene.NoticeText().value_or(""), testing::StartsWith("Attack sent to Bo"));
    LookHere("idle-battle-attack-sent");

    // A page of the bottom tabs opens beneath the column, which ends above them, so that none of their buttons lies
    // under it. On a phone held upright the two do not fit together: the page puts the column away, and the column
    // the page.
    Click(scene.Tabs->ArmyCampsBtn);
    Game().Advance(1000);
    if (!OnAPhone()) {
        ASSERT_TRUE(panel.Expanded());
        EXPECT_THAT(TabControlsUnderTheColumn(scene, panel), testing::IsEmpty());
    }
    onAPhone([&] {
        EXPECT_FALSE(panel.Expanded()) << "the open page put the column away";
        EXPECT_THAT(TabControlsUnderTheColumn(scene, panel), testing::IsEmpty());
        if (OnAPhone()) {
            LookHere("idle-battle-page-over-the-column");
        }
        Click(panel.ExpandBtn);
        Game().Advance(1000);
        EXPECT_TRUE(panel.Expanded());
        EXPECT_FALSE(scene.Tabs->IsOpen()) << "the column put the page away";
    });

    // The rival conquers the map first; then the time runs out, the server ranks Ida second, and the end dialog
    // pays that rank's rewards.
    bo.ConquerAll(scene.Session->Map(), battleID);
    Game().Ui.WaitUntil([&] { return scene.BattleOpt->Players.at(bo.ID).FinalRank == 1; }, TimeSpan::FromSeconds(20));
    // With the rival done, an attack in hand has no one to land on, and the button says so by being off.
    scene.SessionPlayer->AttacksOpt = std::vector<KelvBattleAttack>{KelvBattleAttack::RandomTerritories};
    Game().Advance(1500);
    EXPECT_FALSE(corner.AttackBtn->IsInteractable()) << "nothing is left to attack";
    EXPECT_EQ(corner.AttackBtn->Text(), "Attack");
    scene.SessionPlayer->AttacksOpt.reset();
    const int pointsBefore = KelvPlayerVM::Current().TotalBP;
    Game().Ui.PassTime(TimeSpan::FromMinutes(1));
    Game().Ui.WaitUntil([&] { return scene.BattlePlayer->FinalRank.has_value(); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(scene.BattlePlayer->FinalRank, 2);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleEndDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Game().Ui.WaitUntil([&] { return KelvPlayerVM::Current().RewardsEarned.contains("Rank2"); },
                        TimeSpan::FromSeconds(20));
    Await();
    EXPECT_GT(KelvPlayerVM::Current().TotalBP, pointsBefore);
    LookHere("idle-battle-end");
}

// A rival who gives up is marked in his row for the players who go on.
TEST_P(AnIdlePlayerInABattle, SeesARivalWhoSurrendersMarkedInHisRow) {
    OpenIdle("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    Rival bo(Server->Port());
    const int battleID = StartABattleWith(bo);
    ASSERT_NE(Game().Showing<KelvSessionScene>(), nullptr);
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    if (!panel.Expanded()) {
        Click(panel.ExpandBtn);
        Game().Advance(1000);
    }
    const auto rowOf = [&](PlayerIDType id) -> const KelvBattlePanelPlayer* {
        for (const KelvBattlePanelPlayer* row : panel.Owner().GetAllInChildren<KelvBattlePanelPlayer>()) {
            if (row->BP().PlayerID == id) {
                return row;
            }
        }
        return nullptr;
    };
    ASSERT_NE(rowOf(bo.ID), nullptr);
    EXPECT_FALSE(rowOf(bo.ID)->FinalRankBadge->IsActiveInHierarchy());

    bo.Surrender(battleID);
    Game().Ui.WaitUntil([&] { return scene.BattleOpt->Players.at(bo.ID).Disconnected; }, TimeSpan::FromSeconds(20));
    Game().Advance(1500);
    const KelvBattlePanelPlayer* row = rowOf(bo.ID);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->FinalRankBadge->IsActiveInHierarchy()) << "the row says nothing of the surrender";
    EXPECT_EQ(row->FinalRankLabel->Text(), "-dc-");
    // On a phone the rival's row lies partly below the column's fold; the head of the row, with the mark, is in sight.
    EXPECT_FALSE(engine::VisibleScreenRect(row->FinalRankLabel->Owner()).IsEmpty());
    LookHere("idle-battle-rival-surrendered");
}

// A battle allows one move a cycle. The reminder that a draft waits, which comes back by itself, is no move: the
// player's capture after it, tapped on the map, is taken, and a second capture in the same cycle is refused with a word
// of why.
TEST_P(AnIdlePlayerInABattle, TakesACaptureAfterTheDraftsReminderAsTheCyclesMove) {
    OpenIdle("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    Rival bo(Server->Port());
    StartABattleWith(bo);
    ASSERT_NE(Game().Showing<KelvSessionScene>(), nullptr);
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();
    // A long cycle, so that a move taken by the reminder would still be counted at the capture.
    scene.BattleOpt->ActionFrequencyMS = 600000;
    KelvSession& session = *scene.Session;
    session.SP().Techs[KelvTechType::CanDraft];
    session.OverrideReadyForDraftOpt = [] { return true; };
    for (const TerritoryIDType t : session.Level().TerritoryOrder) {
        if (session.Level().IsEmpty(t) && !session.SP().Owns(t)) {
            session.SP().AddTerritory(t);
            break;
        }
    }
    session.SP().Armies = 1e9;
    Game().Advance(3000);
    ASSERT_TRUE(session.SP().DraftAvailableAt().has_value()) << "a draft waits, so its reminder shows";
    KelvBattleTopLeft& corner = *scene.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
    EXPECT_TRUE(corner.IsActionAllowed()) << "the reminder took the cycle's move";

    // She taps a territory that she can take, where the map shows it, and then another in the same cycle.
    std::vector<TerritoryIDType> targets;
    for (const auto& [t, territory] : session.Map().Territories) {
        if (targets.size() < 2 && session.SP().CanConquer(t, false) && session.SP().DraftAvailableAt() != t) {
            targets.push_back(t);
        }
    }
    ASSERT_EQ(targets.size(), 2U);
    const engine::Vector2 first = BringIntoSight(scene, targets[0]);
    LookHere("idle-battle-draft-reminder");
    ASSERT_TRUE(MapTakesATapAt(first)) << "something lies over " << targets[0].ToString();
    Game().Ui.ClickAt(first);
    Game().Advance(500);
    EXPECT_TRUE(session.SP().Owns(targets[0])) << "the capture is the cycle's move";
    EXPECT_FALSE(corner.IsActionAllowed()) << "and the only one";
    LookHere("idle-battle-captured");

    const engine::Vector2 second = BringIntoSight(scene, targets[1]);
    ASSERT_TRUE(MapTakesATapAt(second)) << "something lies over " << targets[1].ToString();
    Game().Ui.ClickAt(second);
    Game().Advance(200);
    EXPECT_FALSE(session.SP().Owns(targets[1])) << "one move a cycle";
    EXPECT_THAT(scene.NoticeText().value_or(""), testing::StartsWith("Not taken: ")) << "the refusal says why";
    LookHere("idle-battle-capture-refused");
}

TEST_P(AnIdlePlayerInABattle, WhoseBattleStartsWithoutItsLevelIsToldSoAndReturnsToTheMenu) {
    OpenIdle("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    KelvMainMenuBattles& tab = OpenBattlesTab();
    ASSERT_TRUE(tab.BattleID().has_value());
    const int battleID = *tab.BattleID();
    Click(tab.JoinBtn);
    Await();
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));

    // The battle's record loses its level, as a damaged one would; the rival's join starts it all the same.
    Server->Core().Db.Write([&](server::Transaction& db) {
        server::Rows rows = db.Query("SELECT record, version FROM kelv_battles WHERE id = ?", {std::int64_t{battleID}});
        ASSERT_TRUE(rows.executeStep());
        KelvBattle battle = server::FromStored<KelvBattle>(db, rows.getColumn(0).getSpan(), rows.getColumn(1));
        battle.LevelCompressed.reset();
        const server::StoredRecord stored = server::Stored(db, battle);
        db.Execute("UPDATE kelv_battles SET record = ?, version = ? WHERE id = ?",
                   {stored.Record, stored.Version, std::int64_t{battleID}});
    });
    Rival bo(Server->Port());
    bo.Join(battleID);
    if (HasFatalFailure()) {
        return;
    }
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleWaitingScene>() == nullptr; }, TimeSpan::FromSeconds(30));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Sorry, this battle's level could not be loaded.  Please try again."));
    EXPECT_FALSE(Game().Ui.HasTextContaining("lzma"));
    EXPECT_EQ(Game().Showing<KelvSessionScene>(), nullptr) << "no battle opens without its level";
    EXPECT_NE(Game().Showing<KelvMainMenu>(), nullptr) << "the player is back at the menu";
    LookHere("idle-battle-without-its-level");
}

TEST_P(AnIdlePlayerInABattle, IsOfferedTheOpenBattleOnALevelWhichAsksAgainAMinuteLater) {
    Start();
    SignUp("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    EXPECT_FALSE(Game().Shown<KelvSessionScene>().BattleIndicatorBtn->Owner().IsActiveInHierarchy())
        << "battles are for players who bought automatic conquest";
    Click(Game().Shown<KelvSessionScene>().CloseBtn);
    Await();
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    // Bo asks after a battle, which the server opens.
    Rival bo(Server->Port());
    Rival cy(Server->Port(), "cy@idle.example", "Cy Rival");
    const int first = bo.Posts.Ask(Message::KelvBattleCheckAsync, bo.Login()).Require();

    // The level's revision check, as it opens again, asks whether a battle is open, and the indicator offers it.
    Click(Game().Shown<KelvMainMenuLevels2>().LevelButtons().at(1));
    Click(Game().Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    KelvSessionScene& scene = Game().Shown<KelvSessionScene>();
    Game().Ui.WaitUntil([&] { return scene.BattleIndicatorBtn->Owner().IsActiveInHierarchy(); },
                        TimeSpan::FromSeconds(20));
    const auto battles = [&] {
        return Server->Core().Db.Read([&](server::Transaction& db) {
            server::Rows rows = db.Query("SELECT COUNT(*) FROM kelv_battles");
            rows.executeStep();
            return rows.getColumn(0).getInt();
        });
    };
    ASSERT_EQ(battles(), 1);

    // Bo and Cy fill that battle, and it starts without her; a minute after the answer the indicator asks again,
    // and the server opens the next battle for it.
    for (Rival* rival : {&bo, &cy}) {
        rival->JoinUnfollowed(first);
        if (HasFatalFailure()) {
            return;
        }
    }
    Game().Ui.WaitUntil([&] { return battles() == 2; }, TimeSpan::FromMinutes(2));
    EXPECT_TRUE(scene.BattleIndicatorBtn->Owner().IsActiveInHierarchy()) << "the next battle is offered";
    Click(scene.BattleIndicatorBtn);
    EXPECT_NE(Game().Showing<BattleIndicatorDialog>(), nullptr);
}

TEST_P(AnIdlePlayerInABattle, TheBattlesTabAsksAgainWhenTheAccountChanges) {
    OpenIdle("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    KelvMainMenuBattles& tab = OpenBattlesTab();
    ASSERT_TRUE(tab.BattleID().has_value());
    const int first = *tab.BattleID();

    // Two rivals fill the battle that the tab offered, so that it starts without her.
    Rival bo(Server->Port());
    Rival cy(Server->Port(), "cy@idle.example", "Cy Rival");
    for (Rival* rival : {&bo, &cy}) {
        rival->JoinUnfollowed(first);
        if (HasFatalFailure()) {
            return;
        }
    }

    // A change of account reaches the tab that is already shown, which asks the server afresh.
    quorvel::App().SignInChanged.Raise(false);
    Game().Ui.WaitUntil([&] { return tab.BattleID() != first; }, TimeSpan::FromSeconds(20));
    EXPECT_NE(tab.BattleID(), first) << "the tab no longer offers the battle that started";
}

QUORVEL_AT_BOTH_SIZES(AnIdlePlayerInABattle);

/// What a finished screen never shows: an error, a placeholder, a fault of the layout, or a name meant for the
/// program ("mine1", "camp2") in place of the player's.
void SeeNoFault(test::TestApp& game, const std::string& where) {
    EXPECT_THAT(game.Ui.LayoutProblems(), testing::IsEmpty()) << where;
    EXPECT_THAT(test::FindErrorsAndPlaceholders(), testing::IsEmpty()) << where;
    for (const std::string& text : game.Ui.Texts()) {
        for (const std::string_view prefix : {"mine", "camp", "mercs", "smelter", "market"}) {
            const bool internal =
                text.size() > prefix.size() && text.starts_with(prefix) &&
                std::ranges::all_of(text.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; });
            EXPECT_FALSE(internal) << where << " shows the internal name " << text;
        }
    }
    test::SaveAsShown(game, where);
}

/// A new player's whole way at one size, desktop or phone: the Idle tutorial by taps on the map, then a battle
/// against a rival with the targeting column open.
struct ANewIdlePlayersJourney : AnIdlePlayerInABattle {
    /// Closes the balloons that offer to be closed, as a player reads and puts them away.
    void CloseBalloons(KelvSessionScene& scene) {
        for (int round = 0; round < 8; ++round) {
            KelvBalloon* open = nullptr;
            for (KelvBalloon* balloon : scene.GenericContainer().GetAllInChildren<KelvBalloon>()) {
                if (balloon->Owner().IsActiveInHierarchy() && balloon->CloseBtn &&
                    balloon->CloseBtn->Owner().IsActiveInHierarchy()) {
                    open = balloon;
                    break;
                }
            }
            if (!open) {
                return;
            }
            Click(open->CloseBtn);
            Game().Advance(500);
        }
    }

    void See(const std::string& name) {
        Await();
        Game().Settle();
        Game().Ui.Advance(TimeSpan::FromSeconds(1));
        Await();
        ASSERT_EQ(engine::Stage::Current().Screen().Size, GetParam().Size) << "the journey stays at its size";
        // The name of a hovered territory and a balloon never stand over each other.
        if (const KelvSessionScene* scene = Game().Showing<KelvSessionScene>();
            scene && Tooltip::Shared().IsVisible()) {
            const engine::Rect hint = Tooltip::Shared().RectTransform().ScreenRect();
            for (const KelvBalloon* balloon : scene->GenericContainer().GetAllInChildren<KelvBalloon>()) {
                EXPECT_FALSE(balloon->Owner().IsActiveInHierarchy() &&
                             balloon->RectTransform().ScreenRect().Overlaps(hint))
                    << name << ": the hint " << Tooltip::Shared().Text->Text() << " over a balloon";
            }
        }
        SeeNoFault(Game(), "idle-journey-" + name);
    }

    /// How many steps each territory lies from `from`, over the map's connections.
    static Dictionary<TerritoryIDType, int> StepsFrom(const MapDetails& map, TerritoryIDType from) {
        Dictionary<TerritoryIDType, int> steps{{from, 0}};
        std::vector<TerritoryIDType> ring{from};
        while (!ring.empty()) {
            std::vector<TerritoryIDType> next;
            for (const TerritoryIDType id : ring) {
                for (const auto& [neighbour, connection] : map.Territories.at(id).ConnectedTo) {
                    if (!steps.contains(neighbour)) {
                        steps[neighbour] = steps.at(id) + 1;
                        next.push_back(neighbour);
                    }
                }
            }
            ring = std::move(next);
        }
        return steps;
    }

    /// The territory holding an attack that lies fewest steps from the player's land.
    static std::optional<TerritoryIDType> NearestAttack(const KelvSessionScene& scene) {
        std::optional<TerritoryIDType> nearest;
        int best = std::numeric_limits<int>::max();
        for (const auto& [id, reward] : scene.Session->Level().TerritoryReward) {
            if (!reward.Attack || scene.SessionPlayer->Owns(id)) {
                continue;
            }
            const Dictionary<TerritoryIDType, int> steps = StepsFrom(scene.Session->Map(), id);
            for (const TerritoryIDType owned : scene.SessionPlayer->TerritoriesOwned()) {
                if (const auto found = steps.find(owned); found != steps.end() && found->second < best) {
                    best = found->second;
                    nearest = id;
                }
            }
        }
        return nearest;
    }

    /// Opens the ore page, chooses the first ore and sells it, as the lesson's balloon points at each in turn.
    void SellOreByClicks(KelvSessionScene& scene) {
        Click(scene.Tabs->ResourcesOreBtn);
        Game().Advance(1000);
        ASSERT_TRUE(scene.OreTabBody);
        const std::vector<engine::ButtonRef> rows = scene.OreTabBody->RowSelectButtons();
        ASSERT_FALSE(rows.empty()) << "the mine's ore is listed";
        Click(rows.front());
        Game().Advance(500);
        Click(scene.OreTabBody->SellButton());
        Game().Advance(1000);
        EXPECT_TRUE(scene.OreTabBody->HasSoldResources());
        Click(scene.Tabs->CloseTabsBtn);
        Game().Advance(1000);
    }

    /// Opens the army camps' page and upgrades the first camp that the money pays for.
    void UpgradeACampByClicks(KelvSessionScene& scene) {
        Click(scene.Tabs->ArmyCampsBtn);
        Game().Advance(1000);
        ASSERT_TRUE(scene.ArmyCampsBody);
        bool clicked = false;
        for (const engine::ButtonRef& button : scene.ArmyCampsBody->RowUpgradeButtons()) {
            if (button && button->IsInteractable()) {
                Click(button);
                clicked = true;
                break;
            }
        }
        EXPECT_TRUE(clicked) << "a camp's upgrade is offered";
        Game().Advance(1000);
        Click(scene.Tabs->CloseTabsBtn);
        Game().Advance(1000);
    }

    /// Taps a territory on the frontier where the map shows it, with the armies it costs, and checks that the tap
    /// took it. Returns it.
    std::optional<TerritoryIDType> TakeByTap(KelvSessionScene& scene,
                                             std::optional<TerritoryIDType> towards = std::nullopt) {
        Game().Settle();
        // The one that the tutorial asks for first, as the player would, or the nearest to where she heads.
        std::vector<TerritoryIDType> frontier = scene.FrontierTerritories();
        std::ranges::stable_partition(frontier, [&](TerritoryIDType id) {
            const std::string& name = scene.Session->Map().Territories.at(id).Name;
            return !name.empty() && Game().Ui.HasTextContaining("Select " + name);
        });
        if (towards) {
            const Dictionary<TerritoryIDType, int> steps = StepsFrom(scene.Session->Map(), *towards);
            std::ranges::stable_sort(frontier, {}, [&](TerritoryIDType id) {
                const auto found = steps.find(id);
                return found == steps.end() ? std::numeric_limits<int>::max() : found->second;
            });
        }
        for (const TerritoryIDType id : frontier) {
            if (!scene.SessionPlayer->CanConquer(id, true)) {
                continue;
            }
            const engine::Vector2 point = BringIntoSight(scene, id);
            // A balloon of what the last tap found may have opened meanwhile: it is read and put away.
            CloseBalloons(scene);
            if (!MapTakesATapAt(point)) {
                continue;
            }
            scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(id) + 1;
            Game().Ui.ClickAt(point);
            Game().Settle();
            EXPECT_TRUE(scene.SessionPlayer->Owns(id)) << "the tap took " << id.ToString();
            return id;
        }
        ADD_FAILURE() << "no territory of the frontier is in sight";
        return std::nullopt;
    }
};

TEST_P(ANewIdlePlayersJourney, PlaysTheTutorialAndABattleByClicksAndSeesNoneOfTheOldFaults) {
    Start();
    SignUp("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    KelvSessionScene& first = Game().Shown<KelvSessionScene>();
    Game().Advance(3000);
    See("tutorial");

    // The tutorial asks for a territory, then more: each is taken by a tap where the map shows it, and the balloon
    // that asks does not cover it.
    for (int step = 0; step < 4; ++step) {
        if (!TakeByTap(first)) {
            break;
        }
        Game().Advance(1500);
        See(fmt::format("tutorial-step-{}", step + 1));
        CloseBalloons(first);
    }
    // Every part of New Guinea answers a tap, its east too.
    first.MapRender->MapCamera().AnimateTo(RectangleVM{1630, 583, 1805, 646}, {.AnimateEvenIfAlreadyOnScreen = true});
    Game().Advance(1500);
    first.Tabs->CloseIfOpen();
    Game().Advance(1000);
    const engine::Vector2 east = first.MapRender->MapCamera().MapToScreen({17.41f, -6.32f, 0});
    const engine::Object* underEast = engine::HitTest(east);
    ASSERT_NE(underEast, nullptr);
    EXPECT_EQ(underEast->Name(), "MapArea") << underEast->Path();
    EXPECT_EQ(first.MapRender->TerritoryAtScreenPoint(east), &first.MapRender->VM().Territory(TerritoryIDType(38)));

    // The rest of the level by taps, with the lessons of the mine's ore and of the camp's upgrade given by clicks on
    // the tabs that their balloons point at, until the last territory wins it.
    bool sold = false, upgraded = false;
    for (int tap = 0; tap < 80 && !Game().Showing<KelvVictoryDialog>(); ++tap) {
        if (!sold && Game().Ui.HasTextContaining("Sell the ore your mine generates")) {
            SellOreByClicks(first);
            sold = true;
            See("tutorial-sold");
        } else if (!upgraded && Game().Ui.HasTextContaining("upgrade your army camp")) {
            UpgradeACampByClicks(first);
            upgraded = true;
            See("tutorial-upgraded");
        }
        if (!TakeByTap(first)) {
            break;
        }
        Game().Advance(1000);
        if (tap % 10 == 9) {
            See(fmt::format("tutorial-tap-{}", tap + 1));
        }
        CloseBalloons(first);
    }
    EXPECT_TRUE(sold) << "the lesson of the ore was given";
    EXPECT_TRUE(upgraded) << "the lesson of the camp was given";
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvVictoryDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    ASSERT_NE(Game().Showing<KelvVictoryDialog>(), nullptr) << "the last tap won the level";
    EXPECT_EQ(first.SessionPlayer->TerritoriesOwned().size(), first.Session->Map().Territories.size());
    Game().Advance(1500);
    See("victory");
    Game().Press(engine::KeyCode::Escape);
    Game().Advance(500);

    // Powers are bought with coins, of which a new account has none: the page says so as the account holds it, and
    // Purchase says why nothing is bought rather than doing nothing.
    CloseBalloons(first);
    Click(first.Tabs->IAPBtn);
    Game().Advance(1000);
    Await();
    KelvTabBodyIAP& powers = Game().Shown<KelvTabBodyIAP>();
    EXPECT_EQ(powers.NumCoinsLabel->Text(), KelvTabBodyIAP::CoinsText(SignIn::CoinsHave()));
    for (const auto& [type, row] : powers.Rows()) {
        if (row && row->UseBtnLine1->Text() == "Purchase" && SignIn::CoinsHave() < KelvPower::Cost(type, false)) {
            Click(row->UseBtn);
            ASSERT_TRUE(Game().AlertText().has_value()) << "Purchase said nothing";
            EXPECT_TRUE(Game().AlertText()->starts_with("Sorry, you don't have enough coins.")) << *Game().AlertText();
            See("powers-without-coins");
            Click("Okay");
            break;
        }
    }
    Click(first.Tabs->CloseTabsBtn);
    Game().Advance(500);
    Click(first.CloseBtn);
    Await();
    ASSERT_NE(Game().Showing<KelvMainMenu>(), nullptr);
    See("menu");
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    KelvMainMenuBattles& tab = OpenBattlesTab();
    See("battles");
    ASSERT_TRUE(tab.BattleID().has_value());
    const int battleID = *tab.BattleID();
    Click(tab.JoinBtn);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining("The battle starts as soon as 1 more player joins"));
    See("lobby");

    // The rival joins; the battle opens with the targeting column open beside the map.
    Rival bo(Server->Port());
    bo.Join(battleID);
    if (HasFatalFailure()) {
        return;
    }
    Game().Ui.WaitUntil(
        [&] {
            const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
            return shown && shown->IsBattle() && KelvBattlePanel::Current() != nullptr;
        },
        TimeSpan::FromSeconds(30));
    KelvSessionScene& battle = Game().Shown<KelvSessionScene>();
    Game().Advance(3000);
    Await();
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    if (!panel.Expanded()) {
        Click(panel.ExpandBtn);
        Game().Advance(1000);
    }
    ASSERT_TRUE(panel.Expanded());
    See("battle");
    TakeByTap(battle);
    Game().Advance(1000);
    ASSERT_TRUE(panel.Expanded());
    See("battle-conquest");
    // Her row paints her land in the colour that the map paints it.
    {
        const engine::Color ours = Utility::ColorFromGameColor(KelvSessionScene::OurColor());
        const auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); };
        int mine = 0;
        for (const KelvBattlePanelPlayer* row : panel.Owner().GetAllInChildren<KelvBattlePanelPlayer>()) {
            if (row->BP().PlayerID != SignIn::PlayerIDOrNegativeOne()) {
                continue;
            }
            const std::vector<std::uint8_t>& rgba = row->Painted();
            for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
                mine += rgba[i] == byte(ours.R) && rgba[i + 1] == byte(ours.G) && rgba[i + 2] == byte(ours.B) ? 1 : 0;
            }
        }
        EXPECT_GT(mine, 0) << "her row's picture holds none of the map's colour for her land";
    }

    // A page of the tabs beside the open column: none of its buttons lies under the column.
    Click(battle.Tabs->ArmyCampsBtn);
    Game().Advance(1000);
    if (panel.Expanded()) {
        EXPECT_THAT(TabControlsUnderTheColumn(battle, panel), testing::IsEmpty());
    }
    See("battle-tab");
    Click(battle.Tabs->CloseTabsBtn);
    Game().Advance(1000);
    // On a phone the page put the column away; it is brought back for the attack.
    if (!panel.Expanded()) {
        Click(panel.ExpandBtn);
        Game().Advance(1000);
    }
    ASSERT_TRUE(panel.Expanded());

    // The player heads for the nearest territory that holds an attack and takes it by taps; the attack it gives is
    // offered while the rival plays, and used on the rival.
    KelvBattleTopLeft& corner = *battle.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
    EXPECT_FALSE(corner.AttackBtn->IsInteractable()) << "no attack in hand yet";
    EXPECT_TRUE(corner.AttackHintLabel->Owner().IsActiveInHierarchy()) << "the corner says where attacks are won";
    const std::optional<TerritoryIDType> holder = NearestAttack(battle);
    ASSERT_TRUE(holder.has_value()) << "the battle's map holds no attack";
    for (int taps = 0; taps < 12 && !battle.SessionPlayer->Owns(*holder); ++taps) {
        Game().Advance(1000);
        if (!TakeByTap(battle, holder)) {
            break;
        }
    }
    ASSERT_TRUE(battle.SessionPlayer->Owns(*holder)) << "the attack's territory " << holder->ToString();
    ASSERT_TRUE(battle.SessionPlayer->AttacksOpt && !battle.SessionPlayer->AttacksOpt->empty());
    Game().Ui.WaitUntil([&] { return corner.IsActionAllowed() && corner.AttackBtn->IsInteractable(); },
                        TimeSpan::FromSeconds(30));
    EXPECT_TRUE(corner.AttackBtn->Text().starts_with("Attack: ")) << corner.AttackBtn->Text();
    EXPECT_FALSE(corner.AttackHintLabel->Owner().IsActiveInHierarchy());
    See("battle-attack");
    CloseBalloons(battle);
    const std::size_t held = battle.SessionPlayer->AttacksOpt->size();
    Click(corner.AttackBtn);
    EXPECT_TRUE(bo.Next(MessageTypes::KelvBattleAttacked).has_value()) << "the attack reached the rival";
    EXPECT_EQ(battle.SessionPlayer->AttacksOpt->size(), held - 1) << "the attack is spent";
    // Another in hand is offered while the rival plays, and not once the rival is done.
    battle.SessionPlayer->AttacksOpt = std::vector<KelvBattleAttack>{KelvBattleAttack::RandomTerritories};
    Game().Ui.WaitUntil([&] { return corner.IsActionAllowed() && corner.AttackBtn->IsInteractable(); },
                        TimeSpan::FromSeconds(30));
    bo.ConquerAll(battle.Session->Map(), battleID);
    Game().Ui.WaitUntil([&] { return battle.BattleOpt->Players.at(bo.ID).FinalRank == 1; }, TimeSpan::FromSeconds(20));
    Game().Advance(1500);
    EXPECT_FALSE(corner.AttackBtn->IsInteractable()) << "nothing is left to attack";
    battle.SessionPlayer->AttacksOpt.reset();

    // The end: the rank's rewards are prizes, not locks.
    Game().Ui.PassTime(TimeSpan::FromMinutes(1));
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleEndDialog>() != nullptr; }, TimeSpan::FromSeconds(30));
    KelvBattleEndDialog& end = Game().Shown<KelvBattleEndDialog>();
    Game().Ui.WaitUntil([&] { return end.BattlePointsLabel->Text().starts_with("You earned"); },
                        TimeSpan::FromSeconds(20));
    for (const engine::Icon* icon : end.RewardsContainer->GetAllInChildren<engine::Icon>()) {
        EXPECT_NE(icon->Name(), "lock");
    }
    See("battle-end");
}

QUORVEL_AT_BOTH_SIZES(ANewIdlePlayersJourney);

/// Two players, each on a device of their own: Ida's in the test's process, beside the server, and Bo's a copy of
/// the test program. Both are driven by clicks and meet at steps through a shared folder.
struct AnIdleBattleOnTwoDevices : IdleBattler {
    static constexpr const char* kPassword = "Two-Devices-6618";

    AnIdleBattleOnTwoDevices() : IdleBattler(ServerElsewhere{}) {
        if (!Seats.IsHost()) {
            PointAt(Seats.Port());
            return;
        }
        StartServer([](server::ServerOptions& options) {
            options.IdleBattles.DesiredPlayers = 2;
            options.IdleBattles.Countdown = std::chrono::seconds(2);
            options.IdleBattles.GameLengthMinutes = 5;
            options.IdleBattles.ActionFrequencyMS = 1000;
            // This process's clock, which the server keeps, runs ahead of Bo's device, which is not counted silent
            // meanwhile.
            options.IdleBattles.SilentFor = std::chrono::hours(2);
        });
    }

    void TearDown() override {
        if (!HasFailure()) {
            return;
        }
        if (!Seats.IsHost()) {
            Seats.Say("failed");
        } else {
            // Bo's device says why it stopped, once it does.
            Seats.OthersPassed();
            std::cerr << Seats.Logs();
        }
        if (App) {
            std::cerr << fmt::format("{}'s device shows {}: {}\n", Seats.Seat(), Game().SceneName(),
                                     fmt::join(Game().Ui.Texts(), " | "));
            // What the device said of the battle and its socket.
            std::istringstream lines(Logging::GetBuffer());
            for (std::string line; std::getline(lines, line);) {
                if (ContainsText(line, "Battle") || ContainsText(line, "SocketIO") || ContainsText(line, "Journey")) {
                    std::cerr << line.substr(0, 300) << "\n";
                }
            }
        }
    }

    void OpenIdle(const std::string& name) { IdleBattler::OpenIdle(name, Seats.Seat() + "@battle.example", kPassword); }

    /// Joins the battle that the Battles tab offers; returns its ID.
    int Join() {
        KelvMainMenuBattles& tab = OpenBattlesTab();
        EXPECT_TRUE(tab.BattleID().has_value()) << "the tab offers a battle";
        const int battleID = tab.BattleID().value_or(0);
        Click(tab.JoinBtn);
        Await();
        return battleID;
    }

    /// Waits for the battle to start and open on this device.
    KelvSessionScene& EnterTheBattle() {
        Logging::Log("Journey", "Entering the battle");
        Game().Ui.WaitUntil(
            [&] {
                const KelvSessionScene* shown = Game().Showing<KelvSessionScene>();
                return shown && shown->IsBattle() && KelvBattlePanel::Current() != nullptr;
            },
            TimeSpan::FromSeconds(60));
        Await();
        PointsBefore = KelvPlayerVM::Current().TotalBP;
        return Game().Shown<KelvSessionScene>();
    }

    /// Takes a territory on the battle's frontier by tapping it on the map, with armies enough for it, once the
    /// battle allows the next action.
    void TakeByTap(KelvSessionScene& scene) {
        Logging::Log("Journey", "Taking a territory");
        KelvBattleTopLeft& corner = *scene.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
        Game().Ui.WaitUntil([&] { return corner.IsActionAllowed(); }, TimeSpan::FromSeconds(30));
        Game().Settle();
        for (const TerritoryIDType id : scene.FrontierTerritories()) {
            const PointVM middle = scene.Session->Map().Territories.at(id).MiddlePoint();
            const engine::Vector2 point =
                scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
            if (!MapTakesATapAt(point) || !scene.SessionPlayer->CanConquer(id, true)) {
                continue;
            }
            scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(id) + 1;
            Game().Ui.ClickAt(point);
            Game().Settle();
            ASSERT_TRUE(scene.SessionPlayer->Owns(id)) << "the tap took " << id.ToString();
            return;
        }
        FAIL() << "no territory of the frontier is in sight";
    }

    /// Strikes the battle's other player with the corner's attack button, with an attack in hand as one that a
    /// conquered territory gives.
    void Strike(KelvSessionScene& scene) {
        Logging::Log("Journey", "Striking");
        KelvBattleTopLeft& corner = *scene.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
        scene.SessionPlayer->AttacksOpt = std::vector<KelvBattleAttack>{KelvBattleAttack::RandomTerritories};
        // The corner offers it at its next refresh.
        Game().Ui.WaitUntil([&] { return corner.IsActionAllowed() && corner.AttackBtn->IsInteractable(); },
                            TimeSpan::FromSeconds(30));
        Click(corner.AttackBtn);
    }

    /// Waits until the push of an attack on `victim` has come to this device.
    void SeeHit(KelvSessionScene& scene, PlayerIDType victim) {
        Logging::Log("Journey", "Waiting for the hit on {}", victim.GetValue());
        Game().Ui.WaitUntil([&] { return scene.BattleOpt->Players.at(victim).TimesWasAttacked >= 1; },
                            TimeSpan::FromSeconds(60));
    }

    /// Waits for the battle's end by push, and for its rank's rewards to be paid from the end dialog, which the player
    /// then closes.
    void SeeThePayment(KelvSessionScene& scene) {
        Logging::Log("Journey", "Waiting for the end");
        Game().Ui.WaitUntil([&] { return scene.BattlePlayer->FinalRank.has_value(); }, TimeSpan::FromSeconds(120));
        const int rank = *scene.BattlePlayer->FinalRank;
        Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleEndDialog>() != nullptr; },
                            TimeSpan::FromSeconds(20));
        KelvBattleEndDialog& end = Game().Shown<KelvBattleEndDialog>();
        Game().Ui.WaitUntil([&] { return end.BattlePointsLabel->Text().starts_with("You earned"); },
                            TimeSpan::FromSeconds(20));
        EXPECT_GT(KelvPlayerVM::Current().TotalBP, PointsBefore) << "the rank's battle points are paid";
        EXPECT_EQ(KelvPlayerVM::Current().BattlesWon[rank], 1) << "the battle counts at its rank";
        Click(end.ClaimBtn);
        EXPECT_EQ(Game().Showing<KelvBattleEndDialog>(), nullptr);
    }

    test::DeviceSeats Seats{"ida"};
    int PointsBefore = 0;
};

TEST_F(AnIdleBattleOnTwoDevices, IsJoinedFoughtWithAttacksArrivingByPushAndPaidOnBoth) {
    if (!Seats.IsHost()) {
        // Bo's device.
        OpenIdle("Bo Rival");
        const std::string idaSaid = Seats.Hear(Game(), "ida", "waiting");
        const int battleID = Join();
        ASSERT_EQ(std::to_string(battleID), idaSaid.substr(0, idaSaid.find(' '))) << "the same battle";
        const PlayerIDType ida{std::stoi(idaSaid.substr(idaSaid.find(' ') + 1))};
        const PlayerIDType bo = SignIn::PlayerIDOrNull().value();
        KelvSessionScene& scene = EnterTheBattle();
        for (int i = 0; i < 3; ++i) {
            TakeByTap(scene);
        }
        const std::size_t held = scene.SessionPlayer->TerritoriesOwned().size();
        Seats.Say("ready", std::to_string(bo.GetValue()));
        // Ida's attack comes by push and is enforced here.
        SeeHit(scene, bo);
        EXPECT_LT(scene.SessionPlayer->TerritoriesOwned().size(), held) << "the attack took territories";
        Strike(scene);
        Seats.Say("struck");
        SeeHit(scene, ida);
        SeeThePayment(scene);
        Seats.Say("paid");
        return;
    }

    // Ida's device, beside the server.
    Seats.StartOthers({"bo"}, "AnIdleBattleOnTwoDevices.IsJoinedFoughtWithAttacksArrivingByPushAndPaidOnBoth",
                      Server->Port());
    OpenIdle("Ida Idle");
    const int battleID = Join();
    const PlayerIDType ida = SignIn::PlayerIDOrNull().value();
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleWaitingScene>() != nullptr; });
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));
    Seats.Say("waiting", fmt::format("{} {}", battleID, ida.GetValue()));

    // Bo joins on his device: the battle starts, and the waiting screen opens it.
    KelvSessionScene& scene = EnterTheBattle();
    for (int i = 0; i < 3; ++i) {
        TakeByTap(scene);
    }
    const PlayerIDType bo{std::stoi(Seats.Hear(Game(), "bo", "ready"))};
    ASSERT_TRUE(scene.BattleOpt->Players.contains(bo));
    const std::size_t held = scene.SessionPlayer->TerritoriesOwned().size();
    Strike(scene);
    // Bo's device reports the hit in its next update, which reaches this one by push.
    SeeHit(scene, bo);
    Seats.Hear(Game(), "bo", "struck");
    SeeHit(scene, ida);
    EXPECT_LT(scene.SessionPlayer->TerritoriesOwned().size(), held) << "Bo's attack took territories";

    // The battle's five minutes run out on the server's clock, which this process keeps, and the server ranks both
    // in its next round, which comes each second; both are paid. The minutes pass twenty seconds at a time, with
    // frames and replies between, as on a device that stays awake: a player away from the screen for ten minutes
    // would lose the socket and hear of the end only later.
    ASSERT_TRUE(scene.BattleOpt->EndDate.has_value());
    const DateTime end = *scene.BattleOpt->EndDate;
    while (TimeZk::UtcNow() <= end) {
        Game().Ui.PassTime(TimeSpan::FromSeconds(20));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
        Game().Ui.WaitUntil([&] { return std::chrono::steady_clock::now() >= until; });
    }
    SeeThePayment(scene);
    Seats.Hear(Game(), "bo", "paid");
    EXPECT_TRUE(Seats.OthersPassed()) << Seats.Logs();
}

}  // namespace
}  // namespace quorvel
