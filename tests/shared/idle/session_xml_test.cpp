/*
 * Checks the XML form of a saved session from both sides: the exact text written, and what reading
 * accepts, fills in or refuses. Restoring takes two steps. Deserialize builds the session from the
 * text and can compare the account, and PostDeserialize then attaches the level, the map and the
 * lasting player and can still refuse. Many tests therefore write a session, alter the session or
 * its text, and run it through one or both steps. The longest one plays on with a session and its
 * restored twin and expects the same results.
 */
#include <functional>
#include <limits>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"
#include "shared/idle/autoplay/kelv_auto_play.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/resources/kelv_recipe.hpp"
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
    // No test here moves the clock, so a session's start and last tick are the same moment and the
    // expected texts can hold fixed times.
    ManualClock clock;
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
};

TEST_F(IdleSessionXml, ASessionIsWrittenAsTheFormatSays) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    // The mortar stands on the starting territory, so the player owns it as soon as the session
    // starts and it appears under AssetsOwned.
    builder.ID(4).Revision(19).Start(1).Mortar(1, "o", {5});
    auto session = builder.Build().Start(*player);
    session->ID = KelvSessionIDTypeNew("abc");
    session->Age = 12.5;
    session->ArenasCompleted.insert("a1");
    session->TimesConqueredOpt = Dictionary<TerritoryIDType, int>{{TerritoryIDType(12), 2}, {TerritoryIDType(40), 1}};
    KelvSessionPlayer& sp = session->SP();
    sp.Money = 3;
    // The two kinds of key are written differently: territory "t12" loses its letter and becomes
    // 12, while bonus "b4" keeps it. The status is written as its number, here 2 for Earned and 1
    // for Available.
    sp.PowerStatus = {{"t12", KelvPowerClaimStatus::Earned}, {"b4", KelvPowerClaimStatus::Available}};
    const std::string start = session->StartDate.Serialize();
    // The whole text is compared, so the order of attributes and elements, the indentation and the
    // final newline are all part of the format. Empty collections of the player stay as empty
    // elements such as Resources, whereas optional values that were not set, such as
    // FinishedDateOpt, leave no trace.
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

