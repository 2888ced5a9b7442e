/*
 * Checks that a saved game comes back from its XML text as it was, and that a damaged one is
 * refused with a message. Two hand-written texts, a header and a body of the same game, are the
 * base: a test swaps one fragment in them, loads the result, and looks at the text written back,
 * the game's fields or the exception thrown. Towards the end, simulated games take the place of
 * the written ones, saved part way, loaded, and played on beside the original or with one digit
 * spoiled. Those comparisons use a binary form, so a mistake shared by the XML reader and writer
 * still shows.
 */
#include <gmock/gmock.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/foundation/xml/xml_document.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "shared/singleplayer/saves/sections.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/authority/random_bot.hpp"
#include "tests/support/authority/soak.hpp"
#include "tests/support/locale.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

using namespace SerializeSPEGame;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::ThrowsMessage;

// Agrees with kBody on the game's ID, state, map, name, number of turns and both players. The
// first-format test below relies on that, since it fills the gaps in a body from here, so change
// the two together.
constexpr std::string_view kHeader = R"(
<h DateSaved="1700000000123" AutoDist="1" RecordedWin="0" ID="4711" State="3" Map="1" MapDev="0" Name="Duel 🏰" NumTurns="1" Fog="4">
  <Players>
    <r ID="7" Color="3" State="2" Committed="1" Team="-1" IsAI="0" Name="You"/>
    <r ID="2" Color="409" State="2" Committed="0" Team="-1" IsAI="1" Name="AI 🐉"/>
  </Players>
</h>)";

// Attributes and elements stand in the order in which the writer puts them, because the round trip
// is compared as text. Keys are out of numeric order on purpose, 9 before 1 among the cards and 2
// before 1 among the territories, so a reader that sorted them would fail. The line break is
// written as &#10; because an XML parser turns a bare one inside an attribute into a space.
constexpr std::string_view kBody = R"(
<h Version="2" Started="1000" StartedDist="0" LastTT="2000" PickOrder="" CyclicMoveOrder="2;7" IntroTextOpt="Two&#10;lines"
   SuppressBannerAds="True" RecordedWin="0" IsCustomGame="0" GameToken="tok" AIType="2" ID="4711" State="3" NumberOfTurns="1">
  <ClientPlayers>
    <di __k="7" Email="ada@example.com" Surrendered="0" ScenarioID="0" Slot="0" HighestTurnWatched="1" SeenEndGameWindow="0"
        BegunFirstTurn="1500" IsAI="0" DisplayName="You" State="2" HasCommittedOrders="1" Team="-1" Color="3" ColorLockedIn="1"/>
    <di __k="2" Surrendered="0" ScenarioID="4" HighestTurnWatched="0" SeenEndGameWindow="0" IsAI="1" DisplayName="AI 🐉" State="2"
        HasCommittedOrders="0" Team="-1" Color="409" ColorLockedIn="0"/>
  </ClientPlayers>
  <Settings Created="500" AtStartDivideIntoTeamsOf="0" TemplateIDUsed="50" ArmyCap="2.5" AutoTerrDist="1" InitialPlayerArmiesPerTerr="5"
      InitialNonDistributionArmies="2" InitialNeutralsInDistribution="4" MinimumArmyBonus="5" BonusArmyPer="3"
      LimitDistributionTerritories="1" NumberOfWastelands="0" WastelandSize="10" NumberOfCardsToReceiveEachTurn="1" MaxCardsHold="6"
      MultiAttack="0" CardHoldingsAndReceivesFogged="1" CardPlayingsFogged="0" Fog="4" MoveOrder="1" DistributionID="-3"
      LuckModifier="0.16" OffenseKillRate="0.30000000000000004" DefenseKillRate="0.75" RoundingMode="1" AllowTransferOnly="0"
      AllowAttackOnly="1" AllowPercentageAttacks="0" LocalDeployments="0" NoSplit="0" Commanders="1" OneArmyStandsGuard="0" StartedBy="7"
      PersonalMessage="" CommerceArmyMultiplier="4" MapID="1" Name="Duel 🏰">
    <OverriddenBonuses><di __k="1" __v="-2"/></OverriddenBonuses>
    <CustomScenario><Terrs><di __k="2" a="3" s="0"><su><r su="cmdr,,,"/></su></di></Terrs></CustomScenario>
    <Cards>
      <di __k="9" NumPieces="8" MinPiecesPerTurn="1" InitialPieces="0" Weight="1E-05" Duration="2" Percentage="0.5"/>
      <di __k="1" NumPieces="4" MinPiecesPerTurn="1" InitialPieces="2" Weight="1" ReinforcementMode="0" FixedArmies="5" ProgressivePercent="0"/>
      <di __k="2" NumPieces="5" MinPiecesPerTurn="0" InitialPieces="0" Weight="2" CanSpyOnNeutral="1" Duration="3"/>
    </Cards>
    <Mods><di __k="5" ModID="5" SettingsSerialized="s😀"/></Mods>
  </Settings>
  <AllTurns><r TurnTime="2000" TurnNumber="0" MoveOrder="2,7"><Orders/></r></AllTurns>
  <LatestTurnStanding Frozen="0" d_TN="1" d_OA="-2147483648">
    <PlayerState><di __k="7" __v="2"/></PlayerState>
    <Cards>
      <di __k="7">
        <Pieces><di __k="1" __v="3"/></Pieces>
        <Whole><di __k="0f8fad5b-d9cb-469f-a165-70867728950e" ID="0f8fad5b-d9cb-469f-a165-70867728950e" CardID="1" Armies="7"/></Whole>
      </di>
    </Cards>
    <ActiveCards/>
    <terrs><di __k="2" o="7" a="12"><Structures><di __k="1" __v="2"/></Structures></di><di __k="1" o="2" a="6"/></terrs>
    <Resources><di __k="7"><Resources><di __k="1" __v="9"/></Resources></di></Resources>
  </LatestTurnStanding>
  <ActiveTurnOrders><ato pid="7"/></ActiveTurnOrders>
  <PendingStateTransition><r pid="2" new="7" ai="0"/></PendingStateTransition>
  <ActiveTerritoryPicks><ato pid="7" t="2,1"/></ActiveTerritoryPicks>
  <AIDirectives><r>Hold 1</r></AIDirectives>
  <PublicModData><di __k="5" __v="p😀"/></PublicModData>
  <PrivateModData><di __k="5" __v="q😀"/></PrivateModData>
  <PlayerModData><di __k="5"><di __k="7" __v="r😀"/></di></PlayerModData>
