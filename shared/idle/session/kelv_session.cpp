/*
 * Sets up a session, checks it, moves its time forward and prices its territories. A session
 * begins either through Start, or through CreateForDeserialize followed by PostDeserialize once
 * its saved fields are filled in; both attach the level and map that nearly everything else reads.
 * Tick cuts elapsed time into steps and passes each to the players before the session's own age
 * grows. Territory prices come from the level, the count of conquests and an optional discount,
 * and ActualTerritoryCost is where these meet.
 */
#include "shared/idle/session/kelv_session.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/core/idle_clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

KelvSession::~KelvSession() = default;

namespace {

/// A level comes from the server apart from its map: one that names territories the map lacks, or a territory that
/// can be taken but gives no reward, cannot be played on it.
void CheckFits(const KelvLevel& level, const MapDetails& map) {
    // Throws at the first mismatch, so only one problem is reported at a time. A level without an
    // ID appears as 0 in the message.
    const auto refuse = [&](std::string_view what, TerritoryIDType territory) {
        throw FormatError(fmt::format("Level {} does not fit map {}: {} {}", level.ID ? level.ID->GetValue() : 0,
                                      map.ID.GetValue(), what, territory.GetValue()));
    };
    for (const TerritoryIDType territory : level.StartingTerritories) {
        if (!map.Territories.contains(territory)) {
            refuse("it starts on the missing territory", territory);
        }
    }
    for (const auto& [territory, cost] : level.TerritoryCost) {
        if (!map.Territories.contains(territory)) {
            refuse("it prices the missing territory", territory);
        }
        // Conquering reads the reward with at(), so a priced territory without one would otherwise
        // fail in the middle of a move.
        if (!level.TerritoryReward.contains(territory)) {
            refuse("it gives no reward for territory", territory);
        }
    }
}

}  // namespace

KelvSessionIDTypeNew KelvSession::GenerateID() {
    return KelvSessionIDTypeNew(RandomUtility::GenerateToken(14, 20, true));
}

std::unique_ptr<KelvSession> KelvSession::Start(std::optional<PlayerIDType> playerID,
                                                std::shared_ptr<const KelvLevel> level,
                                                std::shared_ptr<const MapDetails> map, KelvPlayer& player,
                                                std::optional<Rng> random, const std::vector<KelvOpponent>& opponents) {
    // Has to run before the moves below, which leave both parameters null; from there on the code
    // reads _level and _map through the session.
    CheckFits(*level, *map);
    std::unique_ptr<KelvSession> session(new KelvSession());
    session->ID = GenerateID();
    session->_level = std::move(level);
    session->_map = std::move(map);
    session->PlayerID = playerID;
    session->_random = std::move(random);
    session->LevelID = session->_level->ID;
    session->LevelRevision = session->_level->LevelRevision;
    session->StartDate = IdleClock::UtcNowST();
    session->LastTick = session->StartDate;
    session->Players.emplace(LocalPlayerID, KelvSessionPlayer::Create(*session, player, LocalPlayerID,
                                                                      session->_level->StartingTerritories));
    for (const KelvOpponent& opponent : opponents) {
        // The session keeps the opponent's player itself, as Create is handed only a reference to
        // it.
        session->_opponentPlayers.push_back(opponent.Player);
        session->Players.emplace(
            opponent.PlayerID,
            KelvSessionPlayer::Create(*session, *opponent.Player, opponent.PlayerID, opponent.StartingTerritories));
    }
    // Must wait until all players exist, since it reads the territories each one starts with.
    session->LastOwnedBy = session->InitLastOwnedBy();
    return session;
}

std::unique_ptr<KelvSession> KelvSession::CreateForDeserialize() {
    return std::unique_ptr<KelvSession>(new KelvSession());
}

// Attaches a loaded session to its level, map and player. It accepts a session with exactly one
// player, whose territories are checked against the map before that player is hooked up.
KelvSession& KelvSession::PostDeserialize(std::shared_ptr<const KelvLevel> level, std::shared_ptr<const MapDetails> map,
                                          KelvPlayer& player) {
    Assert::Fatal(level->MapID == map->ID, "Map mismatch");
    _level = std::move(level);
    _map = std::move(map);
    // A loaded session has no generator of its own, so Random falls back to the shared one.
    _random.reset();
    LastOwnedBy.clear();
    Assert::Fatal(Players.size() == 1, "Multiplayer");
    // A kept session is the player's own document: one that is damaged, or names what its map lacks, is refused here
    // rather than failing in the middle of play.
    for (const auto& [id, sessionPlayer] : Players) {
        for (const TerritoryIDType territory : sessionPlayer->TerritoriesOwned()) {
            if (!_map->Territories.contains(territory)) {
                throw FormatError(fmt::format("The session owns territory {}, which map {} does not have",
                                              territory.GetValue(), _map->ID.GetValue()));
            }
        }
    }
    for (auto& [id, sessionPlayer] : Players) {
        sessionPlayer->PostDeserialize(*this, player, id);
    }
    CheckPlayable();
    return *this;
}