TEST_F(IdleSessionXml, WhatNewerVersionsAddedIsWrittenAsDevicesKeepIt) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.ID(4).Revision(19).Start(1);
    auto session = builder.Build().Start(*player);
    session->ID = KelvSessionIDTypeNew("abc");
    // A time is written as a letter and the milliseconds since 1970, "s" for server time and "c"
    // for the device's own. 20000 days are 20000 * 86400000 = 1728000000000 milliseconds, hence
    // s1728000000000.
    session->FinishedDateOpt = ServerTime(true, DateTime::UnixEpoch + TimeSpan::FromDays(20000));
    session->TotalWarp = 7.5;
    // Here the territory's letter is kept in the text, unlike in the keys of PowerStatus.
    session->DigsStarted = {"t2", "b1"};
    session->TerritoryDiscountOpt = Dictionary<TerritoryIDType, double>{{TerritoryIDType(2), 0.25}};
    KelvSessionPlayer& sp = session->SP();
    // Resources are keyed by the number of their type: Tin is 2, Copper is 1 and CopperBar is 101.
    // Renumbering the enumeration would change the meaning of every stored session.
    sp.Resources[KelvResourceType::Tin] = 2.5;
    sp.Recipes[KelvResourceType::CopperBar] = std::make_shared<const KelvRecipe>(
        KelvRecipe{KelvResourceType::CopperBar, {{KelvResourceType::Copper, 2}}, 10, true});
    sp.MoneySources[KelvMoneySource::Cache] = 4;
    sp.ArmySources[KelvArmySource::SuperCamp] = 5;
    sp.AutoMortarLastRanAt = 1.5;
    // The attribute is called UnfoggedTerritories, without the member's "Opt", and joins the ids
    // with commas.
    sp.UnfoggedTerritoriesOpt = HashSet<TerritoryIDType>{TerritoryIDType(2), TerritoryIDType(3)};
    sp.PowersUsed = std::vector<std::string>{"p1"};
    // The check-in holds 3 twice but its text "s0 s0 3" has it once, so this test does not tell
    // which of the two is written.
    sp.Checkins.push_back({ServerTime(true, DateTime::UnixEpoch), ServerTime(true, DateTime::UnixEpoch), 3, 3});
    sp.AgeLastDrafted = 6.5;
    // The attribute for this member is ArmyCampProduction25PercentUntil. A rename of the member
    // must leave the stored name alone, or existing sessions would lose the value.
    sp.ArmyCampProductionUntil = 100;
    sp.CrafterBonusUntil = 101;
    sp.SmelterBonusUntil = 102;
    sp.OreBonusUntil = 103;
    // Also stored under another name, as ArmyCampProductionBonuses.
    sp.AdWatchBonuses = 2;
    sp.FieldHospitalOpt = FieldHospital{TerritoryIDType(3), 0.5};
    sp.SupercampLevel = 3;
    sp.DamageDoneByMortars = 8;
    sp.DoubledMineID = "m1";
    sp.ProfitEarnedFromMarkets = 9;
    sp.ArmiesSavedFromJointStrike = 10;
    sp.ArmiesSavedFromHospitals = 11;
    // The attributes follow the writer's own order and not that of the assignments above:
    // ArmiesSavedFromJointStrike, set near the end, comes before the bonuses.
    EXPECT_EQ(Xml::Serialize(*session),
              R"(<s PlayerID="1" ID="abc" LevelRevision="19" LevelID="4" StartDate="c1717243200000" )"
              R"(FinishedDateOpt="s1728000000000" Age="0" LastTick="c1717243200000" ArenasCompleted="" )"
              R"(TotalWarp="7.5">)"
              "\n"
              R"(  <Players>)"
              "\n"
              R"(    <di __k="-30" TerritoriesOwned="1" Money="0" Armies="0" AutoSellLastRanAt="0" )"
              R"(AutoMercenaryLastRanAt="0" AutoMarketBuy="0" AutoMortarLastRanAt="1.5" )"
              R"(UnfoggedTerritories="2,3" Checkins="s0 s0 3" AgeLastDrafted="6.5" )"
              R"(ArmyCampProduction25PercentUntil="100" ArmiesSavedFromJointStrike="10" )"
              R"(ArmyCampProductionBonuses="2" CrafterBonusUntil="101" SmelterBonusUntil="102" )"
              R"(OreBonusUntil="103" ArmiesSavedFromHospitals="11" SupercampLevel="3" DamageDoneByMortars="8" )"
              R"(DoubledMineID="m1" ProfitEarnedFromMarkets="9">)"
              "\n"
              R"(      <AssetsOwned />)"
              "\n"
              R"(      <Resources>)"
              "\n"
              R"(        <di __k="2" __v="2.5" />)"
              "\n"
              R"(      </Resources>)"
              "\n"
              R"(      <Recipes>)"
              "\n"
              R"(        <di __k="101" Produces="101" IsSmelted="True" Ticks="10">)"
              "\n"
              R"(          <Requires>)"
              "\n"
              R"(            <di __k="1" __v="2" />)"
              "\n"
              R"(          </Requires>)"
              "\n"
              R"(        </di>)"
              "\n"
              R"(      </Recipes>)"
              "\n"
              R"(      <Techs />)"
              "\n"
              R"(      <MoneySources>)"
              "\n"
              R"(        <di __k="5" __v="4" />)"
              "\n"
              R"(      </MoneySources>)"
              "\n"
              R"(      <ArmySources>)"
              "\n"
              R"(        <di __k="5" __v="5" />)"
              "\n"
              R"(      </ArmySources>)"
              "\n"
              R"(      <PowersUsed>)"
              "\n"
              R"(        <r>p1</r>)"
              "\n"
              R"(      </PowersUsed>)"
              "\n"
              R"(      <PowerStatus />)"
              "\n"
              R"(      <FieldHospital TerrID="3" PercentageSaved="0.5" />)"
              "\n"
              R"(    </di>)"
              "\n"
              R"(  </Players>)"
              "\n"
              R"(  <DigsStarted>)"
              "\n"
              R"(    <r>t2</r>)"
              "\n"
              R"(    <r>b1</r>)"
              "\n"
              R"(  </DigsStarted>)"
              "\n"
              R"(  <TerritoryDiscountOpt>)"
              "\n"
              R"(    <di __k="2" __v="0.25" />)"
              "\n"
              R"(  </TerritoryDiscountOpt>)"
              "\n"
              R"(</s>)"
              "\n");
}

