#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "server/idle/battles/kelv_battles.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_documents.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

/// The second built-in level stands in for a battle level.
std::string LevelXml() {
    const KelvLevelDocuments::Entry& entry = KelvLevelDocuments::Levels()[1];
    return CompressionUtility::DecompressString(SharedUtility::FromBase64String(entry.Compressed));
}

struct Pushed285 {
    int BattleID = 0;
    PlayerIDType From;
    std::optional<Bytes> Update;
    std::optional<Dictionary<PlayerIDType, int>> Ranks;
    std::optional<HashSet<PlayerIDType>> Disconnected;
    std::optional<DateTime> End;
};

class IdleBattles : public ServerTest {
protected:
    IdleBattles() {
        const std::filesystem::path folder = Data.Path() / "files" / "Idle" / "BattleLevels";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "1.xml") << LevelXml();
        Territories = static_cast<int>(KelvLevelSerialization::Deserialize(LevelXml())->TerritoryOrder.size());
        Settings.GameTimerInterval = std::chrono::milliseconds(0);
        Settings.IdleBattles.DesiredPlayers = 2;
        Settings.IdleBattles.Countdown = std::chrono::seconds(20);
        Restart();
    }

    /// A player on a socket of their own, following the battle's channel.
    struct Fighter {
        Account Who;
        std::unique_ptr<SocketClient> Socket;
    };
    Fighter Enter(const std::string& name, int battleID) {
        Fighter fighter{MakeAccount(name + "@example.com", name), nullptr};
        fighter.Socket = std::make_unique<SocketClient>(Port(), fighter.Who.Cookie());
        const auto refused = fighter.Socket->Ask(Message::SubscribeAsync,
                                                 std::vector<std::string>{fmt::format("KelvBattle_{}", battleID)});
        EXPECT_TRUE(refused.Value && refused.Value->empty());
        return fighter;
    }
    Reply<void> Join(Fighter& fighter, int battleID) {
        return fighter.Socket->Ask(Message::KelvBattleJoinAsync, fighter.Who.Login(), battleID,
                                   CompressionUtility::CompressString("<KelvPlayer />"));
    }
    KelvBattle Waiting(Fighter& fighter, int battleID) {
        return fighter.Socket->Ask(Message::KelvBattleWaitingForStartAsync, fighter.Who.Login(), battleID)
            .Value.value()
            .Battle;
    }
    static void Update(Fighter& fighter, int battleID, const KelvBattleUpdateContents& update, bool needsRank = false) {
        fighter.Socket->SendFrame(OneWayFrame(
            Message::KelvBattleUpdateAsync, fighter.Who.Login(), battleID, std::optional(update.Serialize()),
            std::optional(CompressionUtility::CompressString("<session />")), needsRank));
    }
    static KelvBattleUpdateContents Owning(int count) {
        KelvBattleUpdateContents update{.ArmiesPerSecond = 2.5, .UnconqueredArmies = 100};
        for (int i = 1; i <= count; ++i) {
            update.TerritoriesOwned.insert(TerritoryIDType(i));
        }
        return update;
    }
    /// The next push of one message type, passing over the others (pings).
    static std::optional<Bytes> Next(SocketClient& socket, MessageType type,
                                     std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        while (std::optional<Bytes> frame = socket.NextPush(wait)) {
            if (OpenedFrame(*frame).Header.Type == type) {
                return frame;
            }
        }
        return std::nullopt;
    }
    static Pushed285 NextUpdated(SocketClient& socket) {
        const std::optional<Bytes> frame = Next(socket, MessageTypes::KelvBattleUpdated);
        if (!frame) {
            throw std::runtime_error("No battle update was pushed");
        }
        OpenedFrame opened(*frame);
        MessageExtrasUp extras;
        opened.Reader.Bare(extras);
        auto [id, from, update, ranks, disconnected, end] =
            Message::HandleKelvBattleUpdated.ReadArguments(opened.Reader);
        return {id, from, update, ranks, disconnected, end};
    }
    /// The last of the updates pushed until the socket falls silent for a moment.
    static Pushed285 LastUpdated(SocketClient& socket) {
        Pushed285 last = NextUpdated(socket);
        while (Next(socket, MessageTypes::KelvBattleUpdated, std::chrono::milliseconds(400))) {
            ADD_FAILURE() << "Read the pushes one by one";
        }
        return last;
    }
    /// The attack's ID, attacker and kind, as pushed to its victim.
    static std::optional<std::tuple<std::string, PlayerIDType, KelvBattleAttack>> NextAttacked(
        SocketClient& socket, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        const std::optional<Bytes> frame = Next(socket, MessageTypes::KelvBattleAttacked, wait);
        if (!frame) {
            return std::nullopt;
        }
        OpenedFrame opened(*frame);
        MessageExtrasUp extras;
        opened.Reader.Bare(extras);
        auto [battle, id, from, kind] = Message::HandleKelvBattleAttacked.ReadArguments(opened.Reader);
        return std::tuple(id, from, kind);
    }
    void Process() { server::ProcessKelvBattles(Core(), TimeZk::UtcNow()); }

    /// Two players in a battle that has started.
    struct Started {
        int ID = 0;
        Fighter Ann, Bob;
    };
    Started StartBattle() {
        const Account checker = MakeAccount("checker@example.com", "Checker");
        const int id = Client->Ask(Message::KelvBattleCheckAsync, checker.Login()).Value.value();
        Started battle{id, Enter("ann", id), Enter("bob", id)};
        EXPECT_FALSE(Join(battle.Ann, id).Error);
        EXPECT_FALSE(Join(battle.Bob, id).Error);
        Clock.Advance(TimeSpan::FromSeconds(21));
        return battle;
    }

    ManualClock Clock;
    int Territories = 0;
};

