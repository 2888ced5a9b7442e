#include "server/community/clan_wars/clan_wars.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/notices.hpp"
#include "server/accounts/player_records.hpp"
#include "server/community/clan_wars/season_picture.hpp"
#include "server/community/clans/clans.hpp"
#include "server/games/game_access.hpp"
#include "server/games/lobby/arranged_game.hpp"
#include "server/games/lobby/lobby_rules.hpp"
#include "server/games/maps/game_maps.hpp"
#include "server/games/store/game_store.hpp"
#include "server/net/server_core.hpp"
#include "server/templates/template_store.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

/// The claim of a final rank is kept under this in place of a territory.
constexpr int kFinalRankClaim = -1;

DateTime Utc(std::int64_t ticks) {
    return DateTime(ticks, DateTimeKind::Utc);
}

std::int64_t DayOf(DateTime time) {
    return time.Ticks() / TimeSpan::TicksPerDay;
}

std::vector<TemplateIDType> ReadTemplates(const std::string& json) {
    std::vector<TemplateIDType> templates;
    const JsonValue parsed = JsonValueUtility::Parse(json);
    for (const JsonValue& id : JsonValueUtility::AsArrayOrThrow(parsed)) {
        templates.emplace_back(JsonValueUtility::AsIntOrThrow(id));
    }
    return templates;
}

std::string WriteTemplates(const std::vector<TemplateIDType>& templates) {
    std::string json = "[";
    for (const TemplateIDType id : templates) {
        json += fmt::format("{}{}", json.size() > 1 ? "," : "", id.GetValue());
    }
    return json + "]";
}

/// The first start of a timeslot strictly after `now`.
DateTime NextStart(const ClanWar& war, DateTime now) {
    return war.NextTimeslotToBeCreatedAt(now, now.Date()).WithKind(DateTimeKind::Utc);
}

/// The clan colours, in the order they are handed out.
GameColor ColorFor(int index) {
    const auto colors = GameColor::BaseColors();
    return colors[static_cast<std::size_t>(index) % colors.size()];
}

}  // namespace

// Seasons.

std::string ClanWars::DefaultSettings() {
    const GameTemplate& played = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Strategic1v1).Template();
    return fmt::format(R"({{"WinsPerTerritory":[2,3,4,5],"MinutesBetweenTimeslots":120,"MapID":{},"Rewards":[)"
                       R"({{"RankMin":1,"RankMax":1,"Type":"LegendaryArtifact","Value":1}},)"
                       R"({{"RankMin":2,"RankMax":3,"Type":"EpicArtifact","Value":1}},)"
                       R"({{"RankMin":4,"RankMax":10,"Type":"EveryPower","Value":2}},)"
                       R"({{"NumTerritories":1,"Type":"APBoost","Value":0.1}},)"
                       R"({{"NumTerritories":3,"Type":"RareArifact","Value":1}},)"
                       R"({{"NumTerritories":5,"Type":"FreeCoins","Value":500}}]}})",
                       played.MapID.GetValue());
}

std::vector<TemplateIDType> ClanWars::DefaultTemplates() {
    return {BuiltInTemplate::Strategic1v1};
}

int ClanWars::StartSeason(const std::string& settings, const std::vector<TemplateIDType>& templates, DateTime start,
                          TimeSpan length) {
    if (_processing) {
        return OpenSeason(settings, templates, start, length);
    }
    const std::optional<ClanWarTimeslot> before = OpenSlotOfRunningSeason();
    const int war = OpenSeason(settings, templates, start, length);
    TellIfOpenSlotChanged(before ? std::optional(before->ID) : std::nullopt);
    return war;
}

int ClanWars::OpenSeason(const std::string& settings, const std::vector<TemplateIDType>& templates, DateTime start,
                         TimeSpan length) {
    ClanWar check{.Settings = settings};
    // Every member must read before the season is kept.
    Require(check.MinutesBetweenTimeslots() > 0 && !check.WinsPerTerritory().empty() && !templates.empty(),
            ErrorTypes::ArgumentError);
    check.Rewards();
    MapOf(_core.Options, check.MapID());
    for (const TemplateIDType id : templates) {
        Templates(_db).Get(id);
    }
    _db.Execute("INSERT INTO clan_wars (created, ends, next_update, settings, templates) VALUES (?, ?, ?, ?, ?)",
                {start.Ticks(), (start + length).Ticks(), start.Ticks(), settings, WriteTemplates(templates)});
    const int war = static_cast<int>(_db.LastInsertRowID());
    if (const std::optional<Season> season = FindSeason(war)) {
        CreateTimeslot(*season, NextStart(season->War, start), start);
    }
    DrawAfterCommit(war);
    return war;
}

std::optional<ClanWars::Season> ClanWars::FindSeason(int war) {
    Rows rows = _db.Query(
        "SELECT id, created, ends, next_update, finished, settings, templates, thumbnail_rev FROM clan_wars "
        "WHERE id = ?",
        {std::int64_t{war}});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    Season season;
    season.War.ID = rows.getColumn(0).getInt();
    season.War.CreatedDate = Utc(rows.getColumn(1).getInt64());
    season.Ends = Utc(rows.getColumn(2).getInt64());
    season.War.NextUpdateDate = Utc(rows.getColumn(3).getInt64());
    if (!rows.getColumn(4).isNull()) {
        season.War.FinishedDate = Utc(rows.getColumn(4).getInt64());
    }
    season.War.Settings = rows.getColumn(5).getString();
    season.Templates = ReadTemplates(rows.getColumn(6).getString());
    season.War.ThumbnailRev = rows.getColumn(7).getInt();
    return season;
}

std::optional<int> ClanWars::CurrentSeason() {
    if (const auto running = _db.Integer("SELECT MAX(id) FROM clan_wars WHERE finished IS NULL")) {
        return static_cast<int>(*running);
    }
    if (const auto last = _db.Integer("SELECT MAX(id) FROM clan_wars")) {
        return static_cast<int>(*last);
    }
    return std::nullopt;
}

std::vector<ClanWarInfo> ClanWars::List() {
    std::vector<ClanWarInfo> infos;
    {
        Rows rows = _db.Query("SELECT id, created, thumbnail_rev, finished FROM clan_wars ORDER BY id");
        while (rows.executeStep()) {
            infos.push_back({.StartedDate = Utc(rows.getColumn(1).getInt64()),
                             .ThumbnailRev = rows.getColumn(2).getInt(),
                             .WarID = rows.getColumn(0).getInt()});
        }
    }
    const std::vector<Clan> clans = Clans(_db).All();
    for (ClanWarInfo& info : infos) {
        const std::optional<std::int64_t> winner =
            _db.Integer("SELECT clan FROM clan_war_final_ranks WHERE war = ? AND rank = 1", {std::int64_t{info.WarID}});
        if (!winner) {
            continue;
        }
        const auto clan = std::ranges::find(clans, ClanIDType(static_cast<int>(*winner)), &Clan::ID);
        if (clan != clans.end()) {
            info.WinningClanOpt = clan->ID;
            info.WinningClanNameOpt = clan->Name;
            info.WinningClanIconIncre = clan->IconIncre;
        }
    }
    return infos;
}

