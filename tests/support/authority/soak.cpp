/*
 * Plays whole games between bots under randomly drawn rules and checks what the server makes of
 * them. Map, rules and play are drawn under a seed set for each game, so the seed named in a
 * failure leads back to that game. PlayAndCheck steps a game forward and after each step replays
 * the turn on a standing of its own and, while play goes on, tests what each player is shown; on
 * request it also saves, loads and replays the whole game. The checks throw on a fault, and the
 * loops in Soak and SoakEverySetting turn that into a test failure and go on with the next seed.
 */
#include "tests/support/authority/soak.hpp"

#include <array>
#include <cstdlib>

#include <gtest/gtest.h>

#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/fingerprint.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/orders/all_orders.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/singleplayer/saves/saved_spe_game.hpp"
#include "tests/support/authority/local_game.hpp"
#include "tests/support/authority/random_bot.hpp"
#include "tests/support/paths.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/mod_folders.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel::test {
namespace {

using namespace SharedUtility;

/// Some rules allow a deadlock. The human then surrenders.
constexpr int kMaxTurns = 150;

// Both ends can come up. RandomNumberBetween leaves out its upper bound, hence the added 1:
// Between(0, 2) gives 0, 1 or 2.
int Between(int least, int most) {
    return RandomUtility::RandomNumberBetween(least, most + 1);
}

bool SoakOneIn(int chances) {
    return Between(1, chances) == 1;
}

// Puts a kind of card into the rules one time in three. Otherwise the rules keep what they had, so
// a built-in template may retain its own version of the card. `own` holds the arguments that only
// this kind takes, which follow the four common ones.
template <class Kind>
void MaybeAddCard(GameTemplate& rules, auto... own) {
    if (SoakOneIn(3)) {
        rules.SetCard(Kind(Between(2, 6), 0, Between(0, 2), Between(0, 7), own...));
    }
}

void DrawCards(GameTemplate& rules) {
    // A fixed card gives armies and no share of anything; a progressive one a share and no fixed armies.
    const auto mode = static_cast<ReinforcementCardMode>(Between(0, 2));
    const bool fixed = mode == ReinforcementCardMode::Fixed;
    MaybeAddCard<CardGameReinforcement>(rules, mode, fixed ? 0 : 0.4, fixed ? 5 : 0);
    MaybeAddCard<CardGameSpy>(rules, Between(1, 3), SoakOneIn(2));
    MaybeAddCard<CardGameAbandon>(rules, 1.5);
    MaybeAddCard<CardGameOrderPriority>(rules);
    MaybeAddCard<CardGameOrderDelay>(rules);
    MaybeAddCard<CardGameAirlift>(rules);
    MaybeAddCard<CardGameGift>(rules);
    MaybeAddCard<CardGameDiplomacy>(rules, 1);
    MaybeAddCard<CardGameSanctions>(rules, Between(1, 2), 0.5);
    MaybeAddCard<CardGameReconnaissance>(rules, Between(1, 3));
    MaybeAddCard<CardGameSurveillance>(rules, Between(1, 3));
    MaybeAddCard<CardGameBlockade>(rules, 2.0);
    MaybeAddCard<CardGameBomb>(rules);
    rules.NumberOfCardsToReceiveEachTurn = Between(0, 3);
    rules.MaxCardsHold = Between(0, 4);
    rules.CardHoldingsAndReceivesFogged = SoakOneIn(2);
    rules.CardPlayingsFogged = SoakOneIn(2);
}

void DrawStart(GameTemplate& rules, int players) {
    rules.AutomaticTerritoryDistribution = SoakOneIn(2);
    rules.DistributionModeID = DistributionIDType(-Between(0, 2));
    rules.LimitDistributionTerritories = Between(0, 3);
    rules.InitialPlayerArmiesPerTerritory = Between(1, 6);
    rules.InitialNeutralsInDistribution = Between(0, 4);
    rules.InitialNonDistributionArmies = Between(0, 3);
    rules.NumberOfWastelands = SoakOneIn(3) ? Between(1, 4) : 0;
    rules.WastelandSize = Between(0, 15);
    rules.Commanders = SoakOneIn(4);
    // Teams of two need more than two players, or both seats would be on one side with nobody to
    // fight.
    rules.AtStartDivideIntoTeamsOf = players > 2 && SoakOneIn(2) ? 2 : 0;
}

// `overridden` must be a bonus of the map in play. The default serves the generated grid maps; for
// a built-in map the caller picks one from that map.
void DrawIncome(GameTemplate& rules, BonusIDType overridden = Bid(1)) {
    rules.MinimumArmyBonus = Between(3, 8);
    rules.BonusArmyPer = SoakOneIn(3) ? Between(1, 4) : 0;
    rules.OverriddenBonuses[overridden] = Between(1, 9);
    rules.ArmyCap = SoakOneIn(6) ? std::optional<double>(Between(3, 8)) : std::nullopt;
    rules.LocalDeployments = SoakOneIn(5);
    // Three times in four the commerce fields are left as they were, which keeps a template's own
    // values. When drawn, the multiplier is 0, 4, 8 or 12.
    if (SoakOneIn(4)) {
        rules.CommerceArmyCostMultiplier = Between(0, 3) * 4;
        rules.CommerceCityBaseCost = SoakOneIn(2) ? std::optional(Between(2, 6)) : std::nullopt;
    }
}

void DrawCombat(GameTemplate& rules) {
    // The six levels match the six entries of each table in SightOf, so a wider range here needs
    // longer tables there.
    rules.FogLevel = static_cast<GameFogLevel>(Between(1, 6));
    rules.MoveOrder = static_cast<MoveOrderEnum>(Between(0, 2));
    // Whole numbers are drawn and then divided, which gives offence rates of 0.5 to 1.0 in tenths,
    // and luck of 0, 0.5 or 1.
    rules.OffenseKillRate = Between(5, 10) / 10.0;
    rules.DefenseKillRate = Between(3, 10) / 10.0;
    rules.LuckModifier = Between(0, 2) / 2.0;
    rules.RoundingMode = static_cast<RoundingModeEnum>(Between(0, 1));
    rules.MultiAttack = SoakOneIn(4);
    rules.OneArmyStandsGuard = SoakOneIn(2);
    rules.NoSplit = SoakOneIn(6);
    rules.AllowPercentageAttacks = SoakOneIn(2);
    rules.AllowAttackOnly = SoakOneIn(2);
    rules.AllowTransferOnly = SoakOneIn(2);
}

/// What the rules let a player see, worked out the plain way: from their side's territories and cards outward.
Dictionary<TerritoryIDType, StandingFogLevel> SightOf(PlayerIDType viewer, const GameZk& game,
                                                      const GameStanding& truth) {
    using enum StandingFogLevel;
    // Both tables are indexed by the fog level less one. The first is for land away from our side,
    // the second for land beside it. At level 4, index 3, distant land is Fogged while a neighbour
    // is Visible.
    constexpr StandingFogLevel kAfar[] = {Visible, OwnerOnly, OwnerOnly, Fogged, Fogged, Fogged};
    constexpr StandingFogLevel kNearby[] = {Visible, Visible, OwnerOnly, Visible, OwnerOnly, Fogged};
    const int fog = static_cast<int>(game.LinkedSettings().FogLevel) - 1;
    const MapDetails& map = game.LinkedMap();

    auto sight = ToDictionary(Keys(map.Territories), std::identity(), [&](TerritoryIDType) { return kAfar[fog]; });
    const auto reveal = [&](auto&& territories, StandingFogLevel level) {
        for (const TerritoryIDType id : territories) {
            // The smaller level is the clearer one, so a reveal can only improve the sight.
            // Sources may therefore come in any order, and our own territory stays at You when a
            // neighbour of ours reveals it again.
            sight.at(id) = std::min(sight.at(id), level);
        }
    };
    const auto spiedOn = game.PlayerIsSpyingOn(viewer, truth);
    for (const auto& [id, territory] : truth.Territories) {
        if (game.AreTeammates(viewer, territory.OwnerPlayerID)) {
            reveal(std::array{id}, You);
            // What lies beside a teammate's territory counts just like what lies beside the
            // viewer's own.
            reveal(Keys(map.Territories.at(id).ConnectedTo), kNearby[fog]);
        } else if (Contains(spiedOn, territory.OwnerPlayerID) ||
                   std::ranges::any_of(territory.NumArmies.SpecialUnits(), &SpecialUnit::IsAlwaysVisible)) {
            // A boss is seen by everyone, wherever it stands.
            reveal(std::array{id}, Visible);
        }
    }
    for (const ActiveCard& active : truth.ActiveCards) {
        // A teammate's card gives sight to the viewer too, while an enemy's card gives none.
        if (!game.AreTeammates(viewer, active.Card->PlayerID)) {
            continue;
        }
        if (const auto* surveillance = active.Card->TryAs<GameOrderPlayCardSurveillance>()) {
            // Both cards show their targets in full at every fog level. Surveillance covers the
            // territories of one bonus, reconnaissance one territory and its neighbours.
            reveal(map.Bonuses.at(surveillance->TargetBonus).Territories, Visible);
        } else if (const auto* reconnaissance = active.Card->TryAs<GameOrderPlayCardReconnaissance>()) {
            reveal(std::array{reconnaissance->TargetTerritory}, Visible);
            reveal(Keys(map.Territories.at(reconnaissance->TargetTerritory).ConnectedTo), Visible);
        }
    }
    return sight;
}

/// Checks one player's view of the latest turn against the truth. A fault throws.
class ViewCheck {
public:
    ViewCheck(const ServerGame& server, PlayerIDType viewer)
        : _server(server), _game(server.Game), _settings(server.Settings()), _viewer(viewer) {}