TEST_F(IdleBattles, PlayersJoinTheOpenBattleOverTheirSocketAndItStartsOnceFull) {
    const Account ann = MakeAccount("a@example.com", "Ann");
    const std::optional<int> id = Client->Ask(Message::KelvBattleCheckAsync, ann.Login()).Value;
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(Client->Ask(Message::KelvBattleCheckAsync, ann.Login()).Value, id) << "one battle gathers";

    // Joining needs the socket that carries the battle's pushes.
    const auto posted =
        Client->Ask(Message::KelvBattleJoinAsync, ann.Login(), *id, CompressionUtility::CompressString("x"));
    ASSERT_TRUE(posted.Error);
    EXPECT_EQ(posted.Error->ErrorType, ErrorTypes::SocketOnly);

    Fighter a = Enter("ann2", *id);
    Fighter b = Enter("bob", *id);
    Fighter c = Enter("cid", *id);
    ASSERT_FALSE(Join(a, *id).Error);
    EXPECT_EQ(Join(a, *id).Error->ErrorType, ErrorTypes::AlreadyInBattle);
    EXPECT_EQ(Join(a, 999).Error->ErrorType, ErrorTypes::KelvBattleKeyNotFound);
    KelvBattle gathering = Waiting(a, *id);
    EXPECT_FALSE(gathering.StartDate.has_value());
    EXPECT_EQ(gathering.Players.size(), 1U);
    EXPECT_EQ(gathering.DesiredPlayers, 2);
    ASSERT_TRUE(gathering.LevelCompressed.has_value());
    EXPECT_EQ(CompressionUtility::DecompressString(*gathering.LevelCompressed), LevelXml());

    ASSERT_FALSE(Join(b, *id).Error);
    const KelvBattle started = Waiting(c, *id);
    ASSERT_TRUE(started.StartDate.has_value());
    EXPECT_EQ(*started.StartDate, Clock.UtcNow() + TimeSpan::FromSeconds(20));
    EXPECT_EQ(*started.EndDate, *started.StartDate + TimeSpan::FromMinutes(30));
    EXPECT_THAT(started.Players, ElementsAre(Pair(a.Who.ID, testing::_), Pair(b.Who.ID, testing::_)));
    EXPECT_EQ(started.Players.at(a.Who.ID).PlayerInfo.Name, "ann2");
    EXPECT_NE(started.Players.at(a.Who.ID).PlayerInfo.ColorOpt, started.Players.at(b.Who.ID).PlayerInfo.ColorOpt);
    EXPECT_EQ(Join(c, *id).Error->ErrorType, ErrorTypes::BattleFull);

    // The next check opens another battle.
    const std::optional<int> next = Client->Ask(Message::KelvBattleCheckAsync, ann.Login()).Value;
    ASSERT_TRUE(next.has_value());
    EXPECT_NE(*next, *id);
    EXPECT_TRUE(Client->Ask(Message::KelvGetRevisionsAsync, ann.Login(), true).Value->BattleID == next);
}