// Timeslots.

void ClanWars::CreateTimeslot(const Season& season, DateTime start, DateTime now) {
    if (start >= season.Ends) {
        return;
    }
    _db.Execute(
        "INSERT INTO clan_war_timeslots (war, created, start_time, templates) VALUES (?, ?, ?, ?) "
        "ON CONFLICT DO NOTHING",
        {std::int64_t{season.War.ID}, now.Ticks(), start.Ticks(), WriteTemplates(season.Templates)});
}

std::optional<int> ClanWars::OpenTimeslot(int war) {
    const auto id =
        _db.Integer("SELECT id FROM clan_war_timeslots WHERE war = ? AND started = 0 ORDER BY start_time LIMIT 1",
                    {std::int64_t{war}});
    return id ? std::optional(static_cast<int>(*id)) : std::nullopt;
}

std::optional<ClanWarTimeslot> ClanWars::OpenSlotOfRunningSeason() {
    const auto war = _db.Integer("SELECT MAX(id) FROM clan_wars WHERE finished IS NULL");
    const std::optional<int> open = war ? OpenTimeslot(static_cast<int>(*war)) : std::nullopt;
    return open ? FindTimeslot(*open) : std::nullopt;
}

std::optional<int> ClanWars::EligibleTimeslot(PlayerIDType player) {
    const std::optional<ClanIDType> clan = ClanOf(player);
    const std::optional<ClanWarTimeslot> slot = clan ? OpenSlotOfRunningSeason() : std::nullopt;
    if (!slot) {
        return std::nullopt;
    }
    Rows played = _db.Query("SELECT clan, last_day FROM clan_war_plays WHERE war = ? AND account = ?",
                            {std::int64_t{slot->ClanWarID}, Id(player)});
    if (played.executeStep() && (played.getColumn(0).getInt() != clan->GetValue() ||
                                 played.getColumn(1).getInt64() == DayOf(slot->StartTime))) {
        return std::nullopt;
    }
    return slot->ID;
}

// Every member of a clan hears which timeslot is open to them as soon as that changes, rather than with a later
// reply, and each process forgets what it knew of it: the menu's "slot open" shows as the season or the slot opens.
void ClanWars::TellIfOpenSlotChanged(std::optional<int> before) {
    const std::optional<ClanWarTimeslot> slot = OpenSlotOfRunningSeason();
    const std::optional<int> now = slot ? std::optional(slot->ID) : std::nullopt;
    if (now == before) {
        return;
    }
    std::vector<std::pair<PlayerIDType, Bytes>> told;
    std::vector<std::pair<PlayerIDType, std::optional<int>>> known;
    Rows members = _db.Query(
        "SELECT m.account, m.clan, p.clan, p.last_day FROM clan_members m "
        "LEFT JOIN clan_war_plays p ON p.war = ? AND p.account = m.account ORDER BY m.account",
        {std::int64_t{slot ? slot->ClanWarID : 0}});
    while (members.executeStep()) {
        const bool playedElsewhere =
            !members.getColumn(2).isNull() && (members.getColumn(2).getInt() != members.getColumn(1).getInt() ||
                                               (slot && members.getColumn(3).getInt64() == DayOf(slot->StartTime)));
        nlohmann::ordered_json notice = {{"command", "ClanWarTimeslotOpen"}, {"Timeslot", nullptr}};
        if (slot && !playedElsewhere) {
            notice["Timeslot"] = slot->ID;
        }
        const PlayerIDType member(members.getColumn(0).getInt());
        known.emplace_back(member, slot && !playedElsewhere ? std::optional(slot->ID) : std::nullopt);
        told.emplace_back(member, Message::HandleGenericDown.Frame(notice.dump()));
    }
    _after.push_back([&core = _core, told = std::move(told), known = std::move(known)] {
        if (ClanWarEligibility* kept = ClanWarEligibility::KeptBy(core)) {
            kept->Know(known);
        }
        for (const auto& [player, frame] : told) {
            core.Sockets.PushToPlayer(player, frame);
        }
    });
}

// What each player may join.

ClanWarEligibility* ClanWarEligibility::KeptBy(ServerCore& core) {
    const auto* hook = core.ForgetClanWarEligibility.target<Hook>();
    return hook ? hook->Kept.get() : nullptr;
}

ClanWarEligibility::Known ClanWarEligibility::Kept(std::optional<int> timeslot, DateTime now) const {
    return {.Timeslot = timeslot,
            .Until = _core.Db.OnPostgres() ? std::optional(now + TimeSpan::FromMinutes(1)) : std::nullopt};
}

std::optional<int> ClanWarEligibility::Of(PlayerIDType player, bool readNow) {
    const DateTime now = TimeZk::UtcNow();
    std::uint64_t generation = 0;
    {
        const std::scoped_lock lock(_mutex);
        generation = _generation;
        if (const auto known = _known.find(player);
            known != _known.end() && (!known->second.Until || *known->second.Until > now || !readNow)) {
            return known->second.Timeslot;
        }
    }
    if (!readNow) {
        return std::nullopt;
    }
    const std::optional<int> timeslot = _core.Db.ReadLatest([&](Transaction& db) {
        AfterCommitActions none;
        return ClanWars(_core, db, none).EligibleTimeslot(player);
    });
    const std::scoped_lock lock(_mutex);
    // A change kept while it was read may have come after the read's view: what the change told serves, if it
    // told this player's, and otherwise the next reply reads again.
    if (generation != _generation) {
        const auto known = _known.find(player);
        return known != _known.end() ? known->second.Timeslot : timeslot;
    }
    if (_known.size() >= kMostKnown) {
        std::erase_if(_known, [&](const auto& entry) { return entry.second.Until && *entry.second.Until <= now; });
        if (_known.size() >= kMostKnown) {
            _known.clear();
        }
    }
    _known[player] = Kept(timeslot, now);
    return timeslot;
}

void ClanWarEligibility::Forget(std::optional<PlayerIDType> player) {
    const std::scoped_lock lock(_mutex);
    ++_generation;
    if (player) {
        _known.erase(*player);
    } else {
        _known.clear();
    }
}

void ClanWarEligibility::Know(const std::vector<std::pair<PlayerIDType, std::optional<int>>>& members) {
    const DateTime now = TimeZk::UtcNow();
    const std::scoped_lock lock(_mutex);
    ++_generation;
    _known.clear();
    if (members.size() > kMostKnown) {
        return;
    }
    for (const auto& [player, timeslot] : members) {
        _known[player] = Kept(timeslot, now);
    }
}

