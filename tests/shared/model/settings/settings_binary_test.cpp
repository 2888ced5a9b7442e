/*
 * Fixes the byte layout in which settings and templates are stored, so that records written
 * earlier stay readable. WithTellingRules fills the fields common to the settings types,
 * kTellingRules spells out their bytes, and each test puts the leading token and its own type's
 * fields in front. In the expected text # marks a whole number, ~ a number that may have a
 * fraction, quotes a text, and bare pairs of digits are bytes. Further tests read wrong tokens and
 * damaged bytes.
 */
#include <gmock/gmock.h>

#include "shared/foundation/text/strings.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tests/support/binary.hpp"

namespace quorvel {
namespace {

using Prerequisite = OpenSeatPrerequisite;
using PrerequisiteID = OpenSeatPrerequisiteEnum;
using test::ExpectWire;

// Dates are written as milliseconds since this base, so a count of 5 appears on the wire as ~5.
DateTime MillisecondsInto2000(int count) {
    return SharedUtility::BaseDateTime + TimeSpan::FromMilliseconds(count);
}

/// Every number differs, and neighbouring flags do, so that no two fields can trade places unnoticed.
template <class Settings>
Settings WithTellingRules() {
    Settings s;
    s.AIsSurrenderWhenOneHumanRemains = s.AllowPercentageAttacks = s.AllowVacations = true;
    s.ArmyCap = 1.5;
    // Spans are written in milliseconds too: this longest one becomes ~922337203685477, and the 21
    // seconds below become ~21000.
    s.AutoBootTime = TimeSpan::MaxValue;
    s.BankingBootTimes = 9;
    s.BonusArmyPer = 10;
    s.BootedPlayersTurnIntoAIs = true;
    s.CardHoldingsAndReceivesFogged = false;
    // The four arguments 3, 1, 2, 0 come out on the wire as 0, 1, 3, 2, after the card's id.
    s.SetCard(CardGameGift(3, 1, 2, 0));
    s.CoinEntryFee = 15;
    s.CommerceArmyCostMultiplier = 17;
    s.CustomScenario = CustomScenario();
    // The scenario writes territory 5 as key, then 3 armies, slot 1, an empty list of units, and
    // the id 5 once more.
    s.CustomScenario->Populate(5, 1, 3);
    s.DirectBootTime = TimeSpan::FromSeconds(21);
    // Negative ids must survive, as must the negative bonus below.
    s.DistributionModeID = DistributionIDType(-3);
    s.ExtraCoins = 23;
    s.InitialBank = TimeSpan::FromSeconds(25);
    s.InitialNeutralsInDistribution = 26;
    s.InitialNonDistributionArmies = 27;
    s.InitialPlayerArmiesPerTerritory = 28;
    s.LimitDistributionTerritories = 30;
    s.LuckModifier = 0.32;
    s.MapID = MapIDType(33);
    s.MaxCardsHold = 34;
    s.MinimumArmyBonus = 35;
    // The id 36 is written twice, once as the key and once inside the mod.
    s.Mods.emplace(ModIDType(36), ModGame{ModIDType(36), "x"});
    s.MoveOrder = MoveOrderEnum::NoLuckCycle;
    s.Name = "Duel";
    s.ReservedOpt = 40;
    s.NoSplit = true;
    s.NumberOfCardsToReceiveEachTurn = 42;
    s.NumberOfWastelands = 43;
    s.OpenSeatPrerequisites = {Prerequisite::Max(PrerequisiteID::BootPercentage, 46)};
    s.OverriddenBonuses = {{BonusIDType(47), -1}};
    s.PersonalMessage = "Hi";
    s.RankedGame = false;
    s.RealTimeGame = true;
    s.RoundingMode = RoundingModeEnum::WeightedRandom;
    s.SurrenderedPlayersTurnIntoAIs = true;
    s.TimesCanComeBackFromAI = 54;
    s.WastelandSize = 55;
    return s;
}

// The fields follow the order in which WithTellingRules sets them, and an optional value has 01
// before it or is a lone 00. The rates ~0.7 and ~0.6 are not set there, so they are the type's
// defaults; changing such a default, or moving a field, breaks the tests that use this text.
const std::string kTellingRules =
    " 01 00 01 00 01  01 ~1.5  ~922337203685477  01  01 #9  #10  01 00 01"  // up to CardPlayingsFogged
    " 01 #1 #7 01 07 #7 #0 #1 #3 ~2"                                        // Cards
    " #15  00  01 #17  00"                                                  // up to CommerceCityBaseCost
    " 01 01 #1 #5 01 #3 01 #1 01 #0 #5"                                     // CustomScenario
    " ~0.7 ~21000 #-3 #23 04 ~25000 #26 #27 #28 01 #30 00 ~0.32 #33 #34 #35"
    " 01 #1 #36 01 #36 01 'x'"  // Mods
    " 02 00 01 'Duel' 01 #40 01 #42 #43 ~0.6 00"
    " 01 #1 01 04 #46 #8  01 #1 #47 #-1"  // OpenSeatPrerequisites, OverriddenBonuses
    " 01 'Hi' 01 00 01 00 01 #54 #55";

TEST(SettingsBinary, StartAndTournamentSettings) {
    auto start = WithTellingRules<GameStartSettings>();
    start.GameInviteCode = "code";
    start.TemplateIDUsed = TemplateIDType(11);
    // An empty name is present with length zero, 01 00, which differs from an absent one, 00.
    start.TemplateName = "";
    ExpectWire(start, "02 01 'code' 00 01 #11 01 00" + kTellingRules);

    auto tournament = WithTellingRules<TournamentSettings>();
    tournament.Created = MillisecondsInto2000(5);
    tournament.StartedBy = PlayerIDType(6);
    // The four zero bytes are the start settings' own fields, absent here. A tournament writes
    // them after its own fields and before the common rules.
    ExpectWire(tournament, "04 ~5 #6  00 00 00 00" + kTellingRules);
}

TEST(SettingsBinary, GameSettings) {
    auto game = WithTellingRules<GameSettings>();
    // This flag has no place in the expected bytes. The last check confirms that it is lost on the
    // way and comes back false.
    game.SinglePlayer = true;
    game.AtStartDivideIntoTeamsOf = 2;
    game.AutoGameID = "auto";
    game.ClanWarTimeslotID = 3;
    game.CoinPrize = 4;
    game.Created = MillisecondsInto2000(5);
    game.IsQuickmatchGame = true;
    game.LadderID = LadderIDType(8);
    game.MegaGame = 10;
    // Written in two bytes with the low one first, so 208 appears as d000.
    game.MinimumVersionRequired = 208;
    game.StartedBy = PlayerIDType(12);
    game.TournamentID = 13;
    game.TournamentName = "Cup";
    ExpectWire(game, "01 #2 01 'auto' 01 #3 #4 ~5 00 01 01 #8 00 01 #10 d000 01 #12 01 #13 01 'Cup' 00  00 00 00 00" +
                         kTellingRules);
    EXPECT_FALSE(DeserializeBinaryHelper<GameSettings>(SerializeBinaryHelper(game)).SinglePlayer);
}

TEST(SettingsBinary, Template) {
    auto saved = WithTellingRules<GameTemplate>();
    saved.AllowWithoutPermission = true;
    saved.AtStartDivideIntoTeamsOf = 2;
    saved.Created = MillisecondsInto2000(5);
    saved.ID = TemplateIDType(6);
    // On the wire the slot comes before the team, so the first invite ends in 4 and then 1. The
    // second has neither, which gives a 00 for the slot and -1 for the team.
    saved.InvitedPlayers = {{"77", TeamIDType(1), SlotType(4)}, {"a@b"}};
    saved.LastUsed = MillisecondsInto2000(8);
    saved.MapCreator = PlayerIDType(9);
    saved.MapRevision = 10;
    saved.Modified = MillisecondsInto2000(11);
    saved.NumberOfFixedTeams = 12;
    saved.TemplateDescription = "About";
    saved.TemplateName = "Mine";
    saved.TemplateOwner = PlayerIDType(17);
    ExpectWire(saved,
               "03 01 #2 00 00 ~5 #6  01 #2 01 01 '77' 01 #4 #1 01 01 'a@b' 00 #-1"
               " ~8 #9 #10 ~11 #12 00 03 01 'About' 01 'Mine' 01 #17 00" +
                   kTellingRules);

    // A template's texts may be no text too.
    saved.TemplateDescription = NullableText::Null();
    // Null and empty stand side by side on purpose: the description shrinks to 00 and the name to
    // 01 00.
    saved.TemplateName = "";
    ExpectWire(saved,
               "03 01 #2 00 00 ~5 #6  01 #2 01 01 '77' 01 #4 #1 01 01 'a@b' 00 #-1"
               " ~8 #9 #10 ~11 #12 00 03 00 01 00 01 #17 00" +
                   kTellingRules);
    // Reading must give back null and not an empty text, or the difference would vanish after one
    // save.
    EXPECT_TRUE(DeserializeBinaryHelper<GameTemplate>(SerializeBinaryHelper(saved)).TemplateDescription.IsNull());
}

TEST(SettingsBinary, ANameOrMessageThatIsNoTextTravelsAbsentAndReadsBackSo) {
    const std::pair<NullableText, std::string> cases[] = {
        {NullableText::Null(), "00"}, {NullableText(""), "01 00"}, {NullableText("Duel"), "01 'Duel'"}};
    // Name and message take the same value in each round, so their bytes are swapped in the common
    // rules with two replacements and the rest must stay as it is.
    for (const auto& [text, wire] : cases) {
        SCOPED_TRACE(wire);
        auto start = WithTellingRules<GameStartSettings>();
        start.Name = start.PersonalMessage = text;
        const std::string rules = ReplaceAll(ReplaceAll(kTellingRules, "01 'Duel'", wire), "01 'Hi'", wire);
        ExpectWire(start, "02 00 00 00 00" + rules);

        const auto read = DeserializeBinaryHelper<GameStartSettings>(test::Hex("02 00 00 00 00" + rules));
        // Nullness is checked separately, so that a null read back as an empty text is noticed
        // whatever the comparison of texts makes of the two.
        EXPECT_EQ(read.Name.IsNull(), text.IsNull());
        EXPECT_EQ(read.PersonalMessage.IsNull(), text.IsNull());
        EXPECT_EQ(read.Name, text);
    }
}

TEST(SettingsBinary, TheTokenDecidesTheKindAndMustSuitTheReader) {
    using Start = std::unique_ptr<GameStartSettings>;
    const Bytes tournament = SerializeBinaryHelper(TournamentSettings());
    // Reading through a pointer to the base type creates the type named by the token, here a
    // tournament.
    EXPECT_TRUE(dynamic_cast<TournamentSettings*>(DeserializeBinaryHelper<Start>(tournament).get()));
    // Reading by value cannot change type, so a token for another kind is refused. A template is
    // likewise refused as start settings, as it is not one of them.
    EXPECT_THROW(DeserializeBinaryHelper<GameSettings>(tournament), std::runtime_error);
    EXPECT_THROW(DeserializeBinaryHelper<Start>(SerializeBinaryHelper(GameTemplate())), std::runtime_error);
    // The known tokens run from 1 for a game to 4 for a tournament, so 5 is the first unknown one.
    EXPECT_THAT([] { DeserializeBinaryHelper<std::unique_ptr<GameSettingsBase>>(test::Hex("05")); },
                testing::ThrowsMessage<std::runtime_error>("Unexpected token 5"));
}

TEST(SettingsBinary, DamagedBytesGiveAnErrorOrAUsableRecord) {
    const Bytes whole = SerializeBinaryHelper(WithTellingRules<GameSettings>());
    int refused = 0;
    for (std::size_t at = 0; at < whole.size(); ++at) {
        // Where the chosen value equals the byte already there nothing is damaged, and the record
        // simply reads.
        for (const std::uint8_t damage : {0x00, 0x02, 0xFF}) {
            Bytes bytes = whole;
            bytes[at] = damage;
            try {
                // A record that still reads is put to use: cloned, asked for its prerequisites and
                // written again. An exception from these steps counts as a refusal just like one
                // from reading.
                const GameSettings copy = DeserializeBinaryHelper<GameSettings>(bytes).Clone();
                copy.VisibleOpenSeatPrerequisites();
                SerializeBinaryHelper(copy);
            } catch (const std::exception&) {
                ++refused;
            }
        }
    }
    // Without this the test would also pass if damage went unnoticed everywhere.
    EXPECT_GT(refused, 0);
}

TEST(SettingsBinary, Prerequisites) {
    // The first byte tells the form: 01 has no bounds, 02 has both, 03 a minimum and 04 a maximum.
    // The prerequisite's id comes last.
    ExpectWire(Prerequisite{.PrerequisiteID = PrerequisiteID::VantorOnly}, "01 #26");
    // The maximum is written before the minimum, so 5 to 9 appears as 9 and then 5. In this form
    // each bound has its own flag and may be absent; a lone minimum has no flag.
    ExpectWire(Prerequisite::MinMax(PrerequisiteID::Level, 5, 9), "02 01 #9 01 #5 #21");
    ExpectWire(Prerequisite::MinMax(PrerequisiteID::Level, {}, {}), "02 00 00 #21");
    ExpectWire(Prerequisite::Min(PrerequisiteID::Ranked1v1WinPercent, 60), "03 #60 #14");
    // These bytes lie just outside the known forms, one on either side.
    for (const char* words : {"00 #26", "05 #26"}) {
        EXPECT_THROW(DeserializeBinaryHelper<Prerequisite>(test::Hex(words)), std::runtime_error);
    }
}

TEST(SettingsBinary, TemplateSummary) {
    GameTemplate level = WithTellingRules<GameTemplate>();
    level.ID = TemplateIDType(6);
    level.TemplateName = "Mine";
    level.MapRevision = 10;
    level.SinglePlayerLevelData = {.State = SinglePlayerLevelState::Retired, .ParentLevelID = TemplateIDType(4)};
    // No map is passed, and the cached string then has p for the map, which reads back as pure
    // skill. The p after it means the opposite, that the overridden bonuses are not pure skill,
    // and m says there are mods.
    const auto info = GameTemplateInfo::CreateFromExisting(level, GameInfoSettings::Create(level, nullptr), true, false,
                                                           true, GameFogLevel::LightFog, true);
    ExpectWire(info,
               "03 01 00 02 01 #6 00 #33 #10 01 'Mine' 00 00 01 #4"
               " 01 01 ~1.5 01 #10 01 '3;f;7;p;p;m' 00 00 01 #17 ~0.7 00 #-3 00 01 ~25000 00 ~0.32 #35 02 00 01 #43 "
               "~0.6 00 00 00"
               " 01 #2");
}

}  // namespace
}  // namespace quorvel
