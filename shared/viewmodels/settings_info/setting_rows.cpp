/*
 * Builds the table of rows that the settings screens show, for games and tournaments alike. A row
 * pairs a test of whether it applies with a function that makes its text, and small helpers build
 * those functions from pointers to settings fields. The screen is expected to run `Include` first,
 * because the value functions stop with a fatal assertion, or read an entry that isn't there, when
 * their part of the data is missing. Section builders list the rows in display order, and one last
 * step joins them, stamps their category and keeps the result for later calls.
 */
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/list_captions.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel {
namespace {

using Data = const SettingsPanelData&;
using Rows = std::vector<GameSettingInfo>;
using Rules = GameSettingsBase;
using Special = GameSettingInfoSpecial;
using ValueText = std::function<std::string(Data)>;

// An empty title for rows without a help page. The title comes before `Include` in a row's
// initializer, so it has to be given even when there is none.
constexpr std::string_view kNoHelp;

const GameSettingHighlightOption* HighlightNamed(std::string_view key) {
    // The address stays good because the index is a static that is not changed after it is built.
    // Rows are built on the first call of `All`, so a mistyped key shows up then, not when a
    // player opens the row.
    return &GameSettingInfo::HighlightIndex().at(key);
}

/// A part of the data that only a row's `Include` makes sure of.
template <class Part>
const Part& Required(const Part* part) {
    // Getting here with null means that a value was asked for without checking `Include`, or that
    // a row's `Include` doesn't test the part its value reads. Keep the two in step when editing a
    // row.
    Assert::Fatal(part, "The row does not apply to these settings");
    return *part;
}

const GameSettings& Game(Data data) {
    return Required(data.GameOpt);
}
const Tournament& TournamentOf(Data data) {
    return Required(data.TournamentOpt);
}

// When a row is shown

bool Always(Data) {
    return true;
}
bool MultiPlayer(Data data) {
    // Tournaments pass this test too, since they have no single-player game behind them. Rows that
    // use it therefore appear on both kinds of screen.
    return !data.SinglePlayer();
}
bool NoScenario(Data data) {
    return !data.Settings.UsesCustomScenario();
}
bool CardsInUse(Data data) {
    return !data.Settings.Cards.empty();
}
bool IsTournament(Data data) {
    return data.TournamentOpt != nullptr;
}
bool IsRoundRobin(Data data) {
    // The type can be read only once the tournament pointer is known to be set, so the order
    // matters.
    return IsTournament(data) && data.TournamentOpt->Type == TournamentType::RoundRobin;
}

// What it says

ValueText Fixed(const char* text) {
    // Captures the pointer, not the characters, so pass string literals or other text that
    // outlives the rows.
    return [=](Data) { return text; };
}

ValueText Number(int Rules::*field) {
    // Captures which field to read, not its value, so one row built at startup of the table serves
    // whatever settings are passed later.
    return [=](Data data) { return fmt::to_string(data.Settings.*field); };
}

ValueText Number(int Tournament::*field) {
    // This overload reads from the tournament itself, not its settings, so a row using it needs an
    // `Include` that requires a tournament.
    return [=](Data data) { return fmt::to_string(TournamentOf(data).*field); };
}

ValueText Either(bool Rules::*field, const char* whenSet, const char* whenClear) {
    // The texts follow the field, not the label. Where a field means the opposite of its label,
    // swap them: `InstantSurrender` gives "No" when set, under the label about surrenders that
    // must be accepted.
    return [=](Data data) { return data.Settings.*field ? whenSet : whenClear; };
}

ValueText YesNo(bool Rules::*field) {
    return Either(field, "Yes", "No");
}
ValueText OnOff(bool Rules::*field) {
    return Either(field, "On", "Off");
}

// Makes a row's text by passing one field through a plain function. `Value` is deduced from both
// arguments, so the function must take exactly the field's type: an optional field needs a
// function that takes the optional and handles its empty state.
template <class Value>
ValueText Caption(Value Rules::*field, std::string (*caption)(Value)) {
    return [=](Data data) { return caption(data.Settings.*field); };
}

ValueText BootTime(TimeSpan Rules::*field) {
    return [=](Data data) { return SharedUtility::BootTimeFriendlyString(data.Settings.*field, /*capitalize=*/true); };
}

ValueText KillRate(double Rules::*field, double standard) {
    return [=](Data data) {
        const double rate = data.Settings.*field;
        // Compares exactly, with no tolerance, so a rate that differs from the default in the
        // slightest reads as overridden. The highlight options for kill rates compare in the same
        // way, which keeps the text and the highlight in agreement.
        return ZkUtility::PercentageToString(rate) + (rate == standard ? " (standard)" : " (overridden)");
    };
}

std::string LadderName(Data data) {
    // The row's `Include` has made sure that the game has a ladder. An ID that matches no known
    // ladder reads as "New ladder" instead of failing.
    const std::optional<Ladder> ladder = Ladder::TryFromID(Game(data).LadderID.value());
    return fmt::format("{} ladder", ladder ? ladder->Name : "New");
}

std::string DateCreated(Data data) {
    // A game's date comes from its own settings and a tournament's from the tournament settings.
    // The factories set one of the two pointers, so the fallback is reached just for tournaments.
    return ToString(data.GameOpt ? data.GameOpt->Created : Required(data.TournamentSettingsOpt).Created);
}

std::string Teams(Data data) {
    // Needs the game's details as well as its settings, because the teams are collected from its
    // players.
    const auto teams = SharedUtility::Select(Values(Required(data.GameDetailsOpt).Players), &GamePlayer::Team);
    return GameZk::TeamString(Game(data).AtStartDivideIntoTeamsOf, teams, /*shortString=*/false);
}

std::string PrerequisiteCount(Data data) {
    const int count = SharedUtility::Count(data.Settings.VisibleOpenSeatPrerequisites());
    // Counts the same visible prerequisites that `OpenSeatPrerequisiteText` lists, so the number
    // in the row agrees with the text behind it.
    return count == 0 ? "None" : SharedUtility::FormatWithNoun(count, "prerequisite");
}

std::string TournamentTerms(Data data) {
    const Tournament& tournament = TournamentOf(data);
    // The entry fee comes from the shared settings while the other amounts come from the
    // tournament, so both objects are needed here.
    return TournamentCoinStructure::ToText(
        tournament.State, tournament.CreationCost, data.Settings.CoinEntryFee, tournament.PrizesDict(),
        /*prizesOnly=*/false, /*includeCreationCost=*/false, /*includeLineBreaks=*/false);
}

std::string TeamSize(Data data) {
    const int size = TournamentOf(data).TeamSize;
    // Teams of one are spelled out as an individual tournament; a size of 2 reads simply as "2".
    return size == 1 ? "1 (individual tournament)" : fmt::to_string(size);
}

std::string Banking(Data data) {
    const std::optional<int> banked = data.Settings.BankingBootTimes;
    // The description depends on the game's pace as well as the banked amount, so both are passed
    // on.
    return banked ? "On: " + GameSettings::ReceivesBankDescription(*banked, data.Settings.RealTimeGame) : "Off";
}

std::string DistributionName(Data data) {
    // The mode's name may depend on the map, so a lookup into the map's own modes is handed over.
    // The lambda spells out its reference return type; left to deduction, it would return a copy
    // instead of the map's object.
    return DistributionMode::GetName(
        data.Settings.DistributionModeID,
        [&](DistributionIDType id) -> const DistributionMode& { return data.Map.DistributionModes.at(id); });
}

std::string TerritoryLimit(int limit) {
    // Zero and negative limits both mean that there is no limit.
    return limit <= 0 ? "No Limit" : fmt::to_string(limit);
}

std::string ExtraArmies(int territories) {
    // Zero or less turns the bonus off. Otherwise 1 gives "Extra army for every 1 territory" and 3
    // gives "Extra army for every 3 territories".
    if (territories <= 0) {
        return "None";
    }
    return fmt::format("Extra army for every {} {}", territories, territories == 1 ? "territory" : "territories");
}

std::string ArmyCap(std::optional<double> cap) {
    // An empty cap means off. The test is for presence, the same one that the "armycap" highlight
    // makes, so row and highlight agree on when a cap is on.
    return cap ? fmt::format("On. Armies are capped at {} times your income", SharedUtility::DoubleToString(*cap))
               : "Off";
}

std::string Commerce(std::optional<int> multiplier) {
    // Presence of the multiplier decides between yes and no, so a multiplier of 0 would still read
    // as "Yes".
    return multiplier ? fmt::format("Yes, {} army cost multiplier", *multiplier) : "No";
}

std::string CityCost(std::optional<int> gold) {
    // No price means that cities can't be built, which is different from a price of 0 gold.
    return gold ? fmt::format("{} gold", *gold) : "Cannot build cities";
}

// The rows: label, help page, when shown, value, highlight options, special kind

Rows HeaderRows() {
    // Members left off the end of a row keep their defaults: no highlight options and no special
    // kind. The category also stays at its default here, since `AllRows` sets it. Values that call
    // `Game` are paired with an `Include` that tests `GameOpt`, as in the fee, ladder and
    // tournament rows.
    return {
        {"",
         "Testing maps",
         [](Data d) { return d.GameOpt && d.GameOpt->MapTestingGame; },
         Fixed("Notice: This game is for map testing only. It can be deleted at any time."),
         {},
         Special::ValueOnly},
        {"Name", "Game Name", MultiPlayer, [](Data d) { return d.Settings.Name; }},
        {"Entry Fee / Prize", "Coins", [](Data d) { return d.GameOpt && d.Settings.CoinEntryFee > 0; },
         [](Data d) { return fmt::format("{} / {}", d.Settings.CoinEntryFee, Game(d).CoinPrize); }},
        {"Template Used",
         "Templates",
         Always,
         [](Data d) { return d.Settings.TemplateNameForDisplay(); },
         {},
         Special::Template},
        {"Part of Ladder", "Ladders", [](Data d) { return d.GameOpt && d.GameOpt->LadderID; }, LadderName},
        {"Part of Tournament",
         "Tournaments",
         [](Data d) { return d.GameOpt && d.GameOpt->TournamentID; },
         [](Data d) { return Game(d).TournamentName.value_or(""); },
         {},
         Special::Tournament},
        {"Date Created", kNoHelp, Always, DateCreated},
        {"Created By (host)",
         kNoHelp,
         [](Data d) { return d.Settings.StartedByInfo != nullptr; },
         [](Data d) { return Required(d.Settings.StartedByInfo.get()).Name; },
         {},
         Special::Host},
        {"Message from host",
         "Personal message",
         [](Data d) { return MultiPlayer(d) && !d.Settings.PersonalMessage.empty(); },
         [](Data d) { return d.Settings.PersonalMessage; },
         {},
         Special::BigText},
    };
}

Rows BasicRows() {
    // The teams row disappears when the caller passed no game details, which `CreateGame` allows.
    // The map row gives empty text for a map without a family and leaves the rest to its special
    // kind.
    return {
        {"Map",
         "Map",
         Always,
         [](Data d) { return d.Map.FamilyForClient ? d.Map.FamilyForClient->Name : ""; },
         {},
         Special::Map},
        {"Ranked or Practice", "Ranked versus Practice", MultiPlayer, Either(&Rules::RankedGame, "Ranked", "Practice")},
        {"Private messaging", "Private Messaging", MultiPlayer,
         Either(&Rules::PrivateMessaging, "Allowed", "Not allowed")},
        {"Teams", "Team Games", [](Data d) { return d.GameOpt && d.GameDetailsOpt; }, Teams},
        {"Open seat prerequisites",
         "Open Seat Prerequisites",
         MultiPlayer,
         PrerequisiteCount,
         {},
         Special::OpenSeatPrerequisites},
    };
}

Rows TournamentRows() {
    // `NumberOfRoundsOrNumberOfTeams` holds one number with two meanings: the count of teams in a
    // round-robin tournament and the count of rounds in others. Two rows read it under different
    // labels, and their tests exclude each other, so a tournament shows one of them.
    return {
        {"Entry Fee / Prize", "Coins", [](Data d) { return IsTournament(d) && TournamentOf(d).IsCoin(); },
         TournamentTerms},
        {"Extra coins provided by creator", kNoHelp,
         [](Data d) { return IsTournament(d) && d.Settings.ExtraCoins > 0; },
         [](Data d) { return SharedUtility::ToCommaString(d.Settings.ExtraCoins); }},
        {"Tournament type", "Tournaments", IsTournament,
         [](Data d) { return ZkUtility::ToFriendlyStringTournamentType(TournamentOf(d).Type); }},
        {"Team size", kNoHelp, IsTournament, TeamSize},
        {"Invite forwarding", "Tournaments", IsTournament,
         [](Data d) { return TournamentOf(d).CanForwardInvites ? "Allowed" : "Not allowed"; }},
        {"Open tournament", "Open Tournament", IsTournament,
         [](Data d) { return TournamentOf(d).IsOpenTournament == OpenTournamentEnum::Closed ? "No" : "Yes"; }},
        {"Number of teams/players", "Round-robin tournaments", IsRoundRobin,
         Number(&Tournament::NumberOfRoundsOrNumberOfTeams)},
        {"Number of rounds", kNoHelp, [](Data d) { return IsTournament(d) && !IsRoundRobin(d); },
         Number(&Tournament::NumberOfRoundsOrNumberOfTeams)},
        {"Teams per game", kNoHelp, [](Data d) { return IsTournament(d) && TournamentOf(d).TeamsPerGame; },
         [](Data d) { return fmt::to_string(TournamentOf(d).TeamsPerGame.value()); }},
        {"Games at once", kNoHelp, IsRoundRobin, Number(&Tournament::RoundRobinGamesAtOnce)},
    };
}

Rows BootSurrenderRows() {
    // The boot time row lists the highlight options for both paces. Each option checks the pace
    // itself, so at most one of them can fire for a given game. The two banking rows differ on
    // zero: the initial bank shows whenever a banking value is set, the banking amount only when
    // that value is above 0. An empty optional compares as less than 0, so it fails that test too.
    return {
        {"Game Pace", "Real-Time versus Multi-Day", MultiPlayer,
         Either(&Rules::RealTimeGame, "Real-Time Game", "Multi-Day Game")},
        {"Players can be directly booted if they don't take their turn after",
         "Direct boot time",
         MultiPlayer,
         BootTime(&Rules::DirectBootTime),
         {HighlightNamed("lowdbootmd"), HighlightNamed("lowbootrt")}},
        {"Players are automatically booted after", "Automatic boot time", MultiPlayer, BootTime(&Rules::AutoBootTime)},
        {"Initial Banked Time", "Banking boot times",
         [](Data d) { return MultiPlayer(d) && d.Settings.BankingBootTimes; },
         [](Data d) {
             return SharedUtility::TurnForFriendlyStringWithSeconds(d.Settings.InitialBank, /*capitalize=*/true);
         }},
        {"Banking boot times", "Banking boot amount",
         [](Data d) { return MultiPlayer(d) && d.Settings.BankingBootTimes > 0; }, Banking},
        {"Players on vacation",
         "Vacations honored",
         MultiPlayer,
         Either(&Rules::AllowVacations, "Cannot be booted", "Can be booted (vacations are not honored)"),
         {HighlightNamed("vac")}},
        {"Booted players turn into AIs", "Players turning into AIs", MultiPlayer,
         YesNo(&Rules::BootedPlayersTurnIntoAIs)},
        {"Surrendered players turn into AIs", "Players turning into AIs", MultiPlayer,
         YesNo(&Rules::SurrenderedPlayersTurnIntoAIs)},
        {"Number of times players can come back after turning into an AI", "Players turning into AIs",
         [](Data d) {
             // Coming back matters only if a player can turn into an AI at all, so either of the
             // two ways is enough to show the count.
             return MultiPlayer(d) && (d.Settings.BootedPlayersTurnIntoAIs || d.Settings.SurrenderedPlayersTurnIntoAIs);
         },
         Number(&Rules::TimesCanComeBackFromAI)},
        {"Surrenders must be accepted", "Surrendering", MultiPlayer, Either(&Rules::InstantSurrender, "No", "Yes")},
        {"AIs surrender when one human remains", "AI surrenders when one human remains", MultiPlayer,
         YesNo(&Rules::AIsSurrenderWhenOneHumanRemains)},
    };
}

Rows DistributionRows() {
    // A custom scenario replaces the usual starting position, so rows about armies, neutrals and
    // wastelands are hidden under one. Two rows share the label "Distribution mode", but their
    // tests are exact opposites, so one of them shows. Wasteland size needs at least one wasteland
    // as well.
    return {
        {"Automatic or Manual distribution", "Manual Distribution", Always,
         Either(&Rules::AutomaticTerritoryDistribution, "Automatic", "Manual")},
        {"Distribution mode", "Initial Territory Distribution", NoScenario, DistributionName},
        {"Territory limit per player", "Territory Limit", Always,
         Caption(&Rules::LimitDistributionTerritories, TerritoryLimit)},
        {"Initial armies per player territory", "Initial Armies per Territory", NoScenario,
         Number(&Rules::InitialPlayerArmiesPerTerritory)},
        {"Armies per neutral territory (non-distribution)", "Non-distribution neutrals", NoScenario,
         Number(&Rules::InitialNonDistributionArmies)},
        {"Armies per neutral territory (in-distribution)", "In-distribution neutrals", NoScenario,
         Number(&Rules::InitialNeutralsInDistribution)},
        {"Wastelands", "Wastelands", NoScenario, Number(&Rules::NumberOfWastelands)},
        {"Wasteland size", "Wastelands", [](Data d) { return NoScenario(d) && d.Settings.NumberOfWastelands > 0; },
         Number(&Rules::WastelandSize)},
        {"Distribution mode",
         "Custom Scenario",
         std::not_fn(NoScenario),
         Fixed("Custom Scenario"),
         {HighlightNamed("cs")},
         Special::CustomScenario},
    };
}

GameSettingInfo CardRow(const CardType& type) {
    // The lambdas copy the card's ID, so they don't depend on the reference `type` after this
    // function returns. The label and help page are views of the name, however, whose text must
    // live as long as the row. `Include` checks that the card is in the settings, which is what
    // lets the value use `at`.
    GameSettingInfo row{type.Name, type.Name, [id = type.CardID](Data d) { return d.Settings.Cards.contains(id); },
                        [id = type.CardID](Data d) { return d.Settings.Cards.at(id)->Description(); }};
    // Of the card kinds, sanctions alone has a highlight option, because a negative percentage
    // there is something a player can ask to be warned of.
    if (type.CardID == CardType::Sanctions.CardID) {
        row.WaysToHighlight = {HighlightNamed("negsanctions")};
    }
    return row;
}

Rows CardRows() {
    // The first row says "No Cards" and shows only when no cards are in use; the four after it
    // need the opposite. Keep it first, because the insertion below counts on its position.
    Rows rows = {
        {"Cards", "Cards", std::not_fn(CardsInUse), Fixed("No Cards")},
        {"Number of card pieces you get per turn", "Number of card pieces per turn", CardsInUse,
         Number(&Rules::NumberOfCardsToReceiveEachTurn)},
        {"Maximum number of cards you can hold", "Maximum number of cards you can hold", CardsInUse,
         Number(&Rules::MaxCardsHold)},
        {"Visibility of opponent's playing cards", "Card fog", CardsInUse,
         Either(&Rules::CardPlayingsFogged, "Hidden", "Visible")},
        {"Visibility of opponent's cards", "Card fog", CardsInUse,
         Either(&Rules::CardHoldingsAndReceivesFogged, "Hidden", "Visible")},
    };
    const Rows kinds = SharedUtility::Select(CardType::All(), CardRow);
    // Puts the card kinds at index 1, between the "No Cards" row and the rows on pieces, limits
    // and visibility. With two kinds, the order would be "Cards", the two kinds, then the four
    // general rows.
    rows.insert(rows.begin() + 1, kinds.begin(), kinds.end());
    return rows;
}

Rows ArmyRows() {
    // The two "Overridden Bonuses" rows split on whether the list is empty, so one of them shows.
    // The list leaves out bonuses that the map lacks, so settings whose overrides all name such
    // bonuses read as "None". The second row has no text of its own; its special kind calls for
    // one line per bonus, which `IsOverrideHighlighted` can judge one by one.
    return {
        {"Fog",
         "Fog",
         Always,
         Caption(&Rules::FogLevel, ZkUtility::ToFriendlyStringGameFogLevel),
         {HighlightNamed("fog")}},
        {"Commanders", "Commanders", Always, OnOff(&Rules::Commanders)},
        {"One Army Must Stand Guard", "One Army Must Stand Guard", Always, OnOff(&Rules::OneArmyStandsGuard)},
        {"Multi-attack", "Multi Attack", Always, OnOff(&Rules::MultiAttack), {HighlightNamed("multiattack")}},
        {"Move order", "Move Order", Always, Caption(&Rules::MoveOrder, ZkUtility::ToFriendlyStringMoveOrder)},
        {"Base armies per turn", "Base armies per turn", Always, Number(&Rules::MinimumArmyBonus)},
        {"Extra armies for territories", "Extra armies for territories", Always,
         Caption(&Rules::BonusArmyPer, ExtraArmies)},
        {"Army cap", "Army Cap", Always, Caption(&Rules::ArmyCap, ArmyCap), {HighlightNamed("armycap")}},
        {"Luck Modifier",
         "Luck Modifier",
         Always,
         Caption(&Rules::LuckModifier, ZkUtility::PercentageToString),
         {HighlightNamed("luckgt")}},
        {"Rounding mode", "Rounding mode", Always,
         Caption(&Rules::RoundingMode, ZkUtility::ToFriendlyStringRoundingMode)},
        {"Offensive kill rate",
         "Offense and defense kill rates",
         Always,
         KillRate(&Rules::OffenseKillRate, Rules::DefaultOffensiveKillRatio),
         {HighlightNamed("okillrate")}},
        {"Defensive kill rate",
         "Offense and defense kill rates",
         Always,
         KillRate(&Rules::DefenseKillRate, Rules::DefaultDefensiveKillRatio),
         {HighlightNamed("dkillrate")}},
        {"Can attack by percentage", "Percentage attacks", Always, YesNo(&Rules::AllowPercentageAttacks)},
        {"Can transfer-only", "Transfer Only", Always, YesNo(&Rules::AllowTransferOnly)},
        {"Can attack-only", "Attack Only", Always, YesNo(&Rules::AllowAttackOnly)},
        {"Local deployments",
         "Local deployments",
         Always,
         YesNo(&Rules::LocalDeployments),
         {HighlightNamed("localdeployment")}},
        {"No-Split Mode", "No-split mode", Always, YesNo(&Rules::NoSplit)},
        {"Overridden Bonuses", "Overridden Bonuses", [](Data d) { return d.OverriddenBonuses().empty(); },
         Fixed("None")},
        {"Overridden Bonuses",
         "Overridden Bonuses",
         [](Data d) { return !d.OverriddenBonuses().empty(); },
         Fixed(""),
         {HighlightNamed("override")},
         Special::OverriddenBonuses},
        {"Commerce", "Commerce", Always, Caption(&Rules::CommerceArmyCostMultiplier, Commerce)},
        {"City base cost", "Cities", [](Data d) { return d.Settings.CommerceGame(); },
         Caption(&Rules::CommerceCityBaseCost, CityCost)},
    };
}

Rows AllRows() {
    using Category = SettingsPanelCategory;
    // The order here is the order on the screen. A new section needs its builder added to this
    // array, or its rows won't appear.
    const std::pair<Category, Rows> sections[] = {
        {Category::Header, HeaderRows()},
        {Category::Basic, BasicRows()},
        {Category::Tournament, TournamentRows()},
        {Category::BootSurrender, BootSurrenderRows()},
        {Category::InitialDistribution, DistributionRows()},
        {Category::Cards, CardRows()},
        {Category::Army, ArmyRows()},
    };
    Rows all;
    for (const auto& [category, rows] : sections) {
        for (const GameSettingInfo& row : rows) {
            // `emplace_back` returns the new copy, and the category is set on that. Builders can
            // therefore leave it out, and a row takes the category of the section it is listed in.
            all.emplace_back(row).Category = category;
        }
    }
    return all;
}

}  // namespace

std::span<const GameSettingInfo> GameSettingInfo::All() {
    // Built once, on the first call, which also builds the highlight index through
    // `HighlightNamed`. The span refers to this static vector, so callers may keep it; the vector
    // must not be changed afterwards, or spans already handed out could dangle.
    static const Rows rows = AllRows();
    return rows;
}

}  // namespace quorvel