    // Tests a view in two ways. The standing shown must match the true one as the fog allows, and
    // the orders shown, applied to the previous standing shown, must lead to it. A player who
    // watches the turn thus ends with the same picture as one who only looks at the result.
    void Run() const {
        const LatestGameInfo view = _server.GetLatestGameInfo(_viewer);
        CheckStanding(*view.LatestStanding, *_server.LatestTurnStanding);

        GameStanding watched = *view.PreviousTurnStanding;
        // What last changed each territory, to say where a difference came from.
        Dictionary<TerritoryIDType, std::string> changedBy;
        for (const OrderPtr& order : view.LatestTurn->Orders) {
            // Checked before it is applied, because the order is judged by what the viewer sees at
            // that moment of the turn.
            CheckOrder(*order, watched);
            // A full copy is needed, as ApplyOrder changes `watched` in place and the loop below
            // compares the two.
            const GameStanding before = watched;
            watched.ApplyOrder(_game, *view.LatestTurn, *order);
            for (const auto& [id, now] : watched.Territories) {
                const TerritoryStanding& was = before.Territories.at(id);
                if (now.OwnerPlayerID != was.OwnerPlayerID || now.NumArmies != was.NumArmies) {
                    changedBy[id] = order->ToString();
                }
            }
        }
        // Only owners and armies are compared here. Gold and hands are left to CheckStanding.
        for (const auto& [id, seen] : view.LatestStanding->Territories) {
            const TerritoryStanding& ended = watched.Territories.at(id);
            if (ended.OwnerPlayerID != seen.OwnerPlayerID || ended.NumArmies != seen.NumArmies) {
                Assert::Fail("Watching the turn leaves {}, not {}; last changed by {}", ended.ToString(),
                             seen.ToString(), changedBy.contains(id) ? changedBy.at(id) : "nothing");
            }
        }
    }

private:
    bool IsOurs(PlayerIDType playerID) const { return _game.AreTeammates(_viewer, playerID); }