TEST_F(IdleSessionXml, ReadingChecksTheAccountAndFillsInWhatOlderFilesLack) {
    // An older text, without a session ID, a level, a total warp, check-ins or the later counters.
    // Its two times differ in form: StartDate counts milliseconds since 1970, LastTick counts
    // units of 100 nanoseconds since year 1.
    const std::string old =
        R"(<s PlayerID="5" StartDate="s1600000000000" Age="0" LastTick="c637450560000000000"><Players>)"
        R"(<di __k="-30" TerritoriesOwned="" Money="1" Armies="2" AutoSellLastRanAt="0")"
        R"( AutoMercenaryLastRanAt="0" AutoMarketBuy="0" SupercampLevel="0"><AssetsOwned/><Resources/>)"
        R"(<Recipes/><Techs/><MoneySources/><ArmySources/><PowerStatus><di __k="12" __v="4"/></PowerStatus>)"
        R"(</di></Players></s>)";
    try {
        Xml::Deserialize(old, PlayerIDType(7), false);
        // Without this the test would pass when nothing is thrown, as the expectation stands in
        // the handler.
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Player mismatch. PlayerID=7 KelvPlayerID=5");
    }
    // With no account given there is nothing to compare, so the session of player 5 is read.
    const auto session = Xml::Deserialize(old, std::nullopt, false);
    // The text has no ID, so one is made up while reading. With the last argument true, as further
    // below, it stays empty.
    EXPECT_GE(session->ID.GetValue().size(), 14);
    EXPECT_EQ(session->Age, 0);
    EXPECT_TRUE(session->StartDate.IsServerTime());
    EXPECT_EQ(session->StartDate.Date(), DateTime::UnixEpoch + TimeSpan::FromMilliseconds(1600000000000));
    EXPECT_FALSE(session->LastTick.IsServerTime());
    // 637450560000000000 units are 63745056000 seconds or 737790 days, which leads to 1 January
    // 2021.
    EXPECT_EQ(session->LastTick.Date().Year(), 2021) << "ticks since year 1";
    const KelvSessionPlayer& sp = *session->Players.at(KelvSession::LocalPlayerID);
    EXPECT_TRUE(sp.TerritoriesOwned().empty());
    EXPECT_EQ(sp.SupercampLevel, 0);
    // The key 12 has no letter and gets its "t" back, the reverse of what writing does.
    EXPECT_EQ(sp.PowerStatus.at("t12"), KelvPowerClaimStatus::NeedsToBeClaimed);
    EXPECT_TRUE(Xml::Deserialize(old, std::nullopt, true)->ID.GetValue().empty());
    // Null stands only for text that is not well-formed XML. A well-formed session without its
    // StartDate still throws, so callers of TryDeserialize have to expect both.
    EXPECT_EQ(Xml::TryDeserialize("<s", std::nullopt, false), nullptr);
    EXPECT_THROW(Xml::TryDeserialize("<s/>", std::nullopt, false), std::exception) << "no StartDate";
    // A number that is none is not taken for the field's default.
    std::string damaged = old;
    // The 10 characters replaced are exactly Armies="2", quotes included.
    damaged.replace(damaged.find("Armies=\"2\""), 10, "Armies=\"y\"");
    EXPECT_THAT([&] { Xml::Deserialize(damaged, std::nullopt, false); },
                testing::ThrowsMessage<FormatError>(
                    HasSubstr("The session holds no number in the attribute Armies of <di>: \"y\"")));
}

TEST_F(IdleSessionXml, ASessionThatOwnsWhatItsMapLacksIsRefusedWhenAttached) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.Start(1);
    auto session = builder.Build().Start(*player);
    // Adds the territory without a conquest, which is enough for it to be written among those
    // owned.
    session->SP().AddTerritory(TerritoryIDType(3));
    const std::string saved = Xml::Serialize(*session);

    // The same level on a map of the same id that has lost territory 3.
    const auto smaller = IdleLevelBuilder(MapBuilder::Line(2)).Start(1).Build();
    // Reading succeeds, because the text alone does not tell which territories the map has. The
    // refusal comes when the map is attached.
    const auto restored = Xml::Deserialize(saved, PlayerIDType(1), false);
    try {
        restored->PostDeserialize(smaller.Level, smaller.Map, *player);
        ADD_FAILURE() << "attached";
    } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "The session owns territory 3, which map 1 does not have");
    }
    // The same text attaches to the full map, so the refusal above is due to the smaller map and
    // not to the text.
    EXPECT_NO_THROW(Xml::Deserialize(saved, PlayerIDType(1), false)
                        ->PostDeserialize(builder.Build().Level, builder.Build().Map, *player));
}

