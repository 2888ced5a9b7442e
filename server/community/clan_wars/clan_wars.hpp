#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/store/store.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/clans/clan_war.hpp"
#include "shared/protocol/clans/clan_war_replies.hpp"

// Clan wars. A season runs on one war map until its end; a timeslot starts at every whole multiple of the season's
// interval from midnight UTC. Members of clans sign up for one of the timeslot's templates, and when it starts the
// players of different clans are matched into real online games; a team left without an opponent gets a free win.
// Each win counts for the winner's clan, and enough of them earn it a territory of the war map. When the season ends
// every clan that took part gets its final rank. Territories and ranks carry rewards, which each member claims once.

namespace quorvel::server {

class ServerCore;

class ClanWars {
public:
    /// Players of one clan who may play in one season.
    static constexpr int kMostPlayersPerClan = 40;
    /// The socket channel of a timeslot, followed by its number.
    static constexpr const char* kTimeslotChannel = "Timeslot_";

    /// `after` collects what is to be pushed once the transaction commits.
    ClanWars(ServerCore& core, Transaction& db, std::vector<std::function<void()>>& after)
        : _core(core), _db(db), _after(after) {}

    /// Starts a season with the settings' JSON (as `ClanWar.Settings` holds it) and the templates offered in its
    /// timeslots. Returns its number.
    int StartSeason(const std::string& settings, const std::vector<TemplateIDType>& templates, DateTime start,
                    TimeSpan length);
    /// The season that the game offers when none runs.
    static std::string DefaultSettings();
    static std::vector<TemplateIDType> DefaultTemplates();
    static constexpr int kDefaultSeasonDays = 28;

    /// Brings every running season up to `now`: records the results of finished games and the territories they
    /// earn, starts the timeslots that are due, opens the next one for sign-up, and ends seasons whose time is up.
    /// Starts the default season when none runs and `startDefault` is set.
    void Process(DateTime now, bool startDefault = false);

    std::vector<ClanWarInfo> List();
    /// Absent for an unknown season, or, without a number, when there is none.
    std::optional<GetClanWarReturn> Get(std::optional<int> war, std::optional<PlayerIDType> viewer);
    std::optional<GetClanWarMapReturn> Map(int war);
    std::optional<GetClanWarClanReturn> ClanGames(int war, ClanIDType clan);
    /// Throws `ClanWarTimeslotKeyNotFound`.
    GetClanWarTimeslotReturn Timeslot(int timeslot, std::optional<PlayerIDType> viewer);
    /// Signs the player up for the template, moving them from another; without one they withdraw.
    void Signup(PlayerIDType player, int timeslot, std::optional<TemplateIDType> templateID);
    /// Acknowledges final ranks and territories; with `claimingReward` collects their rewards, which is refused
    /// with `AlreadyClaimed` for any that the player has acknowledged or collected before.
    void Claim(PlayerIDType player, const std::vector<int>& finalRanks,
               const Dictionary<int, std::vector<TerritoryIDType>>& territories, bool claimingReward);
    std::optional<ClanWarFinalRankInfo> FinalRankInfo(int war, ClanIDType clan, std::optional<PlayerIDType> viewer);
    std::optional<ClanWarTerritoryInfo> TerritoryInfo(int war, TerritoryIDType territory,
                                                      std::optional<PlayerIDType> viewer);

    /// The timeslot that takes sign-ups now, if any.
    std::optional<int> OpenTimeslot(int war);
    /// The open timeslot of the running season that the player may sign up for, if any: they are in a clan, have
    /// not played in this season for another, and have not played in it today.
    std::optional<int> EligibleTimeslot(PlayerIDType player);

private:
    struct Season {
        ClanWar War;
        std::vector<TemplateIDType> Templates;
        DateTime Ends;
    };