</h>)";

// A save names its map only by number, so whoever loads it hands over the details. Two territories
// are enough, as kBody speaks of 1 and 2 alone.
std::shared_ptr<const MapDetails> TwoTerritories() {
    return std::make_shared<MapDetails>(CreateGridMap({.Territories = 2}));
}

// Parsing and writing again drops the indentation and line breaks of the literals, which leaves a
// text that can be compared with the writer's character by character.
std::string Compact(std::string_view xml) {
    return XmlDocument::Parse(xml).ToString();
}

// Every occurrence is replaced, so a fragment meant for one place must be long enough to occur
// once. The check makes a fragment that is no longer in the text fail the test, which would
// otherwise go on with an unchanged save.
std::string Edited(std::string_view text, std::string_view from, std::string_view to) {
    EXPECT_THAT(std::string(text), HasSubstr(from));
    return ReplaceAll(text, from, to);
}

ServerGameSP Load(std::string_view body) {
    return SavedSPEGame::LoadGameFromBody(body, TwoTerritories());
}

// The body is handed over as a function that returns it, and tests concerned with the header alone
// leave it empty. The template number equals TemplateIDUsed in kBody.
SavedSPEGame Listed(std::string_view header, std::string body = "") {
    return SavedSPEGame::CreateFromSerializedStrings(
        header, [body] { return body; }, TemplateIDType(50));
}

// The destructor runs after each test, passed or failed, so EndRun comes between any two of them.
struct SavedGameText : InEveryRegion {
    ~SavedGameText() override { EndRun(); }
};

// Runs the test once for each entry of kRegions. The expected texts hold numbers such as 2.5 and
// 0.16, so a region whose own decimal sign is a comma must not affect reading or writing.
INSTANTIATE_TEST_SUITE_P(, SavedGameText, kRegions, RegionName);