std::optional<ClanWarTimeslot> ClanWars::FindTimeslot(int timeslot) {
    Rows rows = _db.Query(
        "SELECT id, war, created, start_time, started, no_games_made_for, templates FROM clan_war_timeslots "
        "WHERE id = ?",
        {std::int64_t{timeslot}});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    ClanWarTimeslot slot;
    slot.ID = rows.getColumn(0).getInt();
    slot.ClanWarID = rows.getColumn(1).getInt();
    slot.CreatedDate = Utc(rows.getColumn(2).getInt64());
    slot.StartTime = Utc(rows.getColumn(3).getInt64());
    slot.Started = rows.getColumn(4).getInt() != 0;
    slot.NoGamesMadeFor = rows.getColumn(5).getString();
    slot.Templates = rows.getColumn(6).getString();
    slot.Time = static_cast<int>(slot.StartTime.TimeOfDay().TotalMinutes());
    return slot;
}

std::optional<ClanIDType> ClanWars::ClanOf(PlayerIDType player) {
    const std::optional<Account> account = Accounts(_db).Find(player);
    return account ? account->Player.ClanID : std::nullopt;
}

std::optional<ClanIDType> ClanWars::ClanInSeason(int war, PlayerIDType player) {
    const auto clan =
        _db.Integer("SELECT clan FROM clan_war_plays WHERE war = ? AND account = ?", {std::int64_t{war}, Id(player)});
    return clan ? std::optional(ClanIDType(static_cast<int>(*clan))) : std::nullopt;
}

void ClanWars::Join(int war, ClanIDType clan) {
    if (Entry(war, clan)) {
        return;
    }
    const int taken = static_cast<int>(
        _db.Integer("SELECT COUNT(*) FROM clan_war_clans WHERE war = ?", {std::int64_t{war}}).value_or(0));
    _db.Execute("INSERT INTO clan_war_clans (war, clan, color) VALUES (?, ?, ?)",
                {std::int64_t{war}, Id(clan), std::int64_t{ColorFor(taken).Index}});
}

void ClanWars::Signup(PlayerIDType player, int timeslot, std::optional<TemplateIDType> templateID) {
    const std::optional<ClanWarTimeslot> slot = FindTimeslot(timeslot);
    Require(slot.has_value(), ErrorTypes::ClanWarTimeslotKeyNotFound);
    Require(!slot->Started, ErrorTypes::TimeslotAlreadyStarted);
    const std::optional<ClanIDType> clan = ClanOf(player);
    Require(clan.has_value(), ErrorTypes::ClanKeyNotFound);
    // Those who look at the timeslot hear that its queues changed, and each reads them again as they may see them.
    TellQueuesChanged(timeslot);
    if (!templateID) {
        _db.Execute("DELETE FROM clan_war_signups WHERE timeslot = ? AND account = ?",
                    {std::int64_t{timeslot}, Id(player)});
        return;
    }
    const std::vector<TemplateIDType> offered = ReadTemplates(slot->Templates);
    Require(std::ranges::find(offered, *templateID) != offered.end(), ErrorTypes::TimeslotTemplateIDInvalid);
    const int war = slot->ClanWarID;
    const std::optional<ClanIDType> before = ClanInSeason(war, player);
    Require(!before || before == clan, ErrorTypes::CannotJoinClanWarFromTwoClans);
    if (before) {
        const auto lastDay = _db.Integer("SELECT last_day FROM clan_war_plays WHERE war = ? AND account = ?",
                                         {std::int64_t{war}, Id(player)});
        Require(lastDay != DayOf(slot->StartTime), ErrorTypes::AlreadyParticipatedInClanWarToday);
    } else {
        const auto playing = _db.Integer("SELECT COUNT(*) FROM clan_war_plays WHERE war = ? AND clan = ?",
                                         {std::int64_t{war}, Id(*clan)});
        Require(playing.value_or(0) < kMostPlayersPerClan, ErrorTypes::CannotJoinClanWarSinceYourClanIsTooBig);
    }
    _db.Execute(
        "INSERT INTO clan_war_signups (timeslot, account, clan, template, at) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (timeslot, account) DO UPDATE SET clan = excluded.clan, template = excluded.template, "
        "at = excluded.at",
        {std::int64_t{timeslot}, Id(player), Id(*clan), Id(*templateID), TimeZk::UtcNow().Ticks()});
}

GetClanWarTimeslotReturn ClanWars::Timeslot(int timeslot, std::optional<PlayerIDType> viewer) {
    const std::optional<ClanWarTimeslot> slot = FindTimeslot(timeslot);
    Require(slot.has_value(), ErrorTypes::ClanWarTimeslotKeyNotFound);
    const std::optional<Season> season = FindSeason(slot->ClanWarID);
    Require(season.has_value(), ErrorTypes::ClanWarTimeslotKeyNotFound);
    GetClanWarTimeslotReturn reply{.Timeslot = *slot, .War = season->War};
    Templates templates(_db);
    for (const TemplateIDType id : ReadTemplates(slot->Templates)) {
        if (const auto found = templates.Find(id)) {
            GameTemplateInfo info = InfoOf(*found);
            info.SettingsOpt.reset();
            reply.Templates.push_back(std::move(info));
        }
    }
    // Before the start a player sees who of their own clan has signed up, and only how many opponents have; after
    // it everybody is named.
    const std::optional<ClanIDType> viewerClan = viewer ? ClanOf(*viewer) : std::nullopt;
    std::vector<PlayerIDType> named;
    {
        Rows rows = _db.Query("SELECT account, clan, template FROM clan_war_signups WHERE timeslot = ? ORDER BY at",
                              {std::int64_t{timeslot}});
        while (rows.executeStep()) {
            const PlayerIDType player(rows.getColumn(0).getInt());
            const ClanIDType clan(rows.getColumn(1).getInt());
            const TemplateIDType templateID(rows.getColumn(2).getInt());
            if (slot->Started || clan == viewerClan || player == viewer) {
                reply.VisibleQueued[templateID].push_back(player);
                named.push_back(player);
            } else {
                ++reply.HiddenQueued[templateID];
            }
        }
    }
    for (const ClanWarGame& game : Games("timeslot = ?", {std::int64_t{timeslot}})) {
        const Dictionary<PlayerIDType, ClanIDType> players = game.PlayersDict();
        for (const PlayerIDType player : Keys(players)) {
            named.push_back(player);
        }
        if (game.GameID) {
            // The game's own name, as its players' lists and its end notice show it.
            Rows name = _db.Query("SELECT name FROM games WHERE id = ?", {Id(*game.GameID)});
            reply.GamesMade.push_back({.GameID = *game.GameID,
                                       .GameName = name.executeStep() ? name.getColumn(0).getString() : std::string(),
                                       .Players = players,
                                       .TemplateID = game.TemplateID});
        } else {
            for (const PlayerIDType player : Keys(players)) {
                reply.FreeWins[player] = game.TemplateID;
            }
        }
    }
    const Dictionary<PlayerIDType, TemplateIDType> noGames = slot->NoGamesMadeForList();
    for (const PlayerIDType player : Keys(noGames)) {
        named.push_back(player);
    }
    reply.PlayerMetadata = Infos(named);
    return reply;
}

