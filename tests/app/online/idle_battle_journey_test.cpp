#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/screens/main_menu/main_menu_scene.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/scene/object.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "server/net/server_options.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_advancements.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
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
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

/// The other player of the battle: a second client on the wire, with a socket of its own.
struct Rival {
    explicit Rival(int port) : Posts(port) {
        auto made = Posts.Ask(Message::SignUpAsync, std::string("bo@idle.example"), std::optional<std::string>(),
                              std::string("Bo Rival"), GameColor{5}, std::string("Rival-Plays-9921"),
                              std::optional<std::string>(), Platform::VantorStandalone, std::optional<std::string>(),
                              std::optional<std::string>(), std::optional<Bytes>());
        const SignUpReturn& account = made.Require();
        ID = account.PlayerInstance.value().ID;
        Token = account.AuthToken;
        Socket = std::make_unique<test::SocketClient>(port, "bo@idle.example|" + Token);
    }
    Auth Login() const { return EncodedAuth("bo@idle.example", Token); }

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
    PlayerIDType ID;
    std::string Token;
    std::unique_ptr<test::SocketClient> Socket;
};

struct AnIdlePlayerInABattle : test::OnlineFixture {
    AnIdlePlayerInABattle()
        : OnlineFixture([](server::ServerOptions& options) {
              options.IdleBattles.DesiredPlayers = 2;
              options.IdleBattles.Countdown = std::chrono::seconds(2);
              options.IdleBattles.GameLengthMinutes = 1;
              options.IdleBattles.ActionFrequencyMS = 1000;
              options.IdleBattles.SilentFor = std::chrono::seconds(600);
          }) {}

    int AcknowledgedAttacks() {
        return Server->Core().Db.Read([&](server::Transaction& db) {
            server::Rows rows = db.Query("SELECT COUNT(*) FROM kelv_battle_attacks WHERE acknowledged IS NOT NULL");
            rows.executeStep();
            return rows.getColumn(0).getInt();
        });
    }
};

