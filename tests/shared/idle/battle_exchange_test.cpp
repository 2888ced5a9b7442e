#include <gmock/gmock.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/battles/battle_thumbnail_data.hpp"
#include "shared/idle/battles/kelv_battle_exchange.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using testing::ElementsAre;

const PlayerIDType kMe(1);
const PlayerIDType kAnn(2);
const PlayerIDType kBob(3);

KelvBattlePlayer Entry(PlayerIDType id) {
    KelvBattlePlayer player{.BattleID = 7, .PlayerID = id};
    player.PlayerInfo.Name = "P" + std::to_string(id.GetValue());
    return player;
}

Bytes UpdateBytes(const std::string& json) {
    return CompressionUtility::CompressString(json);
}

/// A battle of three on a line of six territories, of which the local player owns five.
class BattleExchange : public testing::Test {
protected:
    BattleExchange() {
        IdleLevelBuilder builder(MapBuilder::Line(6));
        builder.Start(1).ArmyCamp(3, "camp");
        session = builder.Build().Start(*player);
        for (int t = 2; t <= 5; ++t) {
            session->SP().AddTerritory(TerritoryIDType(t));
        }
        battle.ID = 7;
        battle.UpdateFrequencyMS = 1000;
        battle.CheckinFrequencyMS = 15000;
        battle.AttackIntercept = 1000;
        battle.AttackMaximum = 5000;
        battle.StartDate = clock.UtcNow() - TimeSpan::FromMinutes(1);
        battle.EndDate = clock.UtcNow() + TimeSpan::FromMinutes(29);
        for (const PlayerIDType id : {kMe, kAnn, kBob}) {
            battle.Players[id] = Entry(id);
        }
        exchange = std::make_unique<KelvBattleExchange>(
            battle, kMe, *session, *player, std::nullopt,
            KelvBattleExchange::Effects{.SendUpdate = [this](const std::optional<Bytes>& update, bool,
                                                             const std::string&) { sent.push_back(update); },
                                        .AckAttack = [this](const std::string& id) { acked.push_back(id); },
                                        .AttackShown =
                                            [this](const std::string& id, PlayerIDType from, PlayerIDType to) {
                                                shown.push_back({id, from, to});
                                            },
                                        .AttackEnforced = [this](KelvBattleAttack, PlayerIDType, int) { ++enforced; },
                                        .Log = [](const std::string&) {},
                                        .Random = [] { return RandomUtility::RandomNumber(2147483647); }});
    }