void ClanWars::StartTimeslot(const Season& season, const ClanWarTimeslot& timeslot) {
    // Who signed up for which template, by clan, in the order they signed up.
    std::map<int, std::map<int, std::vector<PlayerIDType>>> byTemplate;
    {
        Rows rows = _db.Query("SELECT account, clan, template FROM clan_war_signups WHERE timeslot = ? ORDER BY at",
                              {std::int64_t{timeslot.ID}});
        while (rows.executeStep()) {
            byTemplate[rows.getColumn(2).getInt()][rows.getColumn(1).getInt()].emplace_back(rows.getColumn(0).getInt());
        }
    }
    Dictionary<PlayerIDType, TemplateIDType> noGames;
    const DateTime now = timeslot.StartTime;
    for (auto& [templateNumber, clans] : byTemplate) {
        const TemplateIDType templateID(templateNumber);
        const std::shared_ptr<const GameTemplate> played = Templates(_db).Find(templateID);
        const int teamSize = played && played->TeamGame() != TeamConfiguration::NoTeams
                                 ? std::max(2, played->AtStartDivideIntoTeamsOf)
                                 : 1;
        // Teams are made within a clan; a clan's players too few for a whole team get no game.
        std::vector<std::pair<ClanIDType, std::vector<PlayerIDType>>> teams;
        for (auto& [clan, players] : clans) {
            std::size_t next = 0;
            for (; next + teamSize <= players.size(); next += teamSize) {
                teams.emplace_back(ClanIDType(clan),
                                   std::vector(players.begin() + static_cast<std::ptrdiff_t>(next),
                                               players.begin() + static_cast<std::ptrdiff_t>(next + teamSize)));
            }
            for (; next < players.size(); ++next) {
                noGames[players[next]] = templateID;
            }
        }
        RandomUtility::RandomizeOrder(teams);
        // Pair each team with the first one left of another clan.
        std::vector<bool> used(teams.size(), false);
        for (std::size_t first = 0; first < teams.size(); ++first) {
            if (used[first]) {
                continue;
            }
            used[first] = true;
            std::optional<std::size_t> second;
            for (std::size_t other = first + 1; other < teams.size() && !second; ++other) {
                if (!used[other] && teams[other].first != teams[first].first) {
                    second = other;
                }
            }
            ClanWarGame game{.TeamSize = teamSize, .TemplateID = templateID, .TimeslotID = timeslot.ID};
            Dictionary<PlayerIDType, ClanIDType> players;
            for (const PlayerIDType player : teams[first].second) {
                players[player] = teams[first].first;
            }
            if (second) {
                used[*second] = true;
                for (const PlayerIDType player : teams[*second].second) {
                    players[player] = teams[*second].first;
                }
                game.GameID = MakeGame(season, timeslot, templateID, {teams[first].second, teams[*second].second});
                if (!game.GameID) {
                    for (const PlayerIDType player : Keys(players)) {
                        noGames[player] = templateID;
                    }
                    continue;
                }
            } else {
                game.WinningClanID = teams[first].first;
            }
            game.SetPlayersDict(players);
            _db.Execute(
                "INSERT INTO clan_war_games (war, timeslot, template, game, team_size, players, winning_clan) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {std::int64_t{season.War.ID}, std::int64_t{timeslot.ID}, Id(templateID),
                 game.GameID ? SqlValue(Id(*game.GameID)) : SqlValue(nullptr), std::int64_t{teamSize}, game.Players,
                 game.WinningClanID ? SqlValue(Id(*game.WinningClanID)) : SqlValue(nullptr)});
            TellStarted(season.War.ID, game, players);
            for (const auto& [player, clan] : players) {
                Join(season.War.ID, clan);
                _db.Execute(
                    "INSERT INTO clan_war_plays (war, account, clan, last_day) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (war, account) DO UPDATE SET last_day = excluded.last_day",
                    {std::int64_t{season.War.ID}, Id(player), Id(clan), DayOf(now)});
            }
        }
    }
    ClanWarTimeslot started = timeslot;
    started.SetNoGamesMadeForList(noGames);
    _db.Execute("UPDATE clan_war_timeslots SET started = 1, no_games_made_for = ? WHERE id = ?",
                {started.NoGamesMadeFor, std::int64_t{timeslot.ID}});
    PushTimeslot(timeslot.ID);
}

std::optional<GameIDType> ClanWars::MakeGame(const Season& season, const ClanWarTimeslot& timeslot,
                                             TemplateIDType templateID,
                                             const std::vector<std::vector<PlayerIDType>>& teams) {
    try {
        const std::shared_ptr<const GameTemplate> played = Templates(_db).Get(templateID);
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(*played, false);
        settings.Name = fmt::format("Clan War {}", ClanWar::SeasonName(season.War.ID));
        // Clan war games need no acceptance: everyone signed up for them.
        return MakeArrangedGame(_core, _db, _after, settings, teams,
                                [&](GameSettings& made) { made.ClanWarTimeslotID = timeslot.ID; });
    } catch (const std::exception& error) {
        _core.LogWarning("No clan war game could be made on template {}: {}", templateID.GetValue(),
                         SharedUtility::FormatException(error));
        return std::nullopt;
    }
}

void ClanWars::TellQueuesChanged(int timeslot) {
    // Before the start each viewer sees their own clan's names only, so the push carries no state.
    _after.push_back(
        [&core = _core, timeslot,
         frame = Message::HandleClanWarTimeslotUpdate.Frame(timeslot, std::optional<GetClanWarTimeslotReturn>())] {
            core.Sockets.Push(fmt::format("{}{}", kTimeslotChannel, timeslot), frame);
        });
}

void ClanWars::PushTimeslot(int timeslot) {
    // What is pushed names everybody, as it is only pushed once the timeslot has started.
    const GetClanWarTimeslotReturn state = Timeslot(timeslot, std::nullopt);
    _after.push_back([&core = _core, timeslot, frame = Message::HandleClanWarTimeslotUpdate.Frame(timeslot, state)] {
        core.Sockets.Push(fmt::format("{}{}", kTimeslotChannel, timeslot), frame);
    });
}

// Results and territories.

