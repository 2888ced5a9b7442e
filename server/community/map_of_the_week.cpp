/*
 * Runs a weekly vote among map families and reports its results. Only the votes are stored, one
 * per week and account: the clock gives the current week, and Candidates works out a week's
 * choices afresh from its number and the maps. Winners are derived on each read too, so a change
 * to how Candidates picks or orders maps also changes the results of past weeks. Vote counts of
 * the running week are withheld until it ends.
 */
#include "server/community/map_of_the_week.hpp"

#include <algorithm>
#include <iterator>

#include "server/accounts/login_check.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/maps/map_info.hpp"
#include "shared/protocol/requests/community_requests.hpp"

namespace quorvel::server {
namespace {

// Applies to each of the two groups, designed and shipped, so a week offers at most 10 candidates.
constexpr int kCandidates = 5;
constexpr TimeSpan kWeek = TimeSpan::FromDays(7);
/// A Monday, from which weeks are counted: week 1 begins here.
const DateTime kFirstWeek = DateTime::Utc({.Year = 2026, .Month = 1, .Day = 5});

// Week 1 starts on 5 January 2026 and week 3 on 19 January. Numbers below 1 give earlier dates,
// which Candidates needs for the window of the first weeks.
DateTime StartOf(int week) {
    return kFirstWeek + TimeSpan::FromDays(7.0 * (week - 1));
}

/// The week's candidates: the maps that players designed and that went public in the four weeks before its vote
/// ended, the newest few, then a few of the server's own families, drawn in an order that the week's number decides.
/// A map that goes public while a vote runs joins it; an ended week's candidates stay as they were.
std::vector<MapInfo> Candidates(Transaction& db, const ServerOptions& options, int week) {
    const auto absent = [](const std::vector<MapInfo>& maps, const MapInfo& map) {
        return std::ranges::none_of(maps, [&](const MapInfo& known) { return known.FamilyID == map.FamilyID; });
    };
    std::vector<MapInfo> designed = DesignedMaps(db).PublicMaps();
    // The newest version of each family first, then the families that went public last.
    std::ranges::reverse(designed);
    // The sort must be stable: maps made public at the same moment keep the reversed order, which
    // decides the version of a family that is picked below.
    std::ranges::stable_sort(designed, std::ranges::greater(), &MapInfo::DateMadePublic);
    std::vector<MapInfo> families;
    for (MapInfo& map : designed) {
        // For week 5 the window runs from 12 January, the start of week 2, up to but not including
        // 9 February, the start of week 6. Only the first version met of each family is taken.
        if (families.size() < static_cast<std::size_t>(kCandidates) && map.DateMadePublic >= StartOf(week - 3) &&
            map.DateMadePublic < StartOf(week + 1) && absent(families, map)) {
            families.push_back(std::move(map));
        }
    }
    std::vector<MapInfo> shipped;
    for (const MapInfo& map : *MapList(options)) {
        if (absent(shipped, map)) {
            shipped.push_back(map);
        }
    }
    // Sorting gives the shuffle the same starting order whatever the order of the list, and the
    // week as seed then makes repeated calls draw the same families. Both are needed, as a vote is
    // checked and later counted against separate calls.
    std::ranges::sort(shipped, {}, [](const MapInfo& map) { return map.FamilyID.GetValue(); });
    Rng rng(static_cast<std::uint64_t>(week));
    RandomUtility::RandomizeOrder(shipped, rng);
    // The minimum keeps resize from padding the list with blank maps when fewer than five families
    // are shipped.
    shipped.resize(std::min<std::size_t>(shipped.size(), kCandidates));
    std::ranges::move(shipped, std::back_inserter(families));
    return families;
}

MotwMapType MotwTypeOf(const MapInfo& candidate) {
    return candidate.FamilyID.GetValue() >= DesignedMaps::kFirstID ? MotwMapType::NewMap : MotwMapType::Random;
}

Dictionary<MapFamilyIDType, int> VotesOf(Transaction& db, int week) {
    Dictionary<MapFamilyIDType, int> votes;
    Rows rows = db.Query("SELECT family, COUNT(*) FROM motw_votes WHERE week = ? GROUP BY family ORDER BY family",
                         {std::int64_t{week}});
    while (rows.executeStep()) {
        votes.emplace(MapFamilyIDType(rows.getColumn(0).getInt()), rows.getColumn(1).getInt());
    }
    return votes;
}

/// The most voted of a finished week, the first candidate of them on a tie; nothing for a week without votes.
std::optional<MapFamilyIDType> WinnerOf(Transaction& db, const std::vector<MapInfo>& candidates, int week) {
    const Dictionary<MapFamilyIDType, int> votes = VotesOf(db, week);
    std::optional<MapFamilyIDType> winner;
    int most = 0;
    // Walks the candidates, not the votes, so that their order settles ties and votes for other
    // families are passed over. With 2, 4 and 4 votes the second candidate wins, as the third is
    // not greater. Designed maps come first and so win ties against shipped ones.
    for (const MapInfo& candidate : candidates) {
        const auto found = votes.find(candidate.FamilyID);
        if (found != votes.end() && found->second > most) {
            most = found->second;
            winner = candidate.FamilyID;
        }
    }
    return winner;
}

MapOfTheWeekMapData MapDataOf(Transaction& db, const MapInfo& map) {
    // Rows without stars are skipped by both aggregates: 5, 4 and NULL give an average of 4.5 from
    // 2 ratings. The query yields one row even when nobody has rated, so a single step is enough,
    // and COALESCE turns the NULL average into 0.
    Rows rows = db.Query("SELECT COALESCE(AVG(stars), 0), COUNT(stars) FROM map_feedback WHERE family = ?",
                         {std::int64_t{map.FamilyID.GetValue()}});
    rows.executeStep();
    return {.AverageRating = rows.getColumn(0).getDouble(),
            .CreatorName = map.CreatorName,
            .FamilyID = map.FamilyID,
            .MapID = map.MapID,
            .MapName = map.Name,
            .NumberOfTerritories = map.NumberOfTerritories,
            .NumRatings = rows.getColumn(1).getInt(),
            .VisionRevision = map.VisionRevision};
}

/// A week that has begun. Its votes are told once it is over.
MapOfTheWeekData WeekData(Transaction& db, const ServerOptions& options, int week, std::optional<PlayerIDType> viewer) {
    Require(week >= 1 && week <= CurrentWeek(), ErrorTypes::MotwKeyNotFound);
    const std::vector<MapInfo> candidates = Candidates(db, options, week);
    const bool finished = week < CurrentWeek();
    MapOfTheWeekData data{.Data = {.CreatedDate = StartOf(week),
                                   .WeekNumber = week,
                                   .WinningMap = finished ? WinnerOf(db, candidates, week) : std::nullopt}};
    for (const MapInfo& candidate : candidates) {
        data.Maps.push_back({.Map = candidate.FamilyID, .Type = MotwTypeOf(candidate), .WeekNumber = week});
        data.MapData.emplace(candidate.FamilyID, MapDataOf(db, candidate));
    }
    if (finished) {
        data.VotesOpt = VotesOf(db, week);
    }
    // The viewer's own vote is told even while the week still runs; a signed-out visitor has none
    // to look up.
    if (viewer) {
        if (const auto vote = db.Integer("SELECT family FROM motw_votes WHERE week = ? AND account = ?",
                                         {std::int64_t{week}, std::int64_t{viewer->GetValue()}})) {
            data.MyVote = MapFamilyIDType(static_cast<int>(*vote));
        }
    }
    return data;
}

bool Vote(Caller& who, MapFamilyIDType family) {
    const int week = CurrentWeek();
    const std::vector<MapInfo> candidates = Candidates(who.Db, who.Request.Server.Options, week);
    Require(std::ranges::any_of(candidates, [&](const MapInfo& map) { return map.FamilyID == family; }),
            ErrorTypes::MapNotInPoll);
    // A second vote in the same week replaces the first, so each account counts once.
    who.Db.Execute(
        "INSERT INTO motw_votes (week, account, family) VALUES (?, ?, ?) "
        "ON CONFLICT (week, account) DO UPDATE SET family = excluded.family",
        {std::int64_t{week}, std::int64_t{who.ID.GetValue()}, std::int64_t{family.GetValue()}});
    return true;
}

/// Every finished week since the first vote, newest first.
std::optional<std::vector<MapOfTheWeekInfo>> AllMapsOfTheWeek(Guest& guest) {
    std::vector<MapOfTheWeekInfo> weeks;
    const std::optional<std::int64_t> first = guest.Db.Integer("SELECT MIN(week) FROM motw_votes");
    if (!first) {
        return weeks;
    }
    const ServerOptions& options = guest.Request.Server.Options;
    // In week 6, with the first vote cast in week 3, this lists weeks 5, 4 and 3. A week among
    // them without votes appears without a map. If the first vote belongs to the running week, the
    // list stays empty.
    for (int week = CurrentWeek() - 1; week >= std::max<std::int64_t>(*first, 1); --week) {
        const std::vector<MapInfo> candidates = Candidates(guest.Db, options, week);
        MapOfTheWeekInfo info{.CreatedDate = StartOf(week), .WeekNumber = week};
        if (const auto winner = WinnerOf(guest.Db, candidates, week)) {
            // Dereferencing the search result relies on WinnerOf returning a family taken from
            // these same candidates.
            info.MapOpt = MapDataOf(guest.Db, *std::ranges::find(candidates, *winner, &MapInfo::FamilyID));
        }
        weeks.push_back(std::move(info));
    }
    return weeks;
}

}  // namespace

int CurrentWeek() {
    // The cast drops the fraction: 14.5 days after the start is about 2.07 weeks, which becomes 2,
    // and adding 1 gives week 3.
    return static_cast<int>((TimeZk::UtcNow() - kFirstWeek).TotalDays() / kWeek.TotalDays()) + 1;
}

MapOfTheWeekCurrentWeek CurrentMapOfTheWeek(Transaction& db, const ServerOptions& options) {
    // Before any week has been decided, the tab still offers the vote that will decide one.
    const int last = CurrentWeek() - 1;
    // The date is the end of the vote now open, not of the week reported: in week 3, last is 2 and
    // the date is the start of week 4, 26 January.
    MapOfTheWeekCurrentWeek current{.FinishDate = StartOf(last + 2), .WeekNumber = last};
    if (last < 1) {
        return current;
    }
    current.Data = WeekData(db, options, last, std::nullopt);
    if (!current.Data->Data.WinningMap) {
        return current;
    }
    int total = 0;
    for (const auto& [family, votes] : *current.Data->VotesOpt) {
        total += votes;
    }
    // A winner has at least one vote and its week is over, so VotesOpt is set and holds its
    // family. The share is a fraction of 1: 6 of 8 votes give 0.75.
    const int won = current.Data->VotesOpt->at(*current.Data->Data.WinningMap);
    current.Percentage = total > 0 ? std::optional(double(won) / total) : std::nullopt;
    return current;
}

bool HasVotedThisWeek(Transaction& db, PlayerIDType player) {
    return db
        .Integer("SELECT 1 FROM motw_votes WHERE week = ? AND account = ?",
                 {std::int64_t{CurrentWeek()}, std::int64_t{player.GetValue()}})
        .has_value();
}

void AddMapOfTheWeekHandlers(HandlerTable& table) {
    table.On(Message::VoteOnMapOfTheWeekAsync, Vote);
    // Signed-out players see the weeks too.
    table.OnReadWithOptionalLogin(Message::GetMapOfTheWeekDataAsync, [](Visitor& who, int weekNumber) {
        return std::optional(WeekData(who.Db, who.Request.Server.Options, weekNumber, who.ID));
    });
    table.OnRead(Message::GetAllMapsOfTheWeekAsync, AllMapsOfTheWeek);
}

}  // namespace quorvel::server