    void CheckStanding(const GameStanding& seen, const GameStanding& truth) const {
        for (const auto& [id, level] : SightOf(_viewer, _game, truth)) {
            const TerritoryStanding& shown = seen.Territories.at(id);
            const TerritoryStanding& real = truth.Territories.at(id);
            const bool hidesOwner = level == StandingFogLevel::Fogged;
            // The match is exact, so showing too little fails just as showing too much does. With
            // OwnerOnly the true owner must appear beside fogged armies; with Fogged the owner
            // must be the fog player and no structures may show.
            Assert::Fatal(
                shown.NumArmies == (ZkUtility::AreArmiesVisible(level) ? real.NumArmies : Armies::CreateFogged()) &&
                    shown.OwnerPlayerID == (hidesOwner ? TerritoryStanding::FogPlayerID : real.OwnerPlayerID) &&
                    !(hidesOwner && shown.Structures),
                "Territory {} is shown as {} where the fog lets {} see it {}: {}", id, shown.ToString(), _viewer,
                static_cast<int>(level), real.ToString());
        }
        const auto isOurs = [&](PlayerIDType playerID) { return IsOurs(playerID); };
        // Looks for entries that should not be there. A missing entry for our own side would pass.
        Assert::Fatal(std::ranges::all_of(Keys(seen.Resources), isOurs), "An enemy's gold shows");
        Assert::Fatal(!_settings.CardHoldingsAndReceivesFogged || std::ranges::all_of(Keys(seen.Cards), isOurs),
                      "An enemy's hand shows");
        for (const ActiveCard& active : seen.ActiveCards) {
            // Cards still in effect are visible through the standing as well, so they must pass
            // the same test as orders in the turn.
            CheckOrder(*active.Card, seen);
        }
    }