TEST_P(SavedGameText, IsReadAndWrittenAsWorkedOutByHand) {
    // The clock stands at the DateSaved of kHeader, 1700000000123, because the header written
    // below has to equal kHeader to the millisecond.
    const ManualClock clock(SharedUtility::DateFromMillisecondsSinceEpoch(1'700'000'000'123, false));
    const ServerGameSP game = Listed(kHeader, std::string(kBody)).LoadGame(TwoTerritories());

    EXPECT_EQ(SerializeBody(game), Compact(kBody));
    EXPECT_EQ(SerializeHeader(game.CreateGameInfoSPE(), game.RecordedWin), Compact(kHeader));

    // The fields are checked as well as the text, since a value read into the wrong place and
    // written back from there would leave the text unchanged.
    const GameSettings& settings = game.Settings();
    // Exact equality is meant: in doubles 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so a
    // reader or writer that rounds to fewer digits fails here.
    EXPECT_EQ(settings.OffenseKillRate, 0.1 + 0.2);
    EXPECT_EQ(settings.GetCard<CardGameSanctions>().Percentage, 0.5);
    EXPECT_EQ(settings.Mods.at(ModIDType(5)).SettingsSerialized, "s😀");
    EXPECT_EQ(settings.Name, "Duel 🏰");
    EXPECT_EQ(game.Game.Players.at(Pid(2)).DisplayName(), "AI 🐉");
    // kBody has no attribute for either of these two, so they are settled by loading.
    EXPECT_TRUE(settings.SinglePlayer);
    EXPECT_FALSE(settings.AutoBootEnabled());
    // ElementsAre also checks the order, which must be that of the save, 2 before 1.
    EXPECT_THAT(game.LatestTurnStanding->Territories, ElementsAre(testing::Key(Tid(2)), testing::Key(Tid(1))));
    EXPECT_EQ(game.LatestTurnStanding->Territories.at(Tid(2)).NumStructures(StructureType::City), 2);
    EXPECT_EQ(game.Game.Players.at(Pid(2)).AIPlayerID, Pid(2));
    // The pointer must lead to the Game inside this very object, not to one that the value was
    // copied or moved from on its way out of the loader.
    EXPECT_EQ(game.Game.Players.at(Pid(7)).Parent, &game.Game);
    // Needs the body alone, so a caller can learn which map to fetch before it has the details
    // that loading asks for.
    EXPECT_EQ(SavedSPEGame::MapFromBody(kBody), MapIDType(1));
}

struct SavedGame : testing::Test {
    ~SavedGame() override { EndRun(); }
};

// A value that does not read as a number gives way to one that belongs to its attribute: an
// ArmyCap of "lots" is saved again as 20, a Percentage of "half" as 1. The 0 and 1 flags do not
// understand words, so AllowTransferOnly="false" ends as 1 and AutoTerrDist="true" as 0, while
// SuppressBannerAds does take its word in any case and with spaces round it. A decimal comma reads
// as a point, 0,15 as 0.15. Turn orders entered for player 2, the AI, are dropped.
TEST_F(SavedGame, ForgivesWhatOlderSavesHold) {
    // What a save may say, and what is written for it afterwards.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"(LuckModifier="0.16")", R"(LuckModifier="0,15")", R"(LuckModifier="0.15")"},
        {R"(DefenseKillRate="0.75")", R"(DefenseKillRate="")", R"(DefenseKillRate="0.7")"},
        {R"(ArmyCap="2.5")", R"(ArmyCap="lots")", R"(ArmyCap="20")"},
        {R"(Percentage="0.5")", R"(Percentage="half")", R"(Percentage="1")"},
        {R"(AllowTransferOnly="0")", R"(AllowTransferOnly="false")", R"(AllowTransferOnly="1")"},
        {R"(AutoTerrDist="1")", R"(AutoTerrDist="true")", R"(AutoTerrDist="0")"},
        {R"(SuppressBannerAds="True")", R"(SuppressBannerAds=" tRUE ")", R"(SuppressBannerAds="True")"},
        {R"(OneArmyStandsGuard="0")", "", R"(OneArmyStandsGuard="1")"},
        {R"(RoundingMode="1")", "", R"(RoundingMode="0")"},
        {R"(AIType="2")", R"(AIType="clever")", R"(AIType="2")"},
        {R"(__v="9")", R"(__v="nine")", R"(<Resources><di __k="1" __v="0"/>)"},
        {R"(ColorLockedIn="1"/>)", R"(ColorLockedIn="1"><Resources><di __k="1" __v="44"/></Resources></di>)",
         R"(<Resources><di __k="1" __v="44"/>)"},
        {R"(<ato pid="7"/>)", R"(<ato pid="2"/>)", "<ActiveTurnOrders/>"},
        // A seat from before colours were kept is saved again without one.
        {R"(Team="-1" Color="3" ColorLockedIn="1"/>)", R"(Team="-1" ColorLockedIn="1"/>)",
         R"(Team="-1" ColorLockedIn="1"/>)"},
    };
    // Each row changes kBody in one respect, and only the fragment in the third column has to
    // appear in what is written.
    for (const auto& [from, to, written] : cases) {
        EXPECT_THAT(SerializeBody(Load(Edited(kBody, from, to))), HasSubstr(written)) << to;
    }
    // The larger number is the same moment counted in ticks of 100 nanoseconds since the year 1:
    // 621355968000000000 for the start of 1970 plus 1700000000123 times 10000 makes
    // 638355968001230000. Both forms must read as one date.
    EXPECT_EQ(Listed(Edited(kHeader, "1700000000123", "638355968001230000")).DateSaved, Listed(kHeader).DateSaved);
}