TEST_F(IdleBattles, AGatheringBattleLosesItsLeaversAndIsDeletedWhenTooFewCame) {
    const Account ann = MakeAccount("a@example.com", "Ann");
    const int id = Client->Ask(Message::KelvBattleCheckAsync, ann.Login()).Value.value();
    Fighter a = Enter("ann2", id);
    ASSERT_FALSE(Join(a, id).Error);
    EXPECT_FALSE(a.Socket->Ask(Message::KelvBattleLeaveAsync, a.Who.Login(), id).Error);
    EXPECT_TRUE(Waiting(a, id).Players.empty());
    ASSERT_FALSE(Join(a, id).Error);

    Clock.Advance(TimeSpan::FromMinutes(6));
    Process();
    const auto gone = a.Socket->Ask(Message::KelvBattleWaitingForStartAsync, a.Who.Login(), id);
    ASSERT_TRUE(gone.Error);
    EXPECT_EQ(gone.Error->ErrorType, ErrorTypes::KelvBattleKeyNotFound);
}

TEST_F(IdleBattles, AnAttackGoesToItsVictimUntilConfirmedAndTheConfirmationReachesEveryone) {
    Started battle = StartBattle();
    Fighter& ann = battle.Ann;
    Fighter& bob = battle.Bob;

    // Kinds outside the nine, attacks on oneself or on strangers are dropped.
    for (int kind : {0, 10}) {
        ann.Socket->SendFrame(OneWayFrame(Message::KelvBattleAttackAsync, ann.Who.Login(), battle.ID,
                                          static_cast<KelvBattleAttack>(kind), bob.Who.ID));
    }
    ann.Socket->SendFrame(
        OneWayFrame(Message::KelvBattleAttackAsync, ann.Who.Login(), battle.ID, KelvBattleAttack::Mines, ann.Who.ID));
    ann.Socket->SendFrame(OneWayFrame(Message::KelvBattleAttackAsync, ann.Who.Login(), battle.ID,
                                      KelvBattleAttack::Mines, PlayerIDType(424242)));
    ann.Socket->SendFrame(OneWayFrame(Message::KelvBattleAttackAsync, ann.Who.Login(), battle.ID,
                                      KelvBattleAttack::EasternTerritories, bob.Who.ID));
    const auto attacked = NextAttacked(*bob.Socket);
    ASSERT_TRUE(attacked.has_value());
    const auto& [attackID, from, kind] = *attacked;
    EXPECT_EQ(from, ann.Who.ID);
    EXPECT_EQ(kind, KelvBattleAttack::EasternTerritories);
    EXPECT_FALSE(NextAttacked(*ann.Socket, std::chrono::milliseconds(300))) << "only the victim hears of it";

    // Unconfirmed, it goes out again; the same ID each time.
    Clock.Advance(TimeSpan::FromSeconds(6));
    Process();
    const auto again = NextAttacked(*bob.Socket);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(std::get<0>(*again), attackID);

    // Only the victim may confirm it, as often as a lost reply needs.
    EXPECT_EQ(ann.Socket->Ask(Message::KelvBattleAckAttackAsync, ann.Who.Login(), battle.ID, attackID).Error->ErrorType,
              ErrorTypes::ServerKelvBattleAttackKeyNotFound);
    EXPECT_FALSE(bob.Socket->Ask(Message::KelvBattleAckAttackAsync, bob.Who.Login(), battle.ID, attackID).Error);
    EXPECT_FALSE(bob.Socket->Ask(Message::KelvBattleAckAttackAsync, bob.Who.Login(), battle.ID, attackID).Error);
    Clock.Advance(TimeSpan::FromSeconds(6));
    Process();
    EXPECT_FALSE(NextAttacked(*bob.Socket, std::chrono::milliseconds(300)));

    // The victim's update names the attack, and every player hears it.
    KelvBattleUpdateContents update = Owning(3);
    update.AttackIDOpt = attackID;
    update.AttackedBy = ann.Who.ID;
    Update(bob, battle.ID, update);
    for (Fighter* fighter : {&ann, &bob}) {
        const Pushed285 pushed = NextUpdated(*fighter->Socket);
        EXPECT_EQ(pushed.BattleID, battle.ID);
        EXPECT_EQ(pushed.From, bob.Who.ID);
        ASSERT_TRUE(pushed.Update.has_value());
        const KelvBattleUpdateContents read = KelvBattleUpdateContents::Deserialize(*pushed.Update);
        EXPECT_EQ(read.AttackIDOpt, attackID);
        EXPECT_EQ(read.AttackedBy, ann.Who.ID);
        EXPECT_TRUE(pushed.Ranks && pushed.Ranks->empty());
        EXPECT_TRUE(pushed.End.has_value());
    }
}