    // Fails when an order is shown that the fog should hide. It cannot notice an order that was
    // wrongly left out; the comparison at the end of Run finds that if it changed an owner or
    // armies in view.
    void CheckOrder(const GameOrder& order, const GameStanding& watched) const {
        const auto seesArmies = [&](TerritoryIDType id) { return !watched.Territories.at(id).NumArmies.Fogged(); };
        const bool playsAreOpen = !_settings.CardPlayingsFogged;
        const bool mayShow = VisitOrder(
            order, [&](const GameOrderDeploy& deploy) { return seesArmies(deploy.DeployOn); },
            [&](const GameOrderAttackTransfer& move) {
                // One visible end is enough. With neither in sight, a move may still show if it
                // succeeded and its number of armies is itself fogged.
                return seesArmies(move.From) || seesArmies(move.To) ||
                       (move.Result()->IsSuccessful && move.Result()->ActualArmies.Fogged());
            },
            [&](const GameOrderReceiveCard&) { return !_settings.CardHoldingsAndReceivesFogged; },
            [&](const GameOrderPlayCardReinforcement&) { return playsAreOpen; },
            [&](const GameOrderPlayCardSpy&) { return playsAreOpen; },
            [&](const GameOrderPlayCardReconnaissance&) { return playsAreOpen; },
            [&](const GameOrderPlayCardSurveillance&) { return playsAreOpen; },
            [&](const GameOrderPlayCardSanctions& play) { return playsAreOpen || IsOurs(play.SanctionedPlayerID); },
            [&](const GameOrderDiscard&) { return playsAreOpen; }, [](const GameOrder&) { return true; });
        // Orders of the viewer's own side may show whatever the fog says.
        if (!mayShow && !IsOurs(order.PlayerID)) {
            Assert::Fail("The fog should hide {}", order.ToString());
        }
    }