TEST_F(SavedGame, LeavesOutANameOrMessageThatIsNoText) {
    // A save keeps a null name as a missing one; a missing message is an empty one, so a null message comes back
    // empty, the one thing that the form cannot tell apart.
    const auto routine = [](SerializeHelper h, GameSettings& settings) { DoSettings(h, settings); };
    // DoSettings serves both directions, and the helper passed to it decides whether the settings
    // are read or written.
    struct Case {
        NullableText Text;
        const char* Written;  // both attributes, or nothing when both are left out
        bool NameReadsNull;
    };
    const Case cases[] = {
        {NullableText::Null(), nullptr, true},
        {NullableText(""), R"(PersonalMessage="" CommerceArmyMultiplier="4" MapID="1" Name="")", false},
        {NullableText("Duel"), R"(PersonalMessage="Duel" CommerceArmyMultiplier="4" MapID="1" Name="Duel")", false},
    };
    for (const auto& [text, written, nameReadsNull] : cases) {
        SCOPED_TRACE(std::string(text));
        // Starting from loaded settings keeps all the other attributes valid, so that just the two
        // texts differ between cases.
        GameSettings settings = Load(kBody).Settings();
        settings.Name = settings.PersonalMessage = text;
        const std::string xml = WriteXml("Settings", settings, routine);
        if (written) {
            EXPECT_THAT(xml, HasSubstr(written));
        } else {
            // The space before Name keeps the search from matching an attribute whose name merely
            // ends in those letters.
            EXPECT_THAT(xml, AllOf(Not(HasSubstr(" Name=")), Not(HasSubstr("PersonalMessage="))));
        }
        const auto read = ReadXml<GameSettings>(xml, routine);
        // IsNull has to be asked separately, because the comparison below holds for a null name
        // and for an empty one alike.
        EXPECT_EQ(read.Name.IsNull(), nameReadsNull);
        EXPECT_EQ(read.Name, std::string(text));
        EXPECT_FALSE(read.PersonalMessage.IsNull());
        EXPECT_EQ(read.PersonalMessage, std::string(text));
    }
}