void KelvSession::CheckPlayable() const {
    const auto refuse = [](std::string_view what, double value) {
        throw FormatError(fmt::format("The session's {} is {}, which play cannot start from", what,
                                      SharedUtility::DoubleToString(value)));
    };
    // Written as a negated comparison so that a NaN is refused along with negative values.
    if (!(Age >= 0)) {
        refuse("age", Age);
    }
    if (!(TotalWarp >= 0)) {
        refuse("time warped", TotalWarp);
    }
    // A territory's price is doubled each time it changed hands and cut by its discount: it stays above nothing.
    for (const auto& [territory, times] : TimesConqueredOpt.value_or(Dictionary<TerritoryIDType, int>{})) {
        if (times < 0) {
            refuse(fmt::format("count of conquests of territory {}", territory.GetValue()), times);
        }
    }
    for (const auto& [territory, discount] : TerritoryDiscountOpt.value_or(Dictionary<TerritoryIDType, double>{})) {
        // A discount of 1 would make the territory free and is refused, as is a NaN. A negative
        // discount passes; it stands for a raised price.
        if (!(discount < 1)) {
            refuse(fmt::format("discount on territory {}", territory.GetValue()), discount);
        }
    }
    for (const auto& [id, player] : Players) {
        player->CheckPlayable();
    }
}

KelvSessionPlayer& KelvSession::SP() const {
    return *Players.at(LocalPlayerID);
}

// The const_cast lets const methods draw numbers, which advances the session's generator even
// though the session is const.
Rng& KelvSession::Random() const {
    return _random ? const_cast<Rng&>(*_random) : RandomUtility::RandomGenerator();
}

// Maps each location to the player who holds it at the start. The values are plain pointers to
// objects owned by Players, so they are good only while those players exist.
Dictionary<std::string, KelvSessionPlayer*> KelvSession::InitLastOwnedBy() {
    Dictionary<std::string, KelvSessionPlayer*> owners;
    for (auto& [id, player] : Players) {
        for (const TerritoryIDType terrID : player->TerritoriesOwned()) {
            const bool added = owners.emplace(KelvRewardLocation::FromTerritory(terrID), player.get()).second;
            Assert::Fatal(added, "Territory {} owned twice", terrID.GetValue());
            for (const BonusIDType bonusID : _map->Territory(terrID).PartOfBonuses) {
                const BonusDetails& bonus = _map->Bonuses.at(bonusID);
                // A bonus with several territories is reached once through each of them; writing
                // the same owner again does no harm.
                if (std::ranges::all_of(bonus.Territories, [&](TerritoryIDType t) { return player->Owns(t); })) {
                    owners[KelvRewardLocation::FromBonus(bonusID)] = player.get();
                }
            }
        }
    }
    return owners;
}

// Splits long spans so that players are updated in steps. Up to 60 seconds is one step, up to 3000
// goes by the minute, and anything longer is cut into 50 equal steps, so 36000 seconds becomes 50
// steps of 720 and the work stays bounded.
void KelvSession::Tick(double numSeconds, bool forceSingleBatch, bool skipAutos, TickType type,
                       const std::function<void(double)>& chunkOpt) {
    Assert::Fatal(numSeconds >= 0, "numSeconds negative");
    if (type == TickType::TimeWarp) {
        TotalWarp += numSeconds;
    }
    if (numSeconds <= 60 || forceSingleBatch) {
        TickInternal(numSeconds, skipAutos, 0);
        // The callback runs even for a tick of zero seconds, which TickInternal itself ignores.
        if (chunkOpt) {
            chunkOpt(numSeconds);
        }
    } else if (numSeconds <= 3000) {
        // The last step takes what is left: 150 seconds run as 60, 60 and 30, with 150, 90 and 30
        // passed as the time behind. With a callback, zero is passed instead.
        for (double remaining = numSeconds; remaining > 0; remaining -= 60) {
            const double step = std::min(remaining, 60.0);
            TickInternal(step, skipAutos, chunkOpt ? 0 : remaining);
            if (chunkOpt) {
                chunkOpt(step);
            }
        }
    } else {
        const double step = numSeconds / 50;
        for (int i = 0; i < 50; ++i) {
            TickInternal(step, skipAutos, chunkOpt ? 0 : step * 50);
            if (chunkOpt) {
                chunkOpt(step);
            }
        }
    }
}