    const ServerGame& _server;
    const GameZk& _game;
    const GameSettings& _settings;
    PlayerIDType _viewer;
};

/// Takes the replay of the turns before through the latest one, where it must meet the game's own standing.
void CheckReplay(const ServerGame& server, GameStanding& replayed) {
    // `replayed` carries over from one call to the next, so this must run once for each turn and
    // in order.
    replayed.ApplyTurn(server.Game, *server.LatestTurn());
    const GameStanding& latest = *server.LatestTurnStanding;
    // Orders do not record what they cost. A turn restates the gold only of those who play on after it.
    for (const auto& [playerID, purse] : latest.Resources) {
        // Copying the true gold takes it out of the comparison below for these players. For those
        // who play on, the replay must arrive at the right gold by itself.
        if (server.Game.State == GameState::Finished ||
            server.Game.Players.at(playerID).State != GamePlayerState::Playing) {
            replayed.Resources.at(playerID) = purse;
        }
    }
    // Comparing the serialised bytes covers whatever the binary form of a standing holds, with no
    // list of fields to keep up to date here.
    Assert::Fatal(SerializeBinaryHelper(replayed) == SerializeBinaryHelper(latest), "The replay ends differently");
}

/// A move that carries nothing would only say "0 armies transferred" in the turn.
void CheckEveryMoveCarriesSomething(const GameTurn& turn) {
    for (const auto& order : turn.Orders) {
        if (const auto* move = order->TryAs<GameOrderAttackTransfer>(); move && move->NumArmies.IsEmpty()) {
            Assert::Fail("A move that carries nothing: {}", move->ToString());
        }
    }
}

/// A standing as its replay must give it. Orders do not record what they cost, and a turn restates the gold only of
/// those who play on after it, so gold is compared only for them, and not at all after the last turn.
Bytes Comparable(const ServerGame& server, GameStanding standing, bool lastOfFinished) {
    // The keys are copied first because the loop erases from the same dictionary. `standing` is a
    // copy too, so the caller's own keeps its gold.
    for (const PlayerIDType playerID : ToVector(Keys(standing.Resources))) {
        // Asks the standing and not the game for the player's state: someone who was still playing
        // in turn 3 may be out by the time the record is checked.
        if (lastOfFinished || standing.GetPlayerState(playerID, server.Game) != GamePlayerState::Playing) {
            standing.Resources.erase(playerID);
        }
    }
    return SerializeBinaryHelper(standing);
}

/// Saves the game as a player's device does, loads it again and replays its record from the start: each turn must
/// give the standing that play gave after it.
void CheckRecord(const ServerGameSP& server, const std::vector<GameStanding>& played) {
    // Goes through the bytes of a save and back, so what follows tests what was written and not
    // what is in memory.
    const ServerGameSP loaded =
        SavedSPEGame::LoadGameFromBody(SerializeSPEGame::SerializeBody(server), server.Game.SharedMap());
    Assert::Fatal(loaded.Game.NumberOfTurns == server.Game.NumberOfTurns && loaded.Game.State == server.Game.State,
                  "The saved game loads at turn {} in state {}, not turn {}", loaded.Game.NumberOfTurns,
                  static_cast<int>(loaded.Game.State), server.Game.NumberOfTurns);
    // `played` needs one standing for each turn from the first on, since both lists are walked by
    // the same index below.
    Assert::Fatal(loaded.Turns.size() == played.size(), "The save holds {} turns of {}", loaded.Turns.size(),
                  played.size());
    Assert::Fatal(SerializeBinaryHelper(*loaded.TurnZeroStanding) == SerializeBinaryHelper(*server.TurnZeroStanding),
                  "The saved game starts differently");
    const bool finished = server.Game.State == GameState::Finished;
    // The replay starts from the loaded standing and uses the loaded turns, and is held against
    // the standings kept during play.
    GameStanding replayed = *loaded.TurnZeroStanding;
    for (std::size_t turn = 0; turn < played.size(); ++turn) {
        Assert::Fatal(loaded.Turns[turn] != nullptr, "The save lacks turn {}", turn);
        replayed.ApplyTurn(loaded.Game, *loaded.Turns[turn]);
        // Only the final turn of a finished game drops all gold. After 12 turns that is index 11;
        // a game stopped at the turn limit has no such turn.
        const bool last = finished && turn + 1 == played.size();
        Assert::Fatal(Comparable(server, replayed, last) == Comparable(server, played[turn], last),
                      "The saved record replays turn {} differently", turn + 1);
    }
    Assert::Fatal(Comparable(server, *loaded.LatestTurnStanding, finished) ==
                      Comparable(server, *server.LatestTurnStanding, finished),
                  "The saved game ends differently");
}

/// True when the game came to its end by itself.
bool PlayAndCheck(ServerGameSP& server, const BotMaker& makeBot, bool checkRecord = false) {
    // The replay begins at TurnZeroStanding, which is dereferenced next, so the game must have one
    // by the time this returns.
    sim::PlayGame(server, {makeBot, makeBot}, 0);
    GameStanding replayed = *server.TurnZeroStanding;
    std::vector<GameStanding> played;
    while (server.Game.State == GameState::Playing && server.Game.NumberOfTurns < kMaxTurns) {
        sim::PlayStep(server, {makeBot, makeBot});
        CheckEveryMoveCarriesSomething(*server.LatestTurn());
        CheckReplay(server, replayed);
        if (checkRecord) {
            // Copied at each step, because CheckRecord compares every turn and the server's latest
            // standing moves on.
            played.push_back(*server.LatestTurnStanding);
        }
        for (const PlayerIDType viewer : Keys(server.Game.Players)) {
            // Views are tested only while the game goes on. The turn that ends it still gets the
            // replay check above.
            if (server.Game.State == GameState::Playing) {
                ViewCheck(server, viewer).Run();
            }
        }
    }
    // Noted before the surrender below, so a game cut off at the turn limit is reported as not
    // ended by itself.
    const bool hasEnded = server.Game.State == GameState::Finished;
    // Comes before the surrender, while the last entry in `played` still matches the state of the
    // game.
    if (checkRecord && server.Game.State != GameState::DistributingTerritories) {
        CheckRecord(server, played);
    }
    // The surrender is carried out by this very check and only when the game has not ended, so the
    // line cannot be dropped as a mere test.
    Assert::Fatal(hasEnded || server.Surrender(server.Game.Players.front().first, true), "The surrender was not taken");
    return hasEnded;
}

int FromEnvironment(const char* name, int fallback) {
    // Only an unset variable gives the fallback. One that is set goes to ParseInt, whatever its
    // text.
    const char* text = std::getenv(name);
    return text ? ParseInt(text) : fallback;
}

/// Random rules for a game of `players` seats on `map`.
GameTemplate DrawRules(const MapDetails& map, int players) {
    GameTemplate rules;
    rules.TemplateName = "Random rules";
    rules.MapID = map.ID;
    // All four parts draw from the same random sequence. Adding, removing or reordering a draw
    // changes what follows it, so a seed noted earlier then leads to different rules.
    DrawStart(rules, players);
    DrawIncome(rules);
    DrawCombat(rules);
    DrawCards(rules);
    return rules;
}

}  // namespace