    int OpenSeason(const std::string& settings, const std::vector<TemplateIDType>& templates, DateTime start,
                   TimeSpan length);
    void BringUpToDate(DateTime now, bool startDefault);
    /// The timeslot of the running season that takes sign-ups now.
    std::optional<ClanWarTimeslot> OpenSlotOfRunningSeason();
    void TellIfOpenSlotChanged(std::optional<int> before);
    std::optional<Season> FindSeason(int war);
    std::optional<int> CurrentSeason();
    std::optional<ClanWarTimeslot> FindTimeslot(int timeslot);
    std::vector<ClanWarGame> Games(std::string_view where, const std::vector<SqlValue>& values);
    std::vector<ClanWarTerritory> Territories(int war, std::optional<ClanIDType> clan);
    std::optional<ClanWarClan> Entry(int war, ClanIDType clan);
    std::optional<ClanIDType> ClanOf(PlayerIDType player);
    std::optional<ClanIDType> ClanInSeason(int war, PlayerIDType player);
    void Join(int war, ClanIDType clan);

    void CreateTimeslot(const Season& season, DateTime start, DateTime now);
    void StartTimeslot(const Season& season, const ClanWarTimeslot& timeslot);
    std::optional<GameIDType> MakeGame(const Season& season, const ClanWarTimeslot& timeslot, TemplateIDType templateID,
                                       const std::vector<std::vector<PlayerIDType>>& teams);
    void RecordResults(const Season& season);
    std::string ClanName(ClanIDType clan);
    void TellStarted(int war, const ClanWarGame& game, const Dictionary<PlayerIDType, ClanIDType>& players);
    void TellWinCounted(int war, const ClanWarGame& game, ClanIDType clan);
    void CountWin(const Season& season, ClanIDType clan, DateTime now);
    void Finish(const Season& season, DateTime now);
    /// Tells those who look at a timeslot that who is queued in it changed, without naming anyone.
    void TellQueuesChanged(int timeslot);
    void PushTimeslot(int timeslot);
    /// Draws the season's picture once this commit is on the disk, if its territories changed.
    void DrawAfterCommit(int war);

    std::vector<ClanWarReward> RankRewards(const ClanWar& war, int rank);
    std::vector<ClanWarReward> TerritoryRewards(const ClanWar& war, int ordinal);
    void GrantCoins(const std::vector<ClanWarReward>& rewards, ClanIDType clan, std::string_view why);
    std::optional<bool> ClaimedBy(std::optional<PlayerIDType> viewer, int war, int territoryOrRank);
    Dictionary<PlayerIDType, PlayerInfo2> Infos(const std::vector<PlayerIDType>& players);

    ServerCore& _core;
    Transaction& _db;
    std::vector<std::function<void()>>& _after;
    /// Inside `Process`, which tells of the open timeslot once for all that it changed.
    bool _processing = false;
};

/// Which clan war timeslot each signed-in player may sign up for, as every reply to them says, kept so that the menu's
/// "slot open" follows the season without a read of the war's tables for every request. What is kept holds until a
/// change of it is kept here: the player's sign-up or clan, which forget it (`ServerCore::ForgetClanWarEligibility`),
/// or the open timeslot, whose change tells every member's (`Know`). Processes that share a database hear none of each
/// other's changes, so there it is read again a minute on at most.
class ClanWarEligibility {
public:
    explicit ClanWarEligibility(ServerCore& core) : _core(core) {}

    /// `readNow` is false where the reply is made at a commit, on the store's own thread, which must not wait for a
    /// read: what is known then serves, or nothing is said until the next reply.
    std::optional<int> Of(PlayerIDType player, bool readNow);
    /// Forgets one player's, or everyone's.
    void Forget(std::optional<PlayerIDType> player);
    /// The open timeslot changed, and this is what it leaves open to each member of a clan; nobody else may join it.
    void Know(const std::vector<std::pair<PlayerIDType, std::optional<int>>>& members);

    /// What `ServerCore::ForgetClanWarEligibility` holds, by which the clan wars reach what their handlers keep.
    struct Hook {
        std::shared_ptr<ClanWarEligibility> Kept;
        void operator()(std::optional<PlayerIDType> player) const { Kept->Forget(player); }
    };
    /// What the core's handlers keep, if they keep it.
    static ClanWarEligibility* KeptBy(ServerCore& core);

private:
    struct Known {
        std::optional<int> Timeslot;
        /// Only where other processes may change it unheard.
        std::optional<DateTime> Until;
    };
    static constexpr std::size_t kMostKnown = 100'000;

    Known Kept(std::optional<int> timeslot, DateTime now) const;

    ServerCore& _core;
    std::mutex _mutex;
    std::map<PlayerIDType, Known> _known;
    std::uint64_t _generation = 0;
};

}  // namespace quorvel::server