std::vector<ClanWarGame> ClanWars::Games(std::string_view where, const std::vector<SqlValue>& values) {
    std::vector<ClanWarGame> games;
    Rows rows = _db.Query(fmt::format("SELECT id, timeslot, template, game, team_size, players, winning_clan, "
                                      "territory FROM clan_war_games WHERE {} ORDER BY id",
                                      where),
                          values);
    while (rows.executeStep()) {
        ClanWarGame game{.ID = rows.getColumn(0).getInt(),
                         .Players = rows.getColumn(5).getString(),
                         .TeamSize = rows.getColumn(4).getInt(),
                         .TemplateID = TemplateIDType(rows.getColumn(2).getInt()),
                         .TimeslotID = rows.getColumn(1).getInt()};
        if (!rows.getColumn(3).isNull()) {
            game.GameID = GameIDType(rows.getColumn(3).getInt());
        }
        if (!rows.getColumn(6).isNull()) {
            game.WinningClanID = ClanIDType(rows.getColumn(6).getInt());
        }
        if (!rows.getColumn(7).isNull()) {
            game.TerritoryID = TerritoryIDType(rows.getColumn(7).getInt());
        }
        games.push_back(std::move(game));
    }
    return games;
}

std::string ClanWars::ClanName(ClanIDType clan) {
    Rows rows = _db.Query("SELECT name FROM clans WHERE id = ?", {Id(clan)});
    return rows.executeStep() ? rows.getColumn(0).getString() : std::string("your clan");
}

// The players may have left the timeslot's screen, or the game, long before: each is told on every device.
void ClanWars::TellStarted(int war, const ClanWarGame& game, const Dictionary<PlayerIDType, ClanIDType>& players) {
    for (const auto& [player, clan] : players) {
        if (game.GameID) {
            Notify(_core, _db, _after, player, NotificationType::GetByID("InAppAlways"), "Your clan war game has begun",
                   {{"GameID", game.GameID->GetValue()},
                    {"Url", fmt::format("/MultiPlayer?GameID={}", game.GameID->GetValue())},
                    {"UrlText", "Play the game"}});
        } else {
            Notify(
                _core, _db, _after, player, NotificationType::GetByID("InAppAlways"),
                fmt::format("No opponent was available in the clan war, so you get a free win for {}", ClanName(clan)),
                {{"ClanID", clan.GetValue()},
                 {"Url", fmt::format("/Clans/War?ID={}&Timeslot={}", war, game.TimeslotID)},
                 {"UrlText", "View the timeslot"}});
        }
    }
}

void ClanWars::TellWinCounted(int war, const ClanWarGame& game, ClanIDType clan) {
    const std::string subject = fmt::format("Your clan war win counted for {}", ClanName(clan));
    for (const auto& [player, of] : game.PlayersDict()) {
        if (of == clan) {
            Notify(_core, _db, _after, player, NotificationType::GetByID("InAppAlways"), subject,
                   {{"ClanID", clan.GetValue()},
                    {"Url", fmt::format("/Clans/War?ID={}&Timeslot={}", war, game.TimeslotID)},
                    {"UrlText", "View the timeslot"}});
        }
    }
}

void ClanWars::RecordResults(const Season& season) {
    GameStore store(_core, _db);
    for (const ClanWarGame& game :
         Games("war = ? AND game IS NOT NULL AND winning_clan IS NULL", {std::int64_t{season.War.ID}})) {
        const HostedGame played = store.Load(*game.GameID);
        if (played.Game.State != GameState::Finished) {
            continue;
        }
        const Dictionary<PlayerIDType, ClanIDType> players = game.PlayersDict();
        for (const GamePlayer& seat : Values(played.Game.Players)) {
            if (seat.State == GamePlayerState::Won && players.contains(seat.ID())) {
                _db.Execute("UPDATE clan_war_games SET winning_clan = ? WHERE id = ?",
                            {Id(players.at(seat.ID())), std::int64_t{game.ID}});
                TellWinCounted(season.War.ID, game, players.at(seat.ID()));
                break;
            }
        }
    }
    // Every decided game counts once for its winner.
    const DateTime now = TimeZk::UtcNow();
    for (const ClanWarGame& game :
         Games("war = ? AND winning_clan IS NOT NULL AND counted = 0", {std::int64_t{season.War.ID}})) {
        _db.Execute("UPDATE clan_war_games SET counted = 1 WHERE id = ?", {std::int64_t{game.ID}});
        CountWin(season, *game.WinningClanID, now);
    }
}

void ClanWars::CountWin(const Season& season, ClanIDType clan, DateTime now) {
    const int war = season.War.ID;
    Join(war, clan);
    _db.Execute("UPDATE clan_war_clans SET unassigned_wins = unassigned_wins + 1 WHERE war = ? AND clan = ?",
                {std::int64_t{war}, Id(clan)});
    const int held =
        static_cast<int>(_db.Integer("SELECT COUNT(*) FROM clan_war_territories WHERE war = ? AND clan = ?",
                                     {std::int64_t{war}, Id(clan)})
                             .value_or(0));
    const int wins =
        static_cast<int>(_db.Integer("SELECT unassigned_wins FROM clan_war_clans WHERE war = ? AND clan = ?",
                                     {std::int64_t{war}, Id(clan)})
                             .value_or(0));
    const int needed = season.War.WinsNeededForNextTerritory(held);
    if (wins < needed) {
        return;
    }
    const std::shared_ptr<const MapDetails> map = FindMap(_core.Options, season.War.MapID());
    if (!map) {
        return;
    }
    HashSet<TerritoryIDType> taken, ours;
    {
        Rows rows = _db.Query("SELECT territory, clan FROM clan_war_territories WHERE war = ?", {std::int64_t{war}});
        while (rows.executeStep()) {
            const TerritoryIDType id(rows.getColumn(0).getInt());
            taken.insert(id);
            if (rows.getColumn(1).getInt() == clan.GetValue()) {
                ours.insert(id);
            }
        }
    }
    // A clan grows from what it holds; its first territory lies away from other clans where it can.
    std::vector<TerritoryIDType> next, apart, free;
    for (const TerritoryDetails& territory : Values(map->Territories)) {
        if (taken.contains(territory.ID)) {
            continue;
        }
        free.push_back(territory.ID);
        bool nextToOurs = false, nextToOthers = false;
        for (const TerritoryIDType neighbour : Keys(territory.ConnectedTo)) {
            nextToOurs = nextToOurs || ours.contains(neighbour);
            nextToOthers = nextToOthers || (taken.contains(neighbour) && !ours.contains(neighbour));
        }
        if (nextToOurs) {
            next.push_back(territory.ID);
        } else if (!nextToOthers) {
            apart.push_back(territory.ID);
        }
    }
    const std::vector<TerritoryIDType>& from = !ours.empty() && !next.empty() ? next : !apart.empty() ? apart : free;
    if (from.empty()) {
        return;
    }
    const TerritoryIDType earned = RandomUtility::Random(from);

    // The wins not yet spent on a territory earn this one, and their winners are its contributors.
    std::vector<PlayerIDType> contributors;
    std::string games = "[";
    for (const ClanWarGame& game :
         Games("war = ? AND winning_clan = ? AND counted = 1 AND territory IS NULL", {std::int64_t{war}, Id(clan)})) {
        for (const auto& [player, playerClan] : game.PlayersDict()) {
            if (playerClan == clan && std::ranges::find(contributors, player) == contributors.end()) {
                contributors.push_back(player);
            }
        }
        games += fmt::format("{}{{\"ts\":{}", games.size() > 1 ? "," : "", game.TimeslotID);
        games += game.GameID ? fmt::format(",\"gid\":{}}}", game.GameID->GetValue()) : std::string("}");
        _db.Execute("UPDATE clan_war_games SET territory = ? WHERE id = ?", {Id(earned), std::int64_t{game.ID}});
    }
    _db.Execute("UPDATE clan_wars SET thumbnail_dirty = thumbnail_dirty + 1 WHERE id = ?", {std::int64_t{war}});
    ClanWarTerritory territory;
    territory.SetContributorsList(contributors);
    _db.Execute(
        "INSERT INTO clan_war_territories (war, territory, clan, earned, ordinal, contributors, metadata) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {std::int64_t{war}, Id(earned), Id(clan), now.Ticks(), std::int64_t{held + 1}, territory.Contributors,
         fmt::format(R"({{"Source":"ClanWarWins","Games":{}]}})", games)});
    _db.Execute(
        "UPDATE clan_war_clans SET unassigned_wins = unassigned_wins - ?, "
        "home_territory = COALESCE(home_territory, ?) WHERE war = ? AND clan = ?",
        {std::int64_t{needed}, Id(earned), std::int64_t{war}, Id(clan)});
    GrantCoins(TerritoryRewards(season.War, held + 1), clan, "Clan war territory");
}