TEST_F(SavedGame, KeepsTheSettingsOfEveryKindOfCard) {
    // A kind's own settings follow those of every card, each under the name and in the place that saves give it.
    constexpr std::string_view kEveryKind = R"(<Cards>
      <di __k="1" NumPieces="4" MinPiecesPerTurn="1" InitialPieces="2" Weight="1" ReinforcementMode="2" FixedArmies="5" ProgressivePercent="0.1"/>
      <di __k="2" NumPieces="5" MinPiecesPerTurn="0" InitialPieces="0" Weight="2" CanSpyOnNeutral="1" Duration="3"/>
      <di __k="3" NumPieces="6" MinPiecesPerTurn="0" InitialPieces="1" Weight="0.5" MultiplyAmount="0.25"/>
      <di __k="4" NumPieces="7" MinPiecesPerTurn="2" InitialPieces="0" Weight="1"/>
      <di __k="5" NumPieces="7" MinPiecesPerTurn="0" InitialPieces="3" Weight="1"/>
      <di __k="6" NumPieces="8" MinPiecesPerTurn="1" InitialPieces="0" Weight="3"/>
      <di __k="7" NumPieces="9" MinPiecesPerTurn="0" InitialPieces="0" Weight="1"/>
      <di __k="8" NumPieces="10" MinPiecesPerTurn="0" InitialPieces="0" Weight="1" Duration="4"/>
      <di __k="9" NumPieces="8" MinPiecesPerTurn="1" InitialPieces="0" Weight="1E-05" Duration="2" Percentage="0.5"/>
      <di __k="10" NumPieces="11" MinPiecesPerTurn="0" InitialPieces="0" Weight="1" Duration="1"/>
      <di __k="11" NumPieces="12" MinPiecesPerTurn="0" InitialPieces="0" Weight="1" Duration="5"/>
      <di __k="12" NumPieces="13" MinPiecesPerTurn="0" InitialPieces="0" Weight="1" MultiplyAmount="0"/>
      <di __k="13" NumPieces="14" MinPiecesPerTurn="0" InitialPieces="0" Weight="1"/>
    </Cards>)";
    // find stops at the first Cards element, the one in Settings. The standing has a Cards element
    // of its own further on, which stays as it is because the text replaced is the whole first
    // block and not just its tag.
    const auto from = kBody.find("<Cards>");
    const auto to = kBody.find("</Cards>") + std::string_view("</Cards>").size();
    const std::string body = Edited(kBody, kBody.substr(from, to - from), kEveryKind);
    const ServerGameSP game = Load(body);

    EXPECT_EQ(SerializeBody(game), Compact(body));
    // Looks the cards up by type to show that each key became the right kind. The values tell
    // entries apart: 0.25 stands only under key 3, and a Duration of 5 only under key 11.
    EXPECT_EQ(game.Settings().GetCard<CardGameReinforcement>().Mode, ReinforcementCardMode::ProgressiveByTurnNumber);
    EXPECT_EQ(game.Settings().GetCard<CardGameAbandon>().MultiplyAmount, 0.25);
    EXPECT_EQ(game.Settings().GetCard<CardGameSurveillance>().Duration, 5);
}

// The order inside an active card carries its type in __tk, here 6, and loading must build that
// type of order, or the As below would not find a GameOrderPlayCardSpy.
TEST_F(SavedGame, KeepsTheActiveCardsAsTheOrdersThatPlayedThem) {
    const std::string body = Edited(kBody, "<ActiveCards/>",
                                    R"(<ActiveCards><r ExpiresAfterTurn="3"><Card __tk="6" pid="7" )"
                                    R"(CardInstanceID="0f8fad5b-d9cb-469f-a165-70867728950e" TargetPlayer="2"/>)"
                                    R"(</r></ActiveCards>)");
    const ServerGameSP game = Load(body);

    EXPECT_EQ(SerializeBody(game), Compact(body));
    const ActiveCard& active = game.LatestTurnStanding->ActiveCards.at(0);
    EXPECT_EQ(active.ExpiresAfterTurn, 3);
    EXPECT_EQ(active.Card->As<GameOrderPlayCardSpy>().TargetPlayerID, Pid(2));
}