TEST_F(AnIdlePlayerInABattle, JoinsFightsWithAttacksArrivingByPushAndIsPaid) {
    Start();
    SignUp("Ida Idle", "ida@idle.example", "Idle-Keeps-4417");
    Click(Game().Shown<MainMenuScene>().KelvBtn);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvSessionScene>() != nullptr; }, TimeSpan::FromSeconds(20));
    Await();
    Click(Game().Shown<KelvSessionScene>().CloseBtn);
    Await();
    // Battles are for players who bought automatic conquest.
    KelvPlayerVM::Current().AP[KelvAPType::AutoConquer] = KelvAP{};
    const PlayerIDType ida = SignIn::PlayerIDOrNull().value();

    Click(Game().Shown<KelvMainMenu>().BattlesBtn);
    Await();
    KelvMainMenuBattles& tab = *Game().Shown<KelvMainMenu>().Battles->GetInChildren<KelvMainMenuBattles>();
    ASSERT_TRUE(tab.BattleID().has_value());
    const int battleID = *tab.BattleID();
    Click(tab.JoinBtn);
    Await();
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleWaitingScene>() != nullptr; });
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("Waiting for players... 1 / 2"); },
                        TimeSpan::FromSeconds(20));
    Look("idle-battle-waiting");

    // The rival follows the channel and joins: the battle starts, and the waiting screen opens it.
    Rival bo(Server->Port());
    ASSERT_TRUE(
        bo.Socket->Ask(Message::SubscribeAsync, std::vector<std::string>{"KelvBattle_" + std::to_string(battleID)})
            .Value->empty());
    ASSERT_FALSE(bo.Socket
                     ->Ask(Message::KelvBattleJoinAsync, bo.Login(), battleID,
                           CompressionUtility::CompressString("<KelvPlayer />"))
                     .Error);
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
    // Ida holds a few territories besides her start when the rival strikes.
    const std::vector<TerritoryIDType>& order = scene.Session->Level().TerritoryOrder;
    for (std::size_t i = 1; i <= 4; ++i) {
        scene.SessionPlayer->AddTerritory(order[i]);
    }
    Game().Advance(500);
    Look("idle-battle");

    // The rival's attack arrives by push: it is enforced, confirmed, and every player learns of it.
    const std::size_t before = scene.SessionPlayer->TerritoriesOwned().size();
    bo.Socket->SendFrame(test::OneWayFrame(Message::KelvBattleAttackAsync, bo.Login(), battleID,
                                           KelvBattleAttack::LastTerritories, ida));
    Game().Ui.WaitUntil([&] { return AcknowledgedAttacks() == 1; }, TimeSpan::FromSeconds(20));
    EXPECT_EQ(scene.BattleOpt->Players.at(ida).TimesWasAttacked, 1);
    // It flies from the rival's row to the middle of Ida's screen, bursts there, and then the screen rests.
    KelvBattlePanel& panel = *KelvBattlePanel::Current();
    EXPECT_EQ(panel.AttacksFlying(), 1);
    EXPECT_NE(scene.GenericContainer().Find("KelvBattleAttackAnimation"), nullptr);
    Game().Advance(2000);
    EXPECT_EQ(panel.AttacksFlying(), 0);
    EXPECT_EQ(scene.GenericContainer().Find("KelvBattleAttackAnimation"), nullptr);
    EXPECT_EQ(scene.GenericContainer().Find("particle"), nullptr) << "the burst is gone";
    // The corner's clock still ticks, but no longer is every frame drawn.
    EXPECT_LT(Game().Ui.Step(60), 30) << "the screen rests after the attack";
    EXPECT_LT(scene.SessionPlayer->TerritoriesOwned().size(), before) << "the attack took territories back";
    bool toldOfTheHit = false;
    while (const std::optional<Bytes> frame = bo.Next(MessageType::KelvBattleUpdated)) {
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

    // A refused action makes the notice rise and fall again.
    KelvBattleTopLeft& corner = *scene.BattleTopLeft->GetInChildren<KelvBattleTopLeft>();
    corner.ActionNotAllowedFlash();
    Game().Ui.Step(9);
    ASSERT_TRUE(corner.ActionNotAllowedHighlight->IsActiveSelf());
    EXPECT_GT(corner.ActionNotAllowedHighlight->Require<engine::CanvasGroup>().Alpha(), 0.5f);
    Game().Advance(500);
    EXPECT_FALSE(corner.ActionNotAllowedHighlight->IsActiveSelf());

    // The column slides out, leaving the button that brings it back, and slides in again.
    const float reservedOpen = scene.GetScene()->ReservedSpace.Right;
    EXPECT_GT(reservedOpen, 0);
    Click(panel.CollapseBtn);
    Game().Ui.Step(10);
    EXPECT_TRUE(panel.Sliding());
    EXPECT_TRUE(panel.Body->IsActiveSelf());
    EXPECT_LT(scene.GetScene()->ReservedSpace.Right, reservedOpen);
    EXPECT_GT(scene.GetScene()->ReservedSpace.Right, 0);
    Game().Advance(1000);
    EXPECT_FALSE(panel.Expanded());
    EXPECT_EQ(scene.GetScene()->ReservedSpace.Right, 0);
    Click(panel.ExpandBtn);
    Game().Advance(1000);
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(scene.GetScene()->ReservedSpace.Right, reservedOpen);

    // On a phone the rival's row lies below the column's fold; choosing how to target brings it into view.
    Game().Ui.Resize(test::kPhoneScreen);
    Game().Settle();
    const auto rivalInView = [&] {
        const engine::Rect view = panel.PlayersScroller->RectTransform().ScreenRect();
        const engine::Rect row = panel.GetPanel(bo.ID)->RectTransform().ScreenRect();
        return row.Y >= view.Y - 0.5f && row.Y + row.Height <= view.Y + view.Height + 0.5f;
    };
    ASSERT_FALSE(rivalInView());
    // Whichever way is not chosen yet; the chosen one cannot be pressed.
    Click(panel.TargetRandom->IsInteractable() ? panel.TargetRandom : panel.TargetMostArmiesSec);
    Game().Advance(1000);
    EXPECT_TRUE(rivalInView());
    Game().Ui.Resize(test::kDesktopScreen);
    Game().Settle();

    // Ida strikes back with the attack button.
    scene.SessionPlayer->AttacksOpt = std::vector<KelvBattleAttack>{KelvBattleAttack::RandomTerritories};
    Game().Advance(200);
    Click(corner.AttackBtn);
    const std::optional<Bytes> hit = bo.Next(MessageType::KelvBattleAttacked);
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

    // The rival conquers the map first; then the time runs out, the server ranks Ida second, and the end dialog
    // pays that rank's rewards.
    KelvBattleUpdateContents everything{.ArmiesPerSecond = 40};
    for (const auto& [id, territory] : scene.Session->Map().Territories) {
        everything.TerritoriesOwned.insert(id);
    }
    bo.Socket->SendFrame(test::OneWayFrame(Message::KelvBattleUpdateAsync, bo.Login(), battleID,
                                           std::optional(everything.Serialize()), std::optional<Bytes>(), true));
    Game().Ui.WaitUntil([&] { return scene.BattleOpt->Players.at(bo.ID).FinalRank == 1; }, TimeSpan::FromSeconds(20));
    const int pointsBefore = KelvPlayerVM::Current().TotalBP;
    Game().Ui.PassTime(TimeSpan::FromMinutes(1));
    Game().Ui.WaitUntil([&] { return scene.BattlePlayer->FinalRank.has_value(); }, TimeSpan::FromSeconds(30));
    EXPECT_EQ(scene.BattlePlayer->FinalRank, 2);
    Game().Ui.WaitUntil([&] { return Game().Showing<KelvBattleEndDialog>() != nullptr; }, TimeSpan::FromSeconds(20));
    Game().Ui.WaitUntil([&] { return KelvPlayerVM::Current().RewardsEarned.contains("Rank2"); },
                        TimeSpan::FromSeconds(20));
    Await();
    EXPECT_GT(KelvPlayerVM::Current().TotalBP, pointsBefore);
    Look("idle-battle-end");
}

}  // namespace
}  // namespace quorvel