    DateTime Now() const { return clock.UtcNow(); }

    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(kMe);
    std::unique_ptr<KelvSession> session;
    KelvBattle battle;
    std::unique_ptr<KelvBattleExchange> exchange;
    std::vector<std::optional<Bytes>> sent;
    std::vector<std::string> acked;
    struct Shown {
        std::string ID;
        PlayerIDType From, To;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    int enforced = 0;
};

TEST_F(BattleExchange, AnAttackOfAnotherBattleAStrangerOrAnUnknownKindIsIgnored) {
    exchange->Attacked(8, "a1", kAnn, KelvBattleAttack::LastTerritories, Now(), Now());
    exchange->Attacked(7, "a2", PlayerIDType(99), KelvBattleAttack::LastTerritories, Now(), Now());
    exchange->Attacked(7, "a3", kMe, KelvBattleAttack::LastTerritories, Now(), Now());
    for (const int kind : {0, 10, 255}) {
        exchange->Attacked(7, "a4", kAnn, static_cast<KelvBattleAttack>(kind), Now(), Now());
    }
    EXPECT_EQ(enforced, 0);
    EXPECT_TRUE(acked.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(session->SP().TerritoriesOwned().size(), 5U);
}

TEST_F(BattleExchange, ARepeatedAttackIsAcknowledgedAndReportedEachTimeButEnforcedOnce) {
    for (int i = 0; i < 2; ++i) {
        exchange->Attacked(7, "a1", kAnn, KelvBattleAttack::LastTerritories, Now(), Now());
    }
    EXPECT_EQ(enforced, 1);
    EXPECT_EQ(session->SP().TerritoriesOwned().size(), 1U) << "all but the start were taken";
    EXPECT_THAT(acked, ElementsAre("a1", "a1"));
    ASSERT_EQ(sent.size(), 2U);
    const KelvBattleUpdateContents told = KelvBattleUpdateContents::Deserialize(sent[1].value());
    EXPECT_EQ(told.AttackIDOpt, "a1");
    EXPECT_EQ(told.AttackedBy, kAnn);
    EXPECT_THAT(shown, ElementsAre(Shown{"a1", kAnn, kMe}));
    EXPECT_EQ(battle.Players.at(kAnn).TimesAttackedAnotherPlayer, 1);
}

TEST_F(BattleExchange, AnotherPlayersUpdateIsTakenAsFarAsItCanBeTrusted) {
    // Without "atkp", with an unknown attacker, or with the sender as its own attacker, no hit is drawn.
    const struct {
        std::string Json;
        std::optional<Shown> Drawn;
    } cases[] = {
        {R"({"a":2,"t":"1,2","atkid":"x1"})", std::nullopt},
        {R"({"a":2,"t":"1,2","atkid":"x2","atkp":99})", std::nullopt},
        {R"({"a":2,"t":"1,2","atkid":"x3","atkp":2})", std::nullopt},
        {R"({"a":2,"t":"1,2","atkid":"x4","atkp":3})", Shown{"x4", kBob, kAnn}},
    };
    for (const auto& c : cases) {
        shown.clear();
        exchange->Updated(7, kAnn, UpdateBytes(c.Json), std::nullopt, std::nullopt, std::nullopt);
        EXPECT_EQ(shown.empty(), !c.Drawn) << c.Json;
        if (c.Drawn) {
            EXPECT_THAT(shown, ElementsAre(*c.Drawn));
        }
        EXPECT_EQ(battle.Players.at(kAnn).NumTerritoriesOwned(), 2) << c.Json;
    }
    EXPECT_EQ(battle.Players.at(kAnn).UnconqueredArmies, std::numeric_limits<double>::max()) << "no \"u\" is last";

    // An unreadable update loses only itself; ranks and drops of unknown players are passed over.
    exchange->Updated(7, kBob, Bytes{1, 2, 3}, Dictionary<PlayerIDType, int>{{kAnn, 1}, {PlayerIDType(99), 2}},
                      HashSet<PlayerIDType>{kBob, PlayerIDType(98)}, std::nullopt);
    EXPECT_EQ(battle.Players.at(kAnn).FinalRank, 1);
    EXPECT_TRUE(battle.Players.at(kBob).Disconnected);
    EXPECT_FALSE(battle.EndDate.has_value()) << "a push without an end clears it";
    EXPECT_FALSE(exchange->SelectedTarget().has_value()) << "nobody else still plays";

    // Another battle's push or a stranger's changes nothing.
    exchange->Updated(8, kAnn, std::nullopt, Dictionary<PlayerIDType, int>{{kMe, 1}}, std::nullopt, Now());
    exchange->Updated(7, PlayerIDType(99), std::nullopt, Dictionary<PlayerIDType, int>{{kMe, 1}}, std::nullopt, Now());
    EXPECT_FALSE(battle.Players.at(kMe).FinalRank.has_value());
    EXPECT_FALSE(battle.EndDate.has_value());
}

TEST_F(BattleExchange, UpdatesAreSpacedOutAndStopTenMinutesAfterTheEnd) {
    exchange->NotifyDirty(Now(), Now());
    ASSERT_EQ(sent.size(), 1U);
    clock.Advance(TimeSpan::FromMilliseconds(100));
    exchange->NotifyDirty(Now(), Now());
    EXPECT_EQ(exchange->ScheduledUpdate(), Now() + TimeSpan::FromSeconds(1));
    clock.Advance(TimeSpan::FromMilliseconds(100));
    exchange->NotifyDirty(Now(), Now());
    EXPECT_EQ(exchange->ScheduledUpdate(), Now() + TimeSpan::FromMilliseconds(900)) << "one is enough";
    exchange->UpdateTick(Now(), Now());
    EXPECT_EQ(sent.size(), 1U);
    clock.Advance(TimeSpan::FromSeconds(1));
    exchange->UpdateTick(Now(), Now());
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_TRUE(sent[1].has_value());

    // Nothing to tell for a while: a keep-alive without contents.
    clock.Advance(TimeSpan::FromSeconds(15));
    exchange->UpdateTick(Now(), Now());
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_FALSE(sent[2].has_value());

    battle.FinishedOn = Now();
    clock.Advance(TimeSpan::FromMinutes(9));
    exchange->SendUpdate(false, Now(), Now());
    EXPECT_EQ(sent.size(), 4U);
    clock.Advance(TimeSpan::FromMinutes(2));
    exchange->SendUpdate(false, Now(), Now());
    EXPECT_EQ(sent.size(), 4U);
}

TEST_F(BattleExchange, TargetsFollowTheModeAndSkipThoseNoLongerPlaying) {
    battle.Players.find(kAnn).value().TerritoriesOwned = HashSet<TerritoryIDType>{TerritoryIDType(1)};
    battle.Players.find(kBob).value().ArmiesPerSec = 9;
    exchange->SetMode(KelvBattleTargetMode::MostTerritories);
    EXPECT_EQ(exchange->SelectedTarget(), kAnn);
    exchange->SetMode(KelvBattleTargetMode::MostArmiesPerSec);
    EXPECT_EQ(exchange->SelectedTarget(), kBob);
    battle.Players.find(kBob).value().FinalRank = 1;
    EXPECT_EQ(exchange->SelectedTarget(), kAnn);
    EXPECT_THAT(exchange->DisplayOrder(), ElementsAre(kBob, kAnn, kMe));
    EXPECT_EQ(KelvBattleExchange::ModeDesc(KelvBattleTargetMode::FewestUnconqueredArmies),
              "Player with fewest unconquered armies");
}

TEST(BattleThumbnail, PixelsOutsideThePictureAndUnknownTerritoriesPaintNothing) {
    BattleThumbnailData data{.Width = 2, .Height = 2};
    // (0, 1) is the top left and (1, 2) the bottom right; y = 0 and x = 2 lie outside.
    data.TerrPixels[TerritoryIDType(5)] = Bytes{0, 1, 1, 2, 0, 0, 2, 1, 255, 255};
    const BattleThumbnailData read = BattleThumbnailData::Parse(data.Serialize());
    ASSERT_EQ(read.TerrPixels.at(TerritoryIDType(5)), data.TerrPixels.at(TerritoryIDType(5)));
    std::vector<std::uint8_t> rgba(2 * 2 * 4, 0);
    EXPECT_TRUE(read.DrawTerritory(rgba, TerritoryIDType(5), 0xff000080));
    EXPECT_THAT(rgba, ElementsAre(0xff, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0, 0, 0x80));
    EXPECT_FALSE(read.DrawTerritory(rgba, TerritoryIDType(6), 0xffffffff));

    for (const std::string& json :
         {std::string(R"({"Width":300,"Height":2,"Territories":{}})"), std::string(R"({"Width":2,"Height":0})"),
          std::string(R"({"Width":2,"Height":2,"Territories":{"x":"AA=="}})"), std::string("[]")}) {
        EXPECT_THROW(BattleThumbnailData::Parse(CompressionUtility::CompressString(json)), std::exception) << json;
    }
}

TEST(BattleUpdateContents, ABombIsRefusedBeforeItExpands) {
    const std::string huge = R"({"a":1,"t":")" + std::string(2U << 20U, '1') + R"("})";
    EXPECT_THROW(KelvBattleUpdateContents::Deserialize(CompressionUtility::CompressString(huge)), std::exception);
}

/// Pushes and battle documents as a damaged or hostile server might send them: each is refused by its reader or
/// handled, and nothing crashes.
TEST_F(BattleExchange, MutatedPushesAndDocumentsAreIgnoredOrRefused) {
    Rng rng(20261230);
    const KelvBattleUpdateContents update{.ArmiesPerSecond = 3,
                                          .TerritoriesOwned = {TerritoryIDType(1), TerritoryIDType(2)},
                                          .AttackIDOpt = "z",
                                          .AttackedBy = kBob};
    const Bytes updated = Message::HandleKelvBattleUpdated.Frame(
        7, kAnn, std::optional(update.Serialize()), std::optional(Dictionary<PlayerIDType, int>{{kBob, 2}}),
        std::optional(HashSet<PlayerIDType>{kAnn}), std::optional(Now()));
    const Bytes attacked =
        Message::HandleKelvBattleAttacked.Frame(7, std::string("q"), kAnn, KelvBattleAttack::RandomTerritories);
    KelvBattleWaitingForStartReturn waiting{.Battle = battle, .ServerTime = Now()};
    waiting.Battle.LevelCompressed = CompressionUtility::CompressString("<Level/>");
    const Bytes document = SerializeBinaryHelper(waiting);
    BattleThumbnailData thumbnail{.Width = 4, .Height = 4};
    thumbnail.TerrPixels[TerritoryIDType(1)] = Bytes{0, 1, 3, 4};
    const Bytes picture = thumbnail.Serialize();

    const auto mutate = [&](Bytes bytes) {
        const int edits = 1 + rng.Next(4);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const auto at = static_cast<std::size_t>(rng.NextBits() % bytes.size());
            switch (rng.NextBits() % 3) {
                case 0: bytes[at] = static_cast<std::uint8_t>(rng.NextBits()); break;
                case 1: bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()); break;
                default:
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                 static_cast<std::uint8_t>(rng.NextBits()));
            }
        }
        return bytes;
    };
    int refused = 0;
    int handled = 0;
    const auto attempt = [&](const std::function<void()>& step) {
        try {
            step();
            ++handled;
        } catch (const std::exception&) {
            ++refused;
        }
    };
    for (int i = 0; i < 1000; ++i) {
        const Bytes push = mutate(i % 2 == 0 ? updated : attacked);
        attempt([&] {
            OpenedFrame opened(push);
            MessageExtrasUp extras;
            opened.Reader.Bare(extras);
            if (opened.Header.Type == MessageTypes::KelvBattleUpdated) {
                auto [id, from, bytes, ranks, disc, end] =
                    Message::HandleKelvBattleUpdated.ReadArguments(opened.Reader);
                exchange->Updated(id, from, bytes, ranks, disc, end);
            } else if (opened.Header.Type == MessageTypes::KelvBattleAttacked) {
                auto [id, attackID, from, kind] = Message::HandleKelvBattleAttacked.ReadArguments(opened.Reader);
                exchange->Attacked(id, attackID, from, kind, Now(), Now());
            }
        });
        attempt([&] { DeserializeBinaryHelper<KelvBattleWaitingForStartReturn>(mutate(document)); });
        attempt([&] {
            const BattleThumbnailData read = BattleThumbnailData::Parse(mutate(picture));
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(read.Width * read.Height * 4));
            for (const auto& [id, pixels] : read.TerrPixels) {
                read.DrawTerritory(rgba, id, 0xffffffff);
            }
        });
        attempt([&] { KelvBattleUpdateContents::Deserialize(mutate(update.Serialize())); });
    }
    EXPECT_EQ(refused + handled, 4000);
    EXPECT_GT(refused, 100);
    EXPECT_GT(handled, 100);
    for (const auto& [id, entry] : battle.Players) {
        EXPECT_TRUE(!entry.FinalRank || *entry.FinalRank >= 1);
    }
}

}  // namespace
}  // namespace quorvel