// A body without Version lacks things that only its header holds, so the two must be loaded
// together.
TEST_F(SavedGame, TheFirstFormatIsCompletedFromItsHeader) {
    // SeenEndGameWindow takes Version's place on the root element. Its mere presence counts,
    // although it is empty: the text expected below has it as 1 for both players, while their own
    // entries in the body still say 0.
    std::string body = Edited(kBody, R"(Version="2")", R"(SeenEndGameWindow="")");
    // Takes out what kHeader can supply: the game's ID, state and number of turns, its map and
    // name, and the AI's kind, name, state and colour.
    for (const char* later : {R"(ID="4711" State="3" NumberOfTurns="1")", R"(MapID="1" Name="Duel 🏰")",
                              R"(IsAI="1" DisplayName="AI 🐉" State="2")", R"(Color="409")"}) {
        body = Edited(body, later, "");
    }
    const ServerGameSP game = Listed(kHeader, body).LoadGame(TwoTerritories());

    // No header says that a colour is locked in.
    const std::string unlocked = Edited(kBody, R"(ColorLockedIn="1")", R"(ColorLockedIn="0")");
    // Edited replaces both occurrences of SeenEndGameWindow="0", one for each player.
    EXPECT_EQ(SerializeBody(game), Compact(Edited(unlocked, R"(SeenEndGameWindow="0")", R"(SeenEndGameWindow="1")")));
    EXPECT_TRUE(game.Game.Players.at(Pid(2)).IsAI());
    // The same body by itself is refused, not loaded with gaps.
    EXPECT_THAT([&] { Load(body); }, ThrowsMessage<std::exception>(HasSubstr("whose body needs its header")));
}

TEST_F(SavedGame, DamageIsAnErrorThatSaysWhatIsWrong) {
    // The third column is part of the message expected. AllTurns is replaced in its opening and
    // closing tags alike, so that the XML stays well formed and the reader, not the parser, is
    // what objects. Fog shows two stages: 300 does not fit the number's range, whereas 9 fits and
    // is turned down only when the loaded game is examined as a whole.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"(Started="1000")", "", "No attribute Started"},
        {"AllTurns", "Turns", "No element AllTurns"},
        {R"(Fog="4")", R"(Fog="300")", "from 0 to 255"},
        // A value that reads, but that play cannot use.
        {R"(Fog="4")", R"(Fog="9")", "This saved game is damaged: it cannot be played on from where it was saved"},
        {R"(Color="409")", R"(Color="410")", "There is no colour 410"},
        {R"(<di __k="9")", R"(<di __k="14")", "CardID 14 invalid"},
        {R"(<di __k="1" o="2")", R"(<di __k="2" o="2")", "Duplicate key"},
        {R"(<ato pid="7"/>)", R"(<ato pid="7"/><ato pid="7"/>)", "same key"},
        {"<Orders/>", R"(<Orders><r __tk="200" pid="7"/></Orders>)", "Invalid token: 200"},
        // An active card is a card play, and nothing else is read in its place.
        {"<ActiveCards/>",
         R"(<ActiveCards><r ExpiresAfterTurn="3"><Card __tk="2" pid="7" do="1" a="1"/></r></ActiveCards>)",
         "Invalid token: 2"},
        {"cmdr", "wizard", "No handler for: wizard"},
        {R"(MapID="1")", R"(MapID="2")", "This saved game is damaged: it was played on map 1, and names map 2"},
        {R"(<ActiveTurnOrders><ato pid="7"/></ActiveTurnOrders>)", "",
         "This saved game is damaged: it holds no orders for the coming turn"},
        {R"(CyclicMoveOrder="2;7")", R"(CyclicMoveOrder="2;2")",
         "This saved game is damaged: its move order names player"},
        // Rates that no game is made with, which the first battle of many armies cannot count.
        {R"(DefenseKillRate="0.75")", R"(DefenseKillRate="5.7")",
         "This saved game is damaged: its armies kill 0.30000000000000004 and 5.7 of their opponents"},
        {R"(OffenseKillRate="0.30000000000000004")", R"(OffenseKillRate="-1")", "its armies kill -1 and 0.75"},
        {R"(LuckModifier="0.16")", R"(LuckModifier="5")", "This saved game is damaged: its luck counts 5 times"},
    };
    for (const auto& [from, to, message] : cases) {
        // Edited outside the lambda, so that the exception expected can come only from loading.
        const std::string body = Edited(kBody, from, to);
        EXPECT_THAT([&] { Load(body); }, ThrowsMessage<std::exception>(HasSubstr(message))) << to;
    }
    // Text that is not XML at all, cut in the middle or empty, gives XmlParseError. Well-formed
    // XML without the Players element gives FormatError, a different type.
    EXPECT_THROW(Load(kBody.substr(0, kBody.size() / 2)), XmlParseError);
    EXPECT_THROW(Listed(""), XmlParseError);
    EXPECT_THROW(Listed(Edited(kHeader, "Players", "Others")), FormatError);
}