ServerGameSP StartRandomGame(const ISendrakAI& bot) {
    const MapDetails map = CreateGridMap({.Territories = Between(20, 36), .BonusWidth = 2});
    const int players = Between(2, 5);
    GameTemplate rules;
    std::string whyNot;
    // Only the rules are drawn anew; the map and the number of players stay. The loop ends when
    // the bot accepts, so the bot must support some of the rules that can be drawn.
    do {
        rules = DrawRules(map, players);
    } while (!bot.SupportsSettings(rules, whyNot));
    return StartLocalGame(rules, map, players);
}

void Soak(const BotMaker& makeBot, int games) {
    const ManualClock clock;
    // The environment wins over the arguments. Setting the seed to that of a failure and the
    // number of games to 1 runs that game alone.
    const int firstSeed = FromEnvironment("QUORVEL_SOAK_SEED", 1);
    games = FromEnvironment("QUORVEL_SOAK_GAMES", games);
    int ended = 0;
    int turns = 0;
    for (int seed = firstSeed; seed < firstSeed + games; ++seed) {
        // Must stand before the game is set up, since the map and the rules come from the seeded
        // sequence as well.
        const ScopedRandomSeed seeded(seed);
        ServerGameSP server = StartRandomGame(*makeBot());
        try {
            // A game that throws adds to neither sum, so it weighs as one that did not end in the
            // expectation below.
            ended += PlayAndCheck(server, makeBot) ? 1 : 0;
            turns += server.Game.NumberOfTurns;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "Seed " << seed << ", turn " << server.Game.NumberOfTurns << ": " << error.what();
        }
    }
    fmt::print("{} games, {} turns; {} ended within {} turns\n", games, turns, ended, kMaxTurns);
    // Doubling avoids a rounded half: of 25 games 13 must end, as 26 is enough and 24 is not.
    EXPECT_GE(ended * 2, games) << "Most games should end by themselves";
}