TEST_F(IdleBattles, TheMapEarnsARankAndTheEndRanksTheRestByTerritories) {
    Started battle = StartBattle();

    // A claim without the whole map earns nothing; an unreadable update is not passed on.
    Update(battle.Ann, battle.ID, Owning(Territories - 1), true);
    NextUpdated(*battle.Ann.Socket);
    EXPECT_TRUE(NextUpdated(*battle.Bob.Socket).Ranks->empty());
    battle.Bob.Socket->SendFrame(OneWayFrame(Message::KelvBattleUpdateAsync, battle.Bob.Who.Login(), battle.ID,
                                             std::optional(Bytes{1, 2, 3}), std::optional<Bytes>(), true));
    NextUpdated(*battle.Bob.Socket);
    EXPECT_FALSE(NextUpdated(*battle.Ann.Socket).Update.has_value());

    Update(battle.Ann, battle.ID, Owning(Territories), true);
    NextUpdated(*battle.Ann.Socket);
    EXPECT_THAT(*NextUpdated(*battle.Bob.Socket).Ranks, ElementsAre(Pair(battle.Ann.Who.ID, 1)));

    // The time running out ranks those still playing after those who won the map.
    Clock.Advance(TimeSpan::FromMinutes(29));
    Update(battle.Bob, battle.ID, Owning(2));
    NextUpdated(*battle.Ann.Socket);
    NextUpdated(*battle.Bob.Socket);
    Clock.Advance(TimeSpan::FromSeconds(80));
    Process();
    const Pushed285 last = LastUpdated(*battle.Ann.Socket);
    EXPECT_THAT(*last.Ranks, UnorderedElementsAre(Pair(battle.Ann.Who.ID, 1), Pair(battle.Bob.Who.ID, 2)));
    const KelvBattle finished = Waiting(battle.Ann, battle.ID);
    EXPECT_TRUE(finished.FinishedOn.has_value());
}

TEST_F(IdleBattles, ASilentPlayerIsDroppedAndTheLastOneStandingEndsTheBattle) {
    Started battle = StartBattle();
    Clock.Advance(TimeSpan::FromSeconds(80));
    Update(battle.Ann, battle.ID, Owning(5));
    NextUpdated(*battle.Ann.Socket);
    NextUpdated(*battle.Bob.Socket);
    Clock.Advance(TimeSpan::FromSeconds(20));
    Process();
    EXPECT_THAT(*NextUpdated(*battle.Ann.Socket).Disconnected, ElementsAre(battle.Bob.Who.ID));

    // Surrendering leaves nobody playing: the battle is over.
    EXPECT_FALSE(battle.Ann.Socket->Ask(Message::KelvBattleLeaveAsync, battle.Ann.Who.Login(), battle.ID).Error);
    const Pushed285 over = NextUpdated(*battle.Ann.Socket);
    EXPECT_THAT(*over.Disconnected, UnorderedElementsAre(battle.Ann.Who.ID, battle.Bob.Who.ID));
    EXPECT_TRUE(Waiting(battle.Ann, battle.ID).FinishedOn.has_value());

    // A device that missed the end hears it again, alone, when it next reports.
    NextUpdated(*battle.Bob.Socket);
    NextUpdated(*battle.Bob.Socket);
    Update(battle.Bob, battle.ID, Owning(9));
    const Pushed285 again = NextUpdated(*battle.Bob.Socket);
    EXPECT_FALSE(again.Update.has_value());
    EXPECT_THAT(*again.Disconnected, UnorderedElementsAre(battle.Ann.Who.ID, battle.Bob.Who.ID));
    EXPECT_FALSE(Next(*battle.Ann.Socket, MessageTypes::KelvBattleUpdated, std::chrono::milliseconds(300)));
}

}  // namespace
}  // namespace quorvel::test
