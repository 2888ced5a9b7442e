#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_opponent.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

class KelvAsset;
class KelvPlayer;
struct KelvLevel;
struct MapDetails;

enum class TickType : std::int32_t { Normal, TimeWarp };

/// One play of one Idle level on a main-game map: a single-player level, a challenge against computer opponents,
/// or the local side of a battle. It owns the players of the play and advances them all when it is ticked.
class KelvSession {
public:
    static constexpr PlayerIDType LocalPlayerID{-30};
    static constexpr double AgeBetweenDrafts = 360;

    std::optional<PlayerIDType> PlayerID;
    KelvSessionIDTypeNew ID;
    std::optional<KelvLevelIDType> LevelID;
    /// Set when the session plays a challenge: the automatic behaviours then run without their switches.
    std::optional<KelvChallengeLevelIDType> ChallengeLevelID;
    std::optional<int> LevelRevision;
    ServerTime StartDate;
    std::optional<ServerTime> FinishedDateOpt;
    double Age = 0;  ///< Game seconds simulated; every timer of the rules runs on it.
    ServerTime LastTick;
    Dictionary<PlayerIDType, std::unique_ptr<KelvSessionPlayer>> Players;
    /// How often each territory changed hands; kept only with more than one player. Each time doubles its cost.
    std::optional<Dictionary<TerritoryIDType, int>> TimesConqueredOpt;
    HashSet<std::string> ArenasCompleted;
    HashSet<std::string> DigsStarted;
    std::optional<Dictionary<TerritoryIDType, double>> TerritoryDiscountOpt;
    double TotalWarp = 0;
    /// Who last took each place. A saved session starts with nobody.
    Dictionary<std::string, KelvSessionPlayer*> LastOwnedBy;

    std::function<void(const std::vector<KelvConquerData>&, bool isAutomatic)> TerritoryConqueredOpt;
    std::function<void(PlayerIDType, KelvAsset&)> AssetUpgradedOpt;
    std::function<void(PlayerIDType, const KelvTech&)> TechPurchasedOpt;
    std::function<void(PlayerIDType, double armies, TerritoryIDType, bool isAutomatic)> DraftOpt;
    std::function<void(PlayerIDType, KelvResourceType, double count)> ItemCraftedOpt;
    std::function<void(PlayerIDType, KelvAPType, const std::string& message)> AutoFiredOpt;
    /// Replaces the rule of 360 seconds between drafts.
    std::function<bool()> OverrideReadyForDraftOpt;

    KelvSession(const KelvSession&) = delete;
    KelvSession& operator=(const KelvSession&) = delete;
    ~KelvSession();

    /// Its list, as the session document keeps it (`kelv_session_forms.cpp`).
    template <class IO>
    void Fields(IO& io);

    static KelvSessionIDTypeNew GenerateID();
    /// Without a generator of its own, the session draws from the shared one. Throws `FormatError` for a level that
    /// does not fit the map: one that starts on or prices a territory that the map lacks, or prices one without a
    /// reward.
    static std::unique_ptr<KelvSession> Start(std::optional<PlayerIDType> playerID,
                                              std::shared_ptr<const KelvLevel> level,
                                              std::shared_ptr<const MapDetails> map, KelvPlayer& player,
                                              std::optional<Rng> random = std::nullopt,
                                              const std::vector<KelvOpponent>& opponents = {});
    /// A session to be filled from a save, then attached by `PostDeserialize`, which throws `FormatError` for one
    /// that owns a territory that the map lacks.
    static std::unique_ptr<KelvSession> CreateForDeserialize();
    KelvSession& PostDeserialize(std::shared_ptr<const KelvLevel> level, std::shared_ptr<const MapDetails> map,
                                 KelvPlayer& player);
    /// Throws `FormatError` for a session whose values break what play assumes, which `PostDeserialize` refuses.
    void CheckPlayable() const;

    const KelvLevel& Level() const { return *_level; }
    const MapDetails& Map() const { return *_map; }
    const std::shared_ptr<const KelvLevel>& LevelPtr() const { return _level; }
    const std::shared_ptr<const MapDetails>& MapPtr() const { return _map; }
    bool IsMultiPlayer() const { return Players.size() > 1; }
    KelvSessionPlayer& SP() const;
    Rng& Random() const;
    /// Replaces the generator, as challenges do with a fixed seed.
    void SetRandom(std::optional<Rng> random) { _random = std::move(random); }

    /// Splits the time into at most 50 steps. The chunk callback hears of each step's seconds.
    void Tick(double numSeconds, bool forceSingleBatch = false, bool skipAutos = false,
              TickType type = TickType::Normal, const std::function<void(double)>& chunkOpt = {});
    void TickInternal(double numSeconds, bool skipAutos, double secondsBehind);

    double ActualTerritoryCost(TerritoryIDType terrID) const;
    void ResetTerritoryCostTo(TerritoryIDType terrID, double cost);
    std::string GetLocationName(const std::string& location) const;
    /// Nothing when the session is sound, else one line per problem.
    std::optional<std::string> HealthCheck(int level) const;
    Dictionary<std::string, KelvSessionPlayer*> InitLastOwnedBy();
    std::string ToString() const;

private:
    KelvSession() = default;

    std::shared_ptr<const KelvLevel> _level;
    std::shared_ptr<const MapDetails> _map;
    std::optional<Rng> _random;
    /// The opponents' lasting profiles, which their session players refer to, live as long as the session.
    std::vector<std::shared_ptr<KelvPlayer>> _opponentPlayers;
};

}  // namespace quorvel