void ClanWars::GrantCoins(const std::vector<ClanWarReward>& rewards, ClanIDType clan, std::string_view why) {
    // Coins go to the clan as a whole when they are earned, shared evenly among its members, not to whoever
    // claims first.
    std::vector<PlayerIDType> members;
    {
        Rows rows = _db.Query("SELECT account FROM clan_members WHERE clan = ? ORDER BY joined", {Id(clan)});
        while (rows.executeStep()) {
            members.emplace_back(rows.getColumn(0).getInt());
        }
    }
    for (const ClanWarReward& reward : rewards) {
        if (reward.Type != ClanWarRewardType::FreeCoins || members.empty()) {
            continue;
        }
        const int each = static_cast<int>(std::floor(reward.Value / static_cast<double>(members.size())));
        for (const PlayerIDType member : members) {
            if (each > 0) {
                Coins(_db, _core, _after).Grant(member, each, CoinMovement::FreeGift);
            }
        }
        (void)why;
    }
}

void ClanWars::Finish(const Season& season, DateTime now) {
    const int war = season.War.ID;
    struct Standing {
        ClanIDType Clan;
        int Territories = 0, Wins = 0;
    };
    std::vector<Standing> standings;
    {
        Rows rows = _db.Query(
            "SELECT c.clan, (SELECT COUNT(*) FROM clan_war_territories t WHERE t.war = c.war AND t.clan = c.clan), "
            "(SELECT COUNT(*) FROM clan_war_games g WHERE g.war = c.war AND g.winning_clan = c.clan) "
            "FROM clan_war_clans c WHERE c.war = ? ORDER BY c.clan",
            {std::int64_t{war}});
        while (rows.executeStep()) {
            standings.push_back(
                {ClanIDType(rows.getColumn(0).getInt()), rows.getColumn(1).getInt(), rows.getColumn(2).getInt()});
        }
    }
    std::ranges::stable_sort(standings, [](const Standing& a, const Standing& b) {
        return std::tie(b.Territories, b.Wins) < std::tie(a.Territories, a.Wins);
    });
    for (std::size_t i = 0; i < standings.size(); ++i) {
        const int rank = static_cast<int>(i) + 1;
        _db.Execute("INSERT INTO clan_war_final_ranks (clan, war, rank) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                    {Id(standings[i].Clan), std::int64_t{war}, std::int64_t{rank}});
        GrantCoins(RankRewards(season.War, rank), standings[i].Clan, "Clan war final rank");
    }
    _db.Execute("UPDATE clan_war_timeslots SET started = 1 WHERE war = ? AND started = 0", {std::int64_t{war}});
    _db.Execute("UPDATE clan_wars SET finished = ? WHERE id = ?", {now.Ticks(), std::int64_t{war}});
}

void ClanWars::Process(DateTime now, bool startDefault) {
    const std::optional<ClanWarTimeslot> before = OpenSlotOfRunningSeason();
    _processing = true;
    BringUpToDate(now, startDefault);
    _processing = false;
    TellIfOpenSlotChanged(before ? std::optional(before->ID) : std::nullopt);
}

void ClanWars::BringUpToDate(DateTime now, bool startDefault) {
    std::vector<int> running;
    {
        Rows rows = _db.Query("SELECT id FROM clan_wars WHERE finished IS NULL ORDER BY id");
        while (rows.executeStep()) {
            running.push_back(rows.getColumn(0).getInt());
        }
    }
    if (running.empty() && startDefault) {
        const std::string settings = DefaultSettings();
        StartSeason(settings, DefaultTemplates(), now, TimeSpan::FromDays(kDefaultSeasonDays));
        return;
    }
    for (const int war : running) {
        std::optional<Season> season = FindSeason(war);
        std::vector<ClanWarTimeslot> due;
        {
            Rows rows = _db.Query(
                "SELECT id FROM clan_war_timeslots WHERE war = ? AND started = 0 AND start_time <= ? ORDER BY "
                "start_time",
                {std::int64_t{war}, now.Ticks()});
            std::vector<int> ids;
            while (rows.executeStep()) {
                ids.push_back(rows.getColumn(0).getInt());
            }
            for (const int id : ids) {
                due.push_back(*FindTimeslot(id));
            }
        }
        for (const ClanWarTimeslot& slot : due) {
            StartTimeslot(*season, slot);
        }
        RecordResults(*season);
        if (now >= season->Ends) {
            RecordResults(*season);
            Finish(*season, now);
            const std::string settings = season->War.Settings;
            const TimeSpan length = season->Ends - season->War.CreatedDate;
            StartSeason(settings, season->Templates, now, length);
            continue;
        }
        const DateTime next = NextStart(season->War, now);
        CreateTimeslot(*season, next, now);
        _db.Execute("UPDATE clan_wars SET next_update = ? WHERE id = ?",
                    {std::min(next, season->Ends).Ticks(), std::int64_t{war}});
    }
    // Also what a drawing that failed, or a process that stopped before it drew, left undrawn.
    Rows undrawn = _db.Query("SELECT id FROM clan_wars WHERE thumbnail_dirty > 0 ORDER BY id");
    while (undrawn.executeStep()) {
        DrawAfterCommit(undrawn.getColumn(0).getInt());
    }
}

void ClanWars::DrawAfterCommit(int war) {
    _after.push_back([&core = _core, war] {
        try {
            SeasonPicture::Redraw(core, war);
        } catch (const std::exception& error) {
            core.LogWarning("The picture of clan war season {} could not be drawn: {}", war, error.what());
        }
    });
}

// Reading a season.

std::optional<ClanWarClan> ClanWars::Entry(int war, ClanIDType clan) {
    Rows rows = _db.Query("SELECT color, home_territory FROM clan_war_clans WHERE war = ? AND clan = ?",
                          {std::int64_t{war}, Id(clan)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    ClanWarClan entry{.ClanID = clan, .ClanWarID = war};
    if (!rows.getColumn(0).isNull()) {
        entry.ColorOpt = GameColor::FromIndex(rows.getColumn(0).getInt());
    }
    if (!rows.getColumn(1).isNull()) {
        entry.HomeTerritory = TerritoryIDType(rows.getColumn(1).getInt());
    }
    if (const auto rank = _db.Integer("SELECT rank FROM clan_war_final_ranks WHERE war = ? AND clan = ?",
                                      {std::int64_t{war}, Id(clan)})) {
        entry.FinalRank = static_cast<int>(*rank);
    }
    return entry;
}

std::vector<ClanWarTerritory> ClanWars::Territories(int war, std::optional<ClanIDType> clan) {
    std::vector<ClanWarTerritory> territories;
    Rows rows = _db.Query(
        fmt::format("SELECT territory, clan, earned, contributors, metadata FROM clan_war_territories WHERE war = ? "
                    "{} ORDER BY earned, territory",
                    clan ? "AND clan = ?" : ""),
        clan ? std::vector<SqlValue>{std::int64_t{war}, Id(*clan)} : std::vector<SqlValue>{std::int64_t{war}});
    while (rows.executeStep()) {
        territories.push_back({.ClanID = ClanIDType(rows.getColumn(1).getInt()),
                               .ClanWarID = war,
                               .Contributors = rows.getColumn(3).getString(),
                               .DateEarned = Utc(rows.getColumn(2).getInt64()),
                               .Metadata = rows.getColumn(4).getString(),
                               .TerritoryID = TerritoryIDType(rows.getColumn(0).getInt())});
    }
    return territories;
}

std::vector<ClanWarReward> ClanWars::RankRewards(const ClanWar& war, int rank) {
    std::vector<ClanWarReward> rewards;
    for (const ClanWarReward& reward : war.Rewards()) {
        if (reward.EarnedFromRank() && reward.RankMin <= rank && rank <= reward.RankMax) {
            rewards.push_back(reward);
        }
    }
    return rewards;
}

std::vector<ClanWarReward> ClanWars::TerritoryRewards(const ClanWar& war, int ordinal) {
    std::vector<ClanWarReward> rewards;
    for (const ClanWarReward& reward : war.Rewards()) {
        if (reward.EarnedFromTerritories && reward.NumTerritories == ordinal) {
            rewards.push_back(reward);
        }
    }
    return rewards;
}

std::optional<bool> ClanWars::ClaimedBy(std::optional<PlayerIDType> viewer, int war, int territoryOrRank) {
    if (!viewer) {
        return std::nullopt;
    }
    return _db
        .Integer("SELECT 1 FROM clan_war_claims WHERE account = ? AND war = ? AND territory = ?",
                 {Id(*viewer), std::int64_t{war}, std::int64_t{territoryOrRank}})
        .has_value();
}

Dictionary<PlayerIDType, PlayerInfo2> ClanWars::Infos(const std::vector<PlayerIDType>& players) {
    Dictionary<PlayerIDType, PlayerInfo2> infos;
    Accounts accounts(_db);
    for (const PlayerIDType player : players) {
        if (!infos.contains(player)) {
            if (const std::optional<Account> account = accounts.Find(player)) {
                infos.emplace(player, Info2Of(*account));
            }
        }
    }
    return infos;
}

std::optional<GetClanWarReturn> ClanWars::Get(std::optional<int> war, std::optional<PlayerIDType> viewer) {
    const std::optional<int> id = war ? war : CurrentSeason();
    const std::optional<Season> season = id ? FindSeason(*id) : std::nullopt;
    if (!season) {
        return std::nullopt;
    }
    GetClanWarReturn reply{.MostRecentMidnight = TimeZk::UtcNow().Date().WithKind(DateTimeKind::Utc),
                           .War = season->War};
    if (!season->War.FinishedDate) {
        if (const std::optional<int> open = OpenTimeslot(season->War.ID)) {
            reply.ActiveTimeSlotOpt = Timeslot(*open, viewer);
        }
    }
    const std::optional<ClanIDType> clan = viewer ? ClanOf(*viewer) : std::nullopt;
    if (!clan) {
        return reply;
    }
    reply.YourClanOpt = Entry(season->War.ID, *clan);
    if (reply.YourClanOpt) {
        reply.YourClanTerritories =
            static_cast<int>(_db.Integer("SELECT COUNT(*) FROM clan_war_territories WHERE war = ? AND clan = ?",
                                         {std::int64_t{season->War.ID}, Id(*clan)})
                                 .value_or(0));
        reply.YourClanUnassignedWins =
            static_cast<int>(_db.Integer("SELECT unassigned_wins FROM clan_war_clans WHERE war = ? AND clan = ?",
                                         {std::int64_t{season->War.ID}, Id(*clan)})
                                 .value_or(0));
    }
    // News that this player has not acknowledged: the clan's final ranks in every season, and its territories in
    // this one.
    std::vector<int> ranked;
    {
        Rows rows = _db.Query(
            "SELECT r.war FROM clan_war_final_ranks r JOIN clan_wars w ON w.id = r.war WHERE r.clan = ? AND NOT "
            "EXISTS (SELECT 1 FROM clan_war_claims c WHERE c.account = ? AND c.war = r.war AND c.territory = ?) "
            "ORDER BY r.war",
            {Id(*clan), Id(*viewer), std::int64_t{kFinalRankClaim}});
        while (rows.executeStep()) {
            ranked.push_back(rows.getColumn(0).getInt());
        }
    }
    for (const int rankedWar : ranked) {
        if (auto info = FinalRankInfo(rankedWar, *clan, viewer)) {
            reply.UnclaimedFinalRanks.push_back(std::move(*info));
        }
    }
    for (const ClanWarTerritory& territory : Territories(season->War.ID, *clan)) {
        if (!*ClaimedBy(viewer, season->War.ID, territory.TerritoryID.GetValue())) {
            if (auto info = TerritoryInfo(season->War.ID, territory.TerritoryID, viewer)) {
                reply.UnclaimedTerritories.push_back(std::move(*info));
            }
        }
    }
    return reply;
}

std::optional<ClanWarFinalRankInfo> ClanWars::FinalRankInfo(int war, ClanIDType clan,
                                                            std::optional<PlayerIDType> viewer) {
    const std::optional<Season> season = FindSeason(war);
    const auto rank =
        _db.Integer("SELECT rank FROM clan_war_final_ranks WHERE war = ? AND clan = ?", {std::int64_t{war}, Id(clan)});
    Require(season && rank, ErrorTypes::KeyNotFound);
    return ClanWarFinalRankInfo{
        .Claimed = ClaimedBy(viewer, war, kFinalRankClaim),
        .FinalRank = static_cast<int>(*rank),
        .Rewards = ClanWarReward::SerializeList(RankRewards(season->War, static_cast<int>(*rank))),
        .War = season->War};
}

std::optional<ClanWarTerritoryInfo> ClanWars::TerritoryInfo(int war, TerritoryIDType territoryID,
                                                            std::optional<PlayerIDType> viewer) {
    const std::optional<Season> season = FindSeason(war);
    Require(season.has_value(), ErrorTypes::KeyNotFound);
    Rows rows = _db.Query(
        "SELECT clan, earned, ordinal, contributors, metadata FROM clan_war_territories WHERE war = ? AND "
        "territory = ?",
        {std::int64_t{war}, Id(territoryID)});
    Require(rows.executeStep(), ErrorTypes::KeyNotFound);
    ClanWarTerritory territory{.Contributors = rows.getColumn(3).getString()};
    ClanWarTerritoryInfo info{
        .Claimed = ClaimedBy(viewer, war, territoryID.GetValue()),
        .ClanID = ClanIDType(rows.getColumn(0).getInt()),
        .DateEarned = Utc(rows.getColumn(1).getInt64()),
        .MapID = season->War.MapID(),
        .Metadata = rows.getColumn(4).getString(),
        .Rewards = ClanWarReward::SerializeList(TerritoryRewards(season->War, rows.getColumn(2).getInt())),
        .TerritoryID = territoryID};
    info.Contributors = Infos(territory.ContributorsList());
    return info;
}

std::optional<GetClanWarMapReturn> ClanWars::Map(int war) {
    const std::optional<Season> season = FindSeason(war);
    if (!season) {
        return std::nullopt;
    }
    GetClanWarMapReturn reply{.Territories = Territories(war, std::nullopt), .War = season->War};
    std::vector<ClanIDType> clans;
    {
        Rows rows = _db.Query("SELECT clan FROM clan_war_clans WHERE war = ? ORDER BY clan", {std::int64_t{war}});
        while (rows.executeStep()) {
            clans.emplace_back(rows.getColumn(0).getInt());
        }
    }
    const std::vector<Clan> all = Clans(_db).All();
    for (const ClanIDType clan : clans) {
        reply.ClanWars.push_back(*Entry(war, clan));
        const auto found = std::ranges::find(all, clan, &Clan::ID);
        if (found != all.end()) {
            reply.Clans.push_back(*found);
        }
    }
    std::vector<PlayerIDType> contributors;
    for (const ClanWarTerritory& territory : reply.Territories) {
        for (const PlayerIDType player : territory.ContributorsList()) {
            contributors.push_back(player);
        }
    }
    reply.PlayerMetadata = Infos(contributors);
    return reply;
}

std::optional<GetClanWarClanReturn> ClanWars::ClanGames(int war, ClanIDType clan) {
    if (!FindSeason(war)) {
        return std::nullopt;
    }
    GetClanWarClanReturn reply;
    std::vector<PlayerIDType> players;
    for (ClanWarGame& game : Games("war = ?", {std::int64_t{war}})) {
        const Dictionary<PlayerIDType, ClanIDType> dict = game.PlayersDict();
        if (std::ranges::none_of(Values(dict), [&](ClanIDType of) { return of == clan; })) {
            continue;
        }
        for (const PlayerIDType player : Keys(dict)) {
            players.push_back(player);
        }
        if (!reply.TemplateNames.contains(game.TemplateID)) {
            const auto found = Templates(_db).Find(game.TemplateID);
            reply.TemplateNames.emplace(game.TemplateID, found ? std::string(found->TemplateName) : "Template");
        }
        reply.Games.push_back(std::move(game));
    }
    reply.PlayerMetadata = Infos(players);
    return reply;
}

// Claims.

void ClanWars::Claim(PlayerIDType player, const std::vector<int>& finalRanks,
                     const Dictionary<int, std::vector<TerritoryIDType>>& territories, bool claimingReward) {
    const std::optional<ClanIDType> clan = ClanOf(player);
    Require(clan.has_value(), ErrorTypes::ClanKeyNotFound);
    const auto record = [&](int war, int what) {
        const bool had = _db.Integer("SELECT 1 FROM clan_war_claims WHERE account = ? AND war = ? AND territory = ?",
                                     {Id(player), std::int64_t{war}, std::int64_t{what}})
                             .has_value();
        if (had) {
            // Acknowledging again changes nothing; collecting again is refused, whichever device asks.
            Require(!claimingReward, ErrorTypes::AlreadyClaimed);
            return;
        }
        _db.Execute("INSERT INTO clan_war_claims (account, war, territory, rewarded, at) VALUES (?, ?, ?, ?, ?)",
                    {Id(player), std::int64_t{war}, std::int64_t{what}, std::int64_t{claimingReward ? 1 : 0},
                     TimeZk::UtcNow().Ticks()});
    };
    for (const int war : finalRanks) {
        Require(
            _db.Integer("SELECT 1 FROM clan_war_final_ranks WHERE war = ? AND clan = ?", {std::int64_t{war}, Id(*clan)})
                .has_value(),
            ErrorTypes::KeyNotFound);
        record(war, kFinalRankClaim);
    }
    for (const auto& [war, ids] : territories) {
        for (const TerritoryIDType territory : ids) {
            Require(_db.Integer("SELECT 1 FROM clan_war_territories WHERE war = ? AND territory = ? AND clan = ?",
                                {std::int64_t{war}, Id(territory), Id(*clan)})
                        .has_value(),
                    ErrorTypes::KeyNotFound);
            record(war, territory.GetValue());
        }
    }
}

}  // namespace quorvel::server