TEST_F(SavedGame, BelongsToWhoeverOpensItButUploadsNobodysAddress) {
    // Has the ID of the human in kBody, 7, which is also the StartedBy of the settings, so both
    // places take the name of the signed-in player.
    const Player bea = Player::Create(Pid(7), std::nullopt, "Bea");
    // Both hooks must be in place before Load, which asks them for the name and the address. The
    // first refers to a local variable and is good only as long as this test runs.
    LocalHost::Current().SignedInPlayer = [&] { return &bea; };
    LocalHost::Current().SignedInEmail = [] { return "bea@example.com"; };
    const ServerGameSP game = Load(kBody);

    EXPECT_EQ(game.Game.Players.at(Pid(7)).DisplayName(), "Bea");
    EXPECT_EQ(game.Settings().StartedByInfo->Name, "Bea");
    EXPECT_THAT(SerializeBody(game), HasSubstr("bea@example.com"));
    // The search is for the domain that the address in kBody and the signed-in one share, so
    // neither may remain.
    EXPECT_THAT(SerializeBodyForUpload(game), Not(HasSubstr("example.com")));
}

TEST_F(SavedGame, AnAttemptToPublishItsLevelStaysOneInTheDevicesSaveAlone) {
    ServerGameSP game = Load(kBody);
    EXPECT_FALSE(game.IsPublishing) << "saves from before attempts were kept";
    // A header that says nothing about publishing gives no value, which is kept apart from a plain
    // no.
    EXPECT_EQ(Listed(kHeader).Publishing, std::nullopt);
    game.IsPublishing = true;

    EXPECT_TRUE(Load(SerializeBody(game)).IsPublishing);
    EXPECT_THAT(SerializeBodyForUpload(game), Not(HasSubstr("Publishing")));
    // The header takes the attempt from the last argument and not from the game: without that
    // argument, in the next line, nothing is recorded although IsPublishing is still true.
    EXPECT_EQ(Listed(SerializeHeader(game.CreateGameInfoSPE(), game.RecordedWin, true)).Publishing, true);
    EXPECT_EQ(Listed(SerializeHeader(game.CreateGameInfoSPE(), game.RecordedWin)).Publishing, std::nullopt);
}

TEST_F(SavedGame, AWinIsPendingOnlyForItsWinnerAndUntilItIsRecorded) {
    // Two changes make a win: the game's state goes from 3 to 4, and so does the state of player 7
    // from 2. The second fragment begins with the end of Color="3", which keeps player 2, with
    // colour 409, out of the replacement.
    const std::string won =
        Edited(Edited(kHeader, R"(State="3")", R"(State="4")"), R"("3" State="2")", R"("3" State="4")");
    EXPECT_TRUE(Listed(won).PendingRecord(Pid(7)));
    // The refusals in turn: a player who did not win, a game that is not over, a win already
    // recorded, and a header that does not say whether it was.
    EXPECT_FALSE(Listed(won).PendingRecord(Pid(2)));
    EXPECT_FALSE(Listed(kHeader).PendingRecord(Pid(7)));
    EXPECT_FALSE(Listed(Edited(won, R"(RecordedWin="0")", R"(RecordedWin="1")")).PendingRecord(Pid(7)));
    EXPECT_FALSE(Listed(Edited(won, R"(RecordedWin="0")", "")).PendingRecord(Pid(7)));
}

const sim::Contestants kRandomBots{MakeRandomBot, MakeRandomBot};

// Goes through the body alone and hands the loaded game the same map that the original uses.
ServerGameSP Reloaded(const ServerGameSP& game) {
    return SavedSPEGame::LoadGameFromBody(SerializeBody(game), game.Game.SharedMap());
}