namespace {

/// The mods that come with the game, each of which runs under any rules.
constexpr std::array<const char*, 3> kOurMods{"fortified_start", "veterans", "war_chest"};

// A started game and a short text on how it was set up, which goes into the failure message.
struct DrawnGame {
    ServerGameSP Game;
    std::string Kind;
};

/// A built-in template on its own map, with what a player may change before starting it drawn at random.
std::optional<DrawnGame> DrawTemplateGame(const ISendrakAI& bot) {
    const auto templates = BuiltInTemplate::All();
    // Refers into `templates`, which must therefore live until the function returns.
    const LazyLoadGameTemplate& chosen =
        templates[static_cast<std::size_t>(Between(0, static_cast<int>(templates.size()) - 1))];
    const GameTemplate& builtIn = chosen.Template();
    const auto map = sim::MapFor({}, builtIn.MapID);
    const int players = Between(2, 5);
    std::string whyNot;
    // Gives up after 20 refusals, by the bot or by the game, and returns nothing. The caller then
    // plays on a grid map instead.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Each attempt starts from the template again, so changes from a refused attempt do not
        // pile up.
        GameTemplate rules = builtIn;
        if (SoakOneIn(2)) {
            rules.FogLevel = static_cast<GameFogLevel>(Between(1, 6));
        }
        if (SoakOneIn(2)) {
            DrawCards(rules);
        }
        if (SoakOneIn(3)) {
            // This also draws the fog level again, over any drawn above.
            DrawCombat(rules);
        }
        // Without bonuses the range for the index would be 0 to -1, so such a map keeps the income
        // rules of its template.
        if (SoakOneIn(3) && !map->Bonuses.empty()) {
            const auto bonuses = Keys(map->Bonuses);
            DrawIncome(rules, bonuses[static_cast<std::size_t>(Between(0, static_cast<int>(bonuses.size()) - 1))]);
        }
        if (!bot.SupportsSettings(rules, whyNot)) {
            continue;
        }
        try {
            ServerGameSP game = sim::StartGame(std::move(rules), map, players);
            return DrawnGame{std::move(game), fmt::format("template {} on map {}", chosen.ID, builtIn.MapID)};
        } catch (const ServerException&) {
            // Rules that the game refuses to start, as it would tell a player who set them.
        }
    }
    return std::nullopt;
}