TEST_F(IdleSessionXml, ASessionThatPlayCannotStartFromIsRefusedWhenReadOrAttached) {
    const auto level = test::SampleLevel(16);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Puts a copy of one of the level's techs into the session with the given value. The level
    // shares its techs as constants, so the copy is what gets changed.
    const auto aTech = [&](KelvSession& s, double value) {
        const auto& [id, tech] = *s.Level().Techs.begin();
        KelvTech spoilt = *tech;
        spoilt.ID = 999;  // not the level's own, which attaching would put back
        spoilt.Type = KelvTechType::MineUpgradeCost;
        spoilt.Value = value;
        s.SP().Techs[spoilt.Type].List[spoilt.ID] = std::make_shared<const KelvTech>(spoilt);
    };
    // Replaces the session's recipe for copper bars, so a later call overwrites the valid one set
    // before it.
    const auto aRecipe = [](KelvSession& s, Dictionary<KelvResourceType, double> needs, double ticks) {
        s.SP().Recipes[KelvResourceType::CopperBar] =
            std::make_shared<const KelvRecipe>(KelvRecipe{KelvResourceType::CopperBar, std::move(needs), ticks, true});
    };
    // Each entry spoils one value of a session that was valid until then. The values that are not
    // finite have to survive writing as well, since the session goes through its text before it is
    // refused.
    for (const auto& [name, spoil] : std::vector<std::pair<std::string, std::function<void(KelvSession&)>>>{
             {"negative money", [](KelvSession& s) { s.SP().Money = -5; }},
             {"negative armies", [](KelvSession& s) { s.SP().Armies = -0.5; }},
             {"money that is not a number", [&](KelvSession& s) { s.SP().Money = nan; }},
             {"an infinite age", [&](KelvSession& s) { s.Age = infinity; }},
             {"a negative age", [](KelvSession& s) { s.Age = -60; }},
             {"an age of a draft that is not a number", [&](KelvSession& s) { s.SP().AgeLastDrafted = nan; }},
             {"a negative resource", [](KelvSession& s) { s.SP().Resources[KelvResourceType::Tin] = -1; }},
             {"a recipe that takes less than nothing",
              [&](KelvSession& s) {
                  aRecipe(s, {{KelvResourceType::Copper, -3}}, 10);
              }},
             {"a recipe that takes no time",
              [&](KelvSession& s) {
                  aRecipe(s, {{KelvResourceType::Copper, 3}}, 0);
              }},
             {"a smelter that would give back less than nothing",
              [&](KelvSession& s) {
                  // Territory 6 gives a smelter. Adding the territory does not grant its reward,
                  // so that is done by hand before the asset "smelter6" can be looked up and given
                  // a negative amount spent.
                  KelvReward reward = s.Level().TerritoryReward.at(TerritoryIDType(6));
                  s.SP().AddTerritory(TerritoryIDType(6));
                  s.SP().GrantReward(reward, "6", nullptr);
                  static_cast<KelvAssetSmelterOrCrafter&>(*s.SP().AssetsOwned.at("smelter6")).ResourcesSpentToStart =
                      Dictionary<KelvResourceType, double>{{KelvResourceType::Copper, -2}};
              }},
             {"a tech worth 100%", [&](KelvSession& s) { aTech(s, 1); }},
             {"a tech worth less than nothing", [&](KelvSession& s) { aTech(s, -0.25); }},
             {"a territory discounted by 100%",
              [](KelvSession& s) {
                  // A discount of 1 is a full 100% and is refused, which keeps a territory from
                  // costing nothing.
                  s.TerritoryDiscountOpt = Dictionary<TerritoryIDType, double>{{TerritoryIDType(2), 1}};
              }},
         }) {
        auto session = level.Start(*player);
        // The same tech and recipe with valid values. They show that an added tech or recipe is
        // accepted as such, so a later refusal comes from the number alone.
        aTech(*session, 0.25);
        aRecipe(*session, {{KelvResourceType::Copper, 3}}, 10);
        // Reading and attaching are tried together, because a spoilt value may be refused in
        // either step.
        const auto attached = [&] {
            Xml::Deserialize(Xml::Serialize(*session), PlayerIDType(1), false)
                ->PostDeserialize(level.Level, level.Map, *player);
        };
        // Attached once before it is spoilt; otherwise a sample that is refused anyway would make
        // every case pass.
        EXPECT_NO_THROW(attached()) << name;
        spoil(*session);
        EXPECT_THROW(attached(), FormatError) << name;
    }
}

