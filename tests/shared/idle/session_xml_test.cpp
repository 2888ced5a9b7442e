#include <gmock/gmock.h>

#include "shared/foundation/time/clock.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle/sample_level.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::IdleLevelBuilder;
using test::MapBuilder;
using testing::HasSubstr;
namespace Xml = KelvSessionSerialization;

class IdleSessionXml : public testing::Test {
protected:
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleSessionXml, ASessionIsWrittenAsTheFormatSays) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.ID(4).Revision(19).Start(1).Mortar(1, "o", {5});
    auto session = builder.Build().Start(*player);
    session->ID = KelvSessionIDTypeNew("abc");
    session->Age = 12.5;
    session->ArenasCompleted.insert("a1");
    session->TimesConqueredOpt = Dictionary<TerritoryIDType, int>{{TerritoryIDType(12), 2}, {TerritoryIDType(40), 1}};
    KelvSessionPlayer& sp = session->SP();
    sp.Money = 3;
    sp.PowerStatus = {{"t12", KelvPowerClaimStatus::Earned}, {"b4", KelvPowerClaimStatus::Available}};
    const std::string start = session->StartDate.Serialize();
    EXPECT_EQ(
        Xml::Serialize(*session),
        fmt::format(
            R"(<s PlayerID="1" ID="abc" LevelRevision="19" LevelID="4" StartDate="{0}" Age="12.5" LastTick="{0}")"
            R"( TimesConqueredOpt="12=2 40=1" ArenasCompleted="a1" TotalWarp="0">)"
            "\n  <Players>\n"
            R"(    <di __k="-30" TerritoriesOwned="1" Money="3" Armies="0" AutoSellLastRanAt="0")"
            R"( AutoMercenaryLastRanAt="0" AutoMarketBuy="0" AutoMortarLastRanAt="0" Checkins="" AgeLastDrafted="0")"
            R"( ArmiesSavedFromJointStrike="0" ArmyCampProductionBonuses="0" ArmiesSavedFromHospitals="0")"
            R"( DamageDoneByMortars="0" ProfitEarnedFromMarkets="0">)"
            "\n      <AssetsOwned>\n"
            R"(        <di __k="o" ID="o" UpgradeCosts="" Type="KelvAssetMortar" ShotCosts="5" IsLoaded="0" TicksRemainingToLoad="0" />)"
            "\n      </AssetsOwned>\n      <Resources />\n      <Recipes />\n      <Techs />\n"
            "      <MoneySources />\n      <ArmySources />\n      <PowerStatus>\n"
            R"(        <di __k="12" __v="2" />)"
            "\n"
            R"(        <di __k="b4" __v="1" />)"
            "\n      </PowerStatus>\n    </di>\n  </Players>\n</s>\n",
            start));
}

TEST_F(IdleSessionXml, ReadingChecksTheAccountAndFillsInWhatOlderFilesLack) {
    const std::string old =
        R"(<s PlayerID="5" StartDate="s1600000000000" Age="x" LastTick="c637450560000000000"><Players>)"
        R"(<di __k="-30" TerritoriesOwned="" Money="1" Armies="2" AutoSellLastRanAt="0")"
        R"( AutoMercenaryLastRanAt="0" AutoMarketBuy="0" SupercampLevel="y"><AssetsOwned/><Resources/>)"
        R"(<Recipes/><Techs/><MoneySources/><ArmySources/><PowerStatus><di __k="12" __v="4"/></PowerStatus>)"
        R"(</di></Players></s>)";
    try {
        Xml::Deserialize(old, PlayerIDType(7), false);
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Player mismatch. PlayerID=7 KelvPlayerID=5");
    }
    const auto session = Xml::Deserialize(old, std::nullopt, false);
    EXPECT_GE(session->ID.GetValue().size(), 14);
    EXPECT_EQ(session->Age, 0);
    EXPECT_TRUE(session->StartDate.IsServerTime());
    EXPECT_EQ(session->StartDate.Date(), DateTime::UnixEpoch + TimeSpan::FromMilliseconds(1600000000000));
    EXPECT_FALSE(session->LastTick.IsServerTime());
    EXPECT_EQ(session->LastTick.Date().Year(), 2021) << "ticks since year 1";
    const KelvSessionPlayer& sp = *session->Players.at(KelvSession::LocalPlayerID);
    EXPECT_TRUE(sp.TerritoriesOwned().empty());
    EXPECT_EQ(sp.SupercampLevel, 0);
    EXPECT_EQ(sp.PowerStatus.at("t12"), KelvPowerClaimStatus::NeedsToBeClaimed);
    EXPECT_TRUE(Xml::Deserialize(old, std::nullopt, true)->ID.GetValue().empty());
    EXPECT_EQ(Xml::TryDeserialize("<s", std::nullopt, false), nullptr);
    EXPECT_THROW(Xml::TryDeserialize("<s/>", std::nullopt, false), std::exception) << "no StartDate";
}

TEST_F(IdleSessionXml, ASavedSessionGoesOnAsTheOneThatWasSaved) {
    const auto level = test::SampleLevel(120);
    auto session = level.Start(*player, 3);
    KelvSessionPlayer& sp = session->SP();
    sp.SupercampLevel = 1;
    const ScopedRandomSeed seed(11);
    for (int i = 0; i < 30; ++i) {
        session->Tick(60);
        KelvAutoPlay::AutoPlay(sp);
    }
    // As another process would: the session and the lasting player each from its own document.
    const std::string saved = Xml::Serialize(*session);
    const auto restoredPlayer =
        KelvPlayerSerialization::Deserialize(KelvPlayerSerialization::Serialize(*player), PlayerIDType(1));
    auto restored = Xml::Deserialize(saved, PlayerIDType(1), false);
    restored->PostDeserialize(level.Level, level.Map, *restoredPlayer);
    EXPECT_EQ(Xml::Serialize(*restored), saved);

    const auto goOn = [&](KelvSession& s) {
        const ScopedRandomSeed again(21);
        s.SetRandom(Rng(5));
        s.LastOwnedBy.clear();
        for (int i = 0; i < 60; ++i) {
            s.Tick(60);
            KelvAutoPlay::AutoPlay(s.SP());
        }
    };
    goOn(*session);
    goOn(*restored);
    const KelvSessionPlayer& a = session->SP();
    const KelvSessionPlayer& b = restored->SP();
    EXPECT_EQ(a.TerritoriesOwned(), b.TerritoriesOwned());
    EXPECT_NEAR(a.Money, b.Money, 1e-6 * std::max(1.0, a.Money));
    EXPECT_NEAR(a.Armies, b.Armies, 1e-6 * std::max(1.0, a.Armies));
    EXPECT_EQ(a.AssetsOwned.size(), b.AssetsOwned.size());
    for (const auto& [id, asset] : a.AssetsOwned) {
        EXPECT_EQ(asset->Level(), b.AssetsOwned.at(id)->Level()) << id;
    }
    EXPECT_EQ(restored->HealthCheck(2), std::nullopt);
    EXPECT_EQ(KelvPlayerSerialization::Serialize(*restoredPlayer), KelvPlayerSerialization::Serialize(*player));
}

}  // namespace
}  // namespace quorvel
