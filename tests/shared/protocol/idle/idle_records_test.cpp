#include <gmock/gmock.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/protocol/idle/kelv_battle.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"
#include "shared/protocol/idle/kelv_clan_request.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using test::ExpectWire;
using testing::ElementsAre;

const KelvSessionIDTypeNew kSession("s");

DateTime At(int wireMilliseconds) {
    return SharedUtility::BaseDateTime + TimeSpan::FromMilliseconds(wireMilliseconds);
}

KelvBattleUpdateContents UpdateFrom(std::string_view json) {
    return KelvBattleUpdateContents::Deserialize(CompressionUtility::CompressString(json));
}

TEST(IdleRecords, SyncReplies) {
    const KelvGift gift{.AP = 1,
                        .Armies = 2,
                        .ArtifactsOpt = {{{.Rarity = KelvArtifactRarity::Epic}}},
                        .BattlePoints = 3,
                        .Cache = 4,
                        .FreeAPReset = true,
                        .GiftID = 5,
                        .Message = "m",
                        .Money = 6,
                        .PowersOpt = {{KelvPowerType::MultiLevel}},
                        .ResourcesOpt = {{{KelvResourceType(101), 7}}},
                        .SessionID = kSession};
    const KelvGetRevisionsReturn revisions{
        .GiftsOpt = {{gift}}, .PlayerRevision = 8, .ServerTime = At(9), .SessionRevisions = {{kSession, 10}}};
    ExpectWire(revisions,
               "00 01 #1 01 ~1 ~2 01 #1 01 00 01 #4 #3 ~4 01 #5 01 'm' ~6 01 #1 #9 01 #1 #101 ~7 01 's' 00"
               "  #8 00 ~9 01 #1 01 's' #10");
    EXPECT_EQ(revisions.ToString(), "PlayerRevision=8 SessionRevisions=s=10 Gift=1");
    // A gift whose session is null is for any session, as one whose session is empty.
    const auto forAny = DeserializeBinaryHelper<KelvGift>(test::Hex("~0 ~0 00 #0 ~0 00 #5 01 'm' ~0 00 00 00 00"));
    EXPECT_EQ(forAny.GiftID, 5);
    EXPECT_EQ(forAny.SessionID, KelvSessionIDTypeNew(""));

    ExpectWire(KelvRetrieveReturn{"t", At(1), {}, {{kSession, std::nullopt}}, Bytes{0xAA}, 2},
               "01 't' ~1 01 #0 01 #1 01 's' 00 01 #1 AA #2");
    ExpectWire(
        KelvUpdateReturn{.BattleID = 1, .FinishedSessions = {kSession}, .PlayerRevision = 2, .ServerTime = At(3)},
        "01 #1 01 #1 01 's' 00 #2 00 01 #0 ~3 00");
}

TEST(IdleRecords, ClanRequests) {
    const KelvClanRequest request{1, ClanIDType(2), At(3), PlayerIDType(4), std::nullopt,
                                  5, "m",           6,     PlayerIDType(7), kSession};
    ExpectWire(KelvGetClanRequestsReturn{TimeSpan::FromSeconds(1), {}, {request}},
               "01 ~1000 01 #0 01 #1 01 ~1 #2 ~3 01 #4 00 01 '5' 01 'm' ~6 #7 01 's'");
}

TEST(KelvBattle, Wire) {
    const auto reply = DeserializeBinaryHelper<KelvBattleWaitingForStartReturn>(
        test::Hex("01 #1 ~2 ~3 ~4 ~5 01 #6 ~7 ~8 #9 ~10 00 00 #11 01 #1 AA"
                  "  01 #1 #12 01 #11 00 ~0 00 01 #2 00 ~0 00 01 'p' #12 00 ~13  01 ~14 #15  ~16"));
    const KelvBattle& battle = reply.Battle;
    EXPECT_THAT((std::array{battle.AttackIntercept, battle.AttackMaximum, battle.AttackMinimum, battle.AttackSlope,
                            battle.DesiredGameLengthInMinutes, battle.DesiredSimLengthInDays}),
                ElementsAre(2, 3, 4, 5, 8, 10));
    EXPECT_THAT((std::array{battle.ActionFrequencyMS, battle.CheckinFrequencyMS, battle.DesiredPlayers, battle.ID,
                            battle.UpdateFrequencyMS}),
                ElementsAre(1, 6, 9, 11, 15));
    EXPECT_EQ(battle.StartDate.value().ToUniversalTime(), At(14));
    EXPECT_EQ(reply.ServerTime.ToUniversalTime(), At(16));

    const KelvBattlePlayer& player = battle.Players.at(PlayerIDType(12));
    EXPECT_EQ(player.FinalRank, 2);
    EXPECT_EQ(player.TotalAP, 13);
    EXPECT_FALSE(player.Active());
}

TEST(KelvBattle, RunsBetweenItsDatesAtAGrowingPace) {
    KelvBattle battle{
        .DesiredGameLengthInMinutes = 30, .DesiredSimLengthInDays = 1, .EndDate = At(20), .StartDate = At(10)};
    EXPECT_EQ(battle.TickSpeed(0, 0), 60);
    EXPECT_NEAR(battle.TickSpeed(900, 645), 21'000, 1e-6);
    EXPECT_NEAR(battle.TickSpeed(1800, 0), 86'400, 1e-6);

    EXPECT_THAT(
        (std::array{battle.Active(At(10)), battle.Active(At(11)), battle.Active(At(20)), battle.Active(At(21))}),
        ElementsAre(false, true, true, false));
    battle.FinishedOn = At(99);
    EXPECT_TRUE(battle.Finished(At(11)));
}

TEST(KelvBattle, UpdatesTravelAsCompressedJson) {
    KelvBattleUpdateContents update{1.5, {TerritoryIDType(9), TerritoryIDType(4)}, 20, "a1", PlayerIDType(7)};
    EXPECT_EQ(CompressionUtility::DecompressString(update.Serialize()),
              R"({"a":1.5,"t":"9,4","u":20,"atkid":"a1","atkp":7})");
    EXPECT_EQ(KelvBattleUpdateContents::Deserialize(update.Serialize()).Serialize(), update.Serialize());
    update.AttackIDOpt.reset();
    EXPECT_EQ(CompressionUtility::DecompressString(update.Serialize()), R"({"a":1.5,"t":"9,4","u":20})");

    const auto sparse = UpdateFrom(R"({"a": 2, "t": ",3,", "atkid": "x"})");
    EXPECT_THAT(sparse.TerritoriesOwned, ElementsAre(TerritoryIDType(3)));
    EXPECT_EQ(sparse.UnconqueredArmies, 0);
    EXPECT_FALSE(sparse.AttackedBy);
    for (const char* bad : {R"({"t": ""})", R"({"a": 1})", R"({"a": 1, "t": "1,x"})", "[]"}) {
        EXPECT_ANY_THROW(UpdateFrom(bad)) << bad;
    }
}

TEST(KelvBattle, AttacksDescribeThemselves) {
    EXPECT_EQ(KelvBattleAttackData::GetString(KelvBattleAttack::ArmyCamps), "Army Camp");
    EXPECT_EQ(KelvBattleAttackData::Description(KelvBattleAttack::Mines, true), "Attack 2 mines");
    EXPECT_EQ(KelvBattleAttackData::Description(KelvBattleAttack(1), false), "attack 5 random territories");
    EXPECT_ANY_THROW(KelvBattleAttackData::GetString(KelvBattleAttack(0)));
}

}  // namespace
}  // namespace quorvel