void KelvSession::TickInternal(double numSeconds, bool skipAutos, double secondsBehind) {
    if (numSeconds <= 0) {
        return;
    }
    // Players are updated before Age grows, so during a step they read the age at its beginning.
    for (auto& [id, player] : Players) {
        player->TickInternal(numSeconds, skipAutos, secondsBehind);
    }
    Age += numSeconds;
    LastTick = IdleClock::UtcNowST();
}

// Each earlier conquest doubles the price and the discount then applies to the result. A level
// price of 500, conquered twice and discounted by 0.25, gives 500 * 4 * 0.75 = 1500. A level price
// below 1 counts as 1.
double KelvSession::ActualTerritoryCost(TerritoryIDType terrID) const {
    double factor = 1;
    if (TimesConqueredOpt) {
        if (const auto found = TimesConqueredOpt->find(terrID); found != TimesConqueredOpt->end()) {
            factor = std::pow(2.0, found->second);
        }
    }
    double cost = factor * std::max(1.0, _level->TerritoryCost.at(terrID));
    if (TerritoryDiscountOpt) {
        if (const auto found = TerritoryDiscountOpt->find(terrID); found != TerritoryDiscountOpt->end()) {
            cost *= 1 - found->second;
        }
    }
    if (cost <= 0) {
        throw std::runtime_error("Terr cost " + SharedUtility::DoubleToString(cost));
    }
    return cost;
}

// Sets the discount that brings the territory to the wanted cost. To get 600 from a current price
// of 1000 it stores 0.4; a cost above the current price stores a negative discount.
void KelvSession::ResetTerritoryCostTo(TerritoryIDType terrID, double cost) {
    if (!TerritoryDiscountOpt) {
        TerritoryDiscountOpt.emplace();
    }
    // The old discount must go first, or current would already include it and the new one would be
    // worked out from the wrong base.
    TerritoryDiscountOpt->erase(terrID);
    const double current = ActualTerritoryCost(terrID);
    (*TerritoryDiscountOpt)[terrID] = (current - cost) / current;
    // Allows for rounding in the division. A cost of zero or less does not get this far, because
    // ActualTerritoryCost throws on it.
    Assert::Fatal(std::abs(ActualTerritoryCost(terrID) - cost) < 1, "Discount wrong");
}

std::string KelvSession::GetLocationName(const std::string& location) const {
    const KelvRewardLocation loc(location);
    if (loc.IsTerritory()) {
        return _map->Territory(loc.TerritoryID()).Name;
    }
    if (loc.IsBonus()) {
        return _map->Bonuses.at(loc.BonusID()).Name;
    }
    throw std::runtime_error("loc");
}

// Gathers all problems into one text, a line for each, instead of throwing at the first as
// CheckPlayable does. Returns nothing when there is none to report, and skips the checks
// altogether for level 1.
std::optional<std::string> KelvSession::HealthCheck(int level) const {
    if (LevelID == KelvLevelIDType(1)) {
        return std::nullopt;
    }
    std::string sb;
    const auto line = [&](const std::string& text) {
        sb += text;
        sb += '\n';
    };
    if (ID.GetValue().empty()) {
        line("ID is null");
    }
    if (FinishedDateOpt && FinishedDateOpt->Date() < StartDate.Date()) {
        line(fmt::format("Start date is after finished date. Start={} Finish={}", quorvel::ToString(StartDate.Date()),
                         quorvel::ToString(FinishedDateOpt->Date())));
    }
    if (Age < 0) {
        line("Age is negative");
    }
    if (Players.empty()) {
        line(fmt::format("{} players", Players.size()));
    }
    for (const auto& [id, player] : Players) {
        // Players append their own findings to the same text, so an empty sb at the end means that
        // they found nothing either.
        player->HealthCheck(sb, level);
    }
    return sb.empty() ? std::nullopt : std::optional(sb);
}

std::string KelvSession::ToString() const {
    std::vector<std::string> players;
    for (const auto& [id, player] : Players) {
        players.push_back(fmt::format("Player {}: {}", id.GetValue(), player->ToString()));
    }
    // The namespace is spelled out because the member ToString would otherwise hide the free
    // function.
    return "Session Age=" + quorvel::ToString(TimeSpan::FromSeconds(Age)) + " " +
           SharedUtility::JoinStrings(players, "  ");
}

}  // namespace quorvel