/// Random rules on a generated map, with one or two of our mods half of the time.
DrawnGame DrawGridGame(const ISendrakAI& bot, bool withMods) {
    const MapDetails map = CreateGridMap({.Territories = Between(12, 60), .BonusWidth = Between(2, 4)});
    const int players = Between(2, 6);
    GameTemplate rules;
    std::string whyNot;
    std::vector<std::string> mods;
    do {
        rules = DrawRules(map, players);
        // The rules start afresh on each pass, so the names must too, or the message would list
        // mods from a refused attempt.
        mods.clear();
        if (withMods) {
            for (std::size_t place = 0; place < kOurMods.size(); ++place) {
                // Each mod has its own coin toss, so from none to all three may be chosen. None at
                // all comes up one time in eight.
                if (SoakOneIn(2)) {
                    // The place in kOurMods stands for the place among the loaded folders, so the
                    // two orders must agree.
                    const ModIDType id = sim::ModIDOfFolder(place);
                    rules.Mods[id] = ModGame{.ModID = id};
                    mods.emplace_back(kOurMods[place]);
                }
            }
        }
        if (!bot.SupportsSettings(rules, whyNot)) {
            // In this loop `continue` goes to the condition, which is always true, so new rules
            // are drawn until a game starts.
            continue;
        }
        try {
            ServerGameSP game = StartLocalGame(rules, map, players);
            std::string kind = fmt::format("{} territories", map.Territories.size());
            if (!mods.empty()) {
                kind += fmt::format(" with {}", fmt::join(mods, ", "));
            }
            return {std::move(game), std::move(kind)};
        } catch (const ServerException&) {
            // Rules that the game refuses to start, as it would tell a player who set them.
        }
    } while (true);
}

/// The bot of every seat: one of the game's, or the one that plays anything the rules allow.
BotMaker DrawBot() {
    const std::vector<Bot> bots = BotFactory::All();
    // The range runs one past the last bot, and that extra value stands for the random one. With
    // five bots the draw is 0 to 5, and 5 picks MakeRandomBot, as likely as each of the others.
    const int drawn = Between(0, static_cast<int>(bots.size()));
    return drawn == static_cast<int>(bots.size()) ? BotMaker(MakeRandomBot)
                                                  : BotFactory::MakerOf(bots[static_cast<std::size_t>(drawn)]);
}

}  // namespace

// Hands over the folders in the order of kOurMods, on which DrawGridGame relies when it turns a
// place into an id. It has to run before games with mods are drawn.
void LoadOurMods() {
    std::vector<std::string> folders;
    for (const char* name : kOurMods) {
        folders.push_back((SourceDir() / "assets/mods" / name).string());
    }
    sim::LoadModFolders(folders);
}

SoakCounts SoakEverySetting(int games, int firstSeed) {
    const ManualClock clock;
    firstSeed = FromEnvironment("QUORVEL_SOAK_SEED", firstSeed);
    games = FromEnvironment("QUORVEL_SOAK_GAMES", games);
    SoakCounts counts;
    for (int seed = firstSeed; seed < firstSeed + games; ++seed) {
        // Set before the bot is drawn, so the seed decides the bot as well as the game.
        const ScopedRandomSeed seeded(seed);
        const BotMaker makeBot = DrawBot();
        // This instance only answers which settings it supports. The seats are filled through
        // makeBot.
        const auto bot = makeBot();
        // Of ten draws, 1 to 4 try a template, 5 to 7 take a plain grid and 8 to 10 a grid with
        // mods. A template that fails to start falls back to a grid without mods, as its draw is
        // below 8.
        const int where = Between(1, 10);
        std::optional<DrawnGame> drawn = where <= 4 ? DrawTemplateGame(*bot) : std::nullopt;
        if (!drawn) {
            drawn = DrawGridGame(*bot, where >= 8);
        }
        ++counts.Games;
        try {
            // The last argument turns on the check of the saved record, which Soak leaves out.
            counts.Ended += PlayAndCheck(drawn->Game, makeBot, true) ? 1 : 0;
        } catch (const std::exception& error) {
            ++counts.Failures;
            ADD_FAILURE() << "Seed " << seed << " (" << drawn->Kind << "), turn " << drawn->Game.Game.NumberOfTurns
                          << ": " << error.what();
        }
        // Stands outside the try, so the turns of a failed game count too.
        counts.Turns += drawn->Game.Game.NumberOfTurns;
    }
    fmt::print("{} games from seed {}, {} turns; {} ended within {} turns; {} failures\n", counts.Games, firstSeed,
               counts.Turns, counts.Ended, kMaxTurns, counts.Failures);
    // Nothing is demanded here about how many games ended; the caller gets the counts to judge by.
    return counts;
}

}  // namespace quorvel::test