TEST_F(IdleSessionXml, NumbersThatAReaderWouldTakeForNoNumberAreRefused) {
    // Money is read leniently, as 0 where its text is no number: these are numbers that it cannot hold.
    const auto level = test::SampleLevel(16);
    auto session = level.Start(*player);
    session->SP().Money = 7;
    const std::string stored = Xml::Serialize(*session);
    const std::string money = R"(Money="7")";
    // The replacement below relies on this text being there: find would otherwise give npos, and
    // replace would throw out_of_range in every case.
    ASSERT_THAT(stored, HasSubstr(money));
    const auto withMoney = [&](std::string_view text) {
        std::string spoiled = stored;
        // The text goes in without escaping, so "&unknown;" reaches the parser as an entity that
        // is not defined.
        spoiled.replace(spoiled.find(money), money.size(), fmt::format(R"(Money="{}")", text));
        return spoiled;
    };
    // Infinities and NaN in several spellings, powers of ten beyond the range of a double, which
    // ends near 1.8e308, one too small to be told from 0, and hexadecimal forms. The message has
    // to quote the text as it was written.
    for (const char* number : {"inf", "-INF", "infinity", "nan", "1e309", "-1e309", "1e-400", "0x10", "-0X1f"}) {
        try {
            Xml::Deserialize(withMoney(number), PlayerIDType(1), false);
            ADD_FAILURE() << number;
        } catch (const FormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr(number));
        }
    }
    // Large but within range, and a negative zero, which is not less than 0.
    for (const char* text : {"12.5", "1e300", "-0"}) {
        EXPECT_NO_THROW(Xml::Deserialize(withMoney(text), PlayerIDType(1), false)) << text;
    }
    // Texts that are not wholly a number, which the field would read as none, are refused naming where they stand.
    for (const char* text : {"abc", "5442.348abc", "", "1e5x", "Info", "0x", "&unknown;", "7\x01"}) {
        try {
            Xml::Deserialize(withMoney(text), PlayerIDType(1), false);
            ADD_FAILURE() << text;
        } catch (const FormatError& error) {
            EXPECT_THAT(error.what(), HasSubstr("The session holds no number in the attribute Money of <")) << text;
        }
    }
}

TEST_F(IdleSessionXml, ASessionInUtf16IsRefusedAsSuch) {
    const auto level = test::SampleLevel(16);
    const std::string stored = Xml::Serialize(*level.Start(*player));
    // The two bytes are the byte order mark of little-endian UTF-16. The loop then adds a zero
    // byte after each character, which is right for ASCII text.
    std::string wide = "\xFF\xFE";
    for (const char character : stored) {
        wide += character;
        wide += '\0';
    }
    // Once with the mark and once without it, where just the zero bytes give the encoding away.
    for (const std::string& text : {wide, wide.substr(2)}) {
        // TryDeserialize has to throw as well: a null would look the same as malformed XML and
        // hide the reason.
        for (const auto& read :
             std::vector<std::function<void()>>{[&] { Xml::Deserialize(text, PlayerIDType(1), false); },
                                                [&] { Xml::TryDeserialize(text, PlayerIDType(1), false); }}) {
            EXPECT_THAT(read, testing::ThrowsMessage<FormatError>(
                                  HasSubstr("The session is written in UTF-16: it is read only as UTF-8")));
        }
    }
}