/// All that a game's standings and turns hold, by a form that owes nothing to the saved one.
std::vector<Bytes> Contents(const ServerGameSP& game) {
    std::vector<Bytes> contents;
    for (const GameStanding* standing : {game.DistributionStanding.get(), game.TurnZeroStanding.get(),
                                         game.PreviousTurnStanding.get(), game.LatestTurnStanding.get()}) {
        // A missing standing adds an empty entry, so the first four places keep their meaning, and
        // a standing present in one game but absent in the other counts as a difference.
        contents.push_back(standing ? SerializeBinaryHelper(*standing) : Bytes());
    }
    for (const GameTurnPtr& turn : game.Turns) {
        contents.push_back(SerializeBinaryHelper(*turn));
    }
    return contents;
}

TEST_F(SavedGame, UnderAnyRulesALoadedGameIsTheSameAndPlaysOnTheSame) {
    const ManualClock clock;
    for (int seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        // The seed fixes the rules, the map and the bots' moves, and the trace above names it, so
        // a failure can be repeated from its number.
        const ScopedRandomSeed seeded(seed);
        ServerGameSP game = StartRandomGame(*MakeRandomBot());
        // The limit runs through eight values as the seed grows: 0 for seed 1, 6 for seed 7, -1
        // for seed 8, and then again from 0. Games are thus saved at different stages.
        sim::PlayGame(game, kRandomBots, seed % 8 - 1);
        ServerGameSP loaded = Reloaded(game);
        // Stops here if loading already changed something, since playing on would only blur where
        // the difference began.
        ASSERT_EQ(Contents(loaded), Contents(game));

        for (ServerGameSP* each : {&game, &loaded}) {
            // Seeded anew for each of the two, because playing the first uses up random numbers,
            // and the second must draw the same ones.
            const ScopedRandomSeed sameLuck(seed);
            sim::PlayGame(*each, kRandomBots, 10);
        }
        ASSERT_EQ(Contents(loaded), Contents(game));
    }
}

TEST_F(SavedGame, KeepsTheOrdersThatTheHumanHasCommitted) {
    const GameZk start = GameBuilder(MapBuilder::Line(3)).Player(1).AI(2);
    ServerGameSP game = HostGame(start, StandingBuilder(start).Own(1, {1}, 1).Own(2, {3}, 1));
    // The turn cannot advance yet, as player 2 has sent nothing, so these orders exist only as
    // committed ones when the game is saved.
    game.SendOrders(Pid(1), 1, {Deploy(1, 5, 1)});

    ServerGameSP loaded = Reloaded(game);
    loaded.SendOrders(Pid(2), 1, {Deploy(2, 5, 3)});
    // One army from the start and the five deployed before saving make six. A load that lost the
    // orders would leave 1.
    EXPECT_EQ(loaded.LatestTurnStanding->Territories.at(Tid(1)).NumArmies, Armies(6));
}

TEST_F(SavedGame, NoWrongNumberCrashesLoadingOrPlayingOn) {
    const ScopedRandomSeed seeded(3);
    ServerGameSP game = StartRandomGame(*MakeRandomBot());
    sim::PlayGame(game, kRandomBots, 2);
    const std::string body = SerializeBody(game);

    int refused = 0;
    for (int trial = 0; trial < 150; ++trial) {
        // The search starts short of the last 200 characters, so there is text left in which to
        // find a digit. Without one, replace would throw outside the try and end the test.
        const std::size_t digit = body.find_first_of("0123456789", RandomUtility::RandomNumber(std::ssize(body) - 200));
        std::string damaged = body;
        // A single digit is exchanged: a 12 hit at its first digit becomes -72, 992, 2 or x2.
        damaged.replace(digit, 1, RandomUtility::Random(std::vector<std::string>{"-7", "99", "", "x"}));
        try {
            ServerGameSP loaded = SavedSPEGame::LoadGameFromBody(damaged, game.Game.SharedMap());
            // One step of play belongs to the trial, because some damage passes loading and comes
            // to light only when the game moves. An exception is a fair answer at either point,
            // and a crash at neither.
            sim::PlayStep(loaded, kRandomBots);
        } catch (const std::exception&) {
            ++refused;
        }
    }
    // Guards against trials that prove nothing: if nearly all 150 damaged saves were accepted, the
    // replacements would hardly be reaching values that matter.
    EXPECT_GT(refused, 30);
}

}  // namespace
}  // namespace quorvel::test