TEST_F(IdleSessionXml, EveryNumberReadsBackAsTheOneWritten) {
    const auto level = test::SampleLevel(16);
    auto session = level.Start(*player);
    // Fifteen digits would give back 12345678901234600, and a third of a second less than the age.
    const double money = 12345678901234568;
    session->SP().Money = money;
    // The sum is 0.30000000000000004 as a double. Fifteen digits would write 0.3, which reads back
    // as a different number.
    session->SP().Armies = 0.1 + 0.2;
    session->SP().Resources[KelvResourceType::Tin] = 1.0 / 3;
    session->Age = 86400.0 / 7;
    const auto restored = Xml::Deserialize(Xml::Serialize(*session), PlayerIDType(1), false);
    // Compared exactly and not within a tolerance, since up to 17 digits are enough to restore any
    // double.
    EXPECT_EQ(restored->SP().Money, money);
    EXPECT_EQ(restored->SP().Armies, 0.1 + 0.2);
    EXPECT_EQ(restored->SP().Resources.at(KelvResourceType::Tin), 1.0 / 3);
    EXPECT_EQ(restored->Age, 86400.0 / 7);
}

TEST_F(IdleSessionXml, ASavedSessionGoesOnAsTheOneThatWasSaved) {
    const auto level = test::SampleLevel(120);
    auto session = level.Start(*player, 3);
    KelvSessionPlayer& sp = session->SP();
    sp.SupercampLevel = 1;
    // Fixes the shared random generator, so that the thirty rounds run the same way each time.
    const ScopedRandomSeed seed(11);
    for (int i = 0; i < 30; ++i) {
        session->Tick(60);
        KelvAutoPlay::AutoPlay(sp);
    }
    // As another process would: the session and the lasting player each from its own document.
    const std::string saved = Xml::Serialize(*session);
    // The lasting player is restored from its own text, so the two sessions do not change one
    // player between them.
    const auto restoredPlayer =
        KelvPlayerSerialization::Deserialize(KelvPlayerSerialization::Serialize(*player), PlayerIDType(1));
    auto restored = Xml::Deserialize(saved, PlayerIDType(1), false);
    restored->PostDeserialize(level.Level, level.Map, *restoredPlayer);
    // Written again after attaching and before any further play, the text must be the same to the
    // last character.
    EXPECT_EQ(Xml::Serialize(*restored), saved);

    const auto goOn = [&](KelvSession& s) {
        const ScopedRandomSeed again(21);
        // The sessions differ in what is not saved: the restored one draws from the shared
        // generator and has forgotten the last owners. Both get the same generator and an empty
        // LastOwnedBy, and the same shared seed, so that any difference left comes from the saved
        // state.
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
    // The tolerance is a millionth of the amount, but not below 1e-6, so that an amount near 0
    // need not match exactly. For 5000 it is 0.005.
    EXPECT_NEAR(a.Money, b.Money, 1e-6 * std::max(1.0, a.Money));
    EXPECT_NEAR(a.Armies, b.Armies, 1e-6 * std::max(1.0, a.Armies));
    EXPECT_EQ(a.AssetsOwned.size(), b.AssetsOwned.size());
    for (const auto& [id, asset] : a.AssetsOwned) {
        // With equal counts, at() throwing on an id that b lacks means that both own the same
        // assets.
        EXPECT_EQ(asset->Level(), b.AssetsOwned.at(id)->Level()) << id;
    }
    EXPECT_EQ(restored->HealthCheck(2), std::nullopt);
    // Play also changes the lasting player, so the two copies must have changed alike.
    EXPECT_EQ(KelvPlayerSerialization::Serialize(*restoredPlayer), KelvPlayerSerialization::Serialize(*player));
}

TEST_F(IdleSessionXml, AnArenaWhoseIdHoldsACommaIsNotWritten) {
    IdleLevelBuilder builder(MapBuilder::Line(2));
    builder.Start(1);
    auto session = builder.Build().Start(*player);
    // The finished arenas share one attribute, where a comma within an id could not be told from
    // one between two ids. Writing stops with an assertion instead of storing "a,1" as what looks
    // like two arenas.
    session->ArenasCompleted.insert("a,1");
    EXPECT_THAT([&] { Xml::Serialize(*session); }, testing::ThrowsMessage<AssertFailedException>("Arena has comma"));
}

}  // namespace
}  // namespace quorvel
