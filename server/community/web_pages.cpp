#include "server/community/web_pages.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/level_unlocks.hpp"
#include "server/accounts/login_check.hpp"
#include "server/accounts/player_reports.hpp"
#include "server/accounts/secrets.hpp"
#include "server/community/clans/clans.hpp"
#include "server/ladders/ladders.hpp"
#include "server/mods/mod_performance.hpp"
#include "server/mods/mod_store.hpp"
#include "server/net/rate_limits.hpp"
#include "server/net/server_core.hpp"
#include "server/tournaments/tournament_facts.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/players/player_flags.hpp"

namespace quorvel::server {
namespace {

/// The longest terms of service that are read; the rest is left off.
constexpr std::streamsize kLongestTerms = 200'000;
constexpr int kLadderTeamsShown = 100;

std::string Escaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

/// A text shown as it is written, such as a file of code, under its name.
struct Listing {
    std::string Name;
    std::string Text;
};

/// A page of the title, its paragraphs and its listings, each escaped; a line of a paragraph stays a line.
std::string Page(std::string_view title, const std::vector<std::string>& paragraphs,
                 const std::vector<Listing>& listings = {}, std::string_view markup = {}) {
    std::string body;
    for (const std::string& paragraph : paragraphs) {
        body += "<p>" + ReplaceAll(Escaped(paragraph), "\n", "<br>\n") + "</p>\n";
    }
    for (const Listing& listing : listings) {
        body += "<h2>" + Escaped(listing.Name) + "</h2>\n<pre>" + Escaped(listing.Text) + "</pre>\n";
    }
    body += markup;
    return fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>{0}</title>"
        "<style>body{{font-family:sans-serif;max-width:40em;margin:2em auto;padding:0 1em;line-height:1.5;"
        "background:#15171c;color:#e8e8ec}}\n"
        "pre{{overflow-x:auto;padding:1em;background:#20232a;border-radius:8px}}\n"
        "table{{border-collapse:collapse;width:100%}}th,td{{text-align:left;padding:.4em .6em;"
        "border-bottom:1px solid "
        "#333844;vertical-align:top}}td.open{{color:#7fd98b}}a{{color:#7fb8f0}}</style></head>\n"
        "<body><h1>{0}</h1>\n{1}</body></html>\n",
        Escaped(title), body);
}

/// The value of a name in an address's query, decoded.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    for (const std::string& pair : SharedUtility::SplitOnChar(std::string(query), '&')) {
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && std::string_view(pair).substr(0, equals) == name) {
            return UrlDecode(std::string_view(pair).substr(equals + 1));
        }
    }
    return std::nullopt;
}

std::optional<int> QueryNumber(std::string_view query, std::string_view name) {
    const std::optional<std::string> value = QueryValue(query, name);
    return value ? SharedUtility::TryParseInt(*value) : std::nullopt;
}

std::string NameOf(Transaction& db, std::int64_t account) {
    Rows rows = db.Query("SELECT name FROM accounts WHERE id = ?", {account});
    return rows.executeStep() && !rows.getColumn(0).isNull() ? rows.getColumn(0).getString() : "(unknown player)";
}

std::optional<std::string> TermsOfService(const ServerOptions& options) {
    std::ifstream file(options.DataDir / "terms-of-service.txt", std::ios::binary);
    if (!file) {
        return Page("Terms of service", {"The operator of this server has not written terms of service yet."});
    }
    std::string text(static_cast<std::size_t>(kLongestTerms), '\0');
    file.read(text.data(), kLongestTerms);
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::vector<std::string> paragraphs;
    for (const std::string& paragraph : Split(ReplaceAll(text, "\r\n", "\n"), "\n\n")) {
        if (!Trim(paragraph).empty()) {
            paragraphs.emplace_back(Trim(paragraph));
        }
    }
    return Page("Terms of service", paragraphs);
}

std::optional<std::string> ClanPage(Transaction& db, std::string_view query) {
    const std::optional<int> id = QueryNumber(query, "ID");
    const std::optional<ClanForClient> clan = id ? Clans(db).ForClient(ClanIDType(*id), std::nullopt) : std::nullopt;
    if (!clan) {
        return std::nullopt;
    }
    std::vector<std::string> paragraphs;
    if (!clan->ClanData.Tagline.empty()) {
        paragraphs.push_back(clan->ClanData.Tagline);
    }
    if (!clan->ClanData.Bio.empty()) {
        paragraphs.push_back(clan->ClanData.Bio);
    }
    std::string members =
        fmt::format("{} {}:", clan->PlayerIDs.size(), clan->PlayerIDs.size() == 1 ? "member" : "members");
    for (const PlayerIDType member : clan->PlayerIDs) {
        members += "\n" + NameOf(db, member.GetValue());
    }
    paragraphs.push_back(members);
    return Page(clan->Clan.Name, paragraphs);
}

std::string_view GameStateText(GameState state) {
    switch (state) {
        case GameState::WaitingForPlayers: return "Waiting for players to join.";
        case GameState::Playing:
        case GameState::DistributingTerritories: return "Being played.";
        case GameState::Finished: return "Finished.";
    }
    return "";
}

std::string_view SeatText(GamePlayerState state) {
    switch (state) {
        case GamePlayerState::Invited: return "invited";
        case GamePlayerState::Playing: return "playing";
        case GamePlayerState::Eliminated: return "eliminated";
        case GamePlayerState::Won: return "won";
        case GamePlayerState::SurrenderAccepted: return "surrendered";
        case GamePlayerState::Booted: return "booted";
        case GamePlayerState::EndedByVote: return "ended by vote";
        case GamePlayerState::Declined:
        case GamePlayerState::RemovedByHost: break;
    }
    return {};
}

/// The page of a game's link, opened in a browser: what the game is, and how to open it in the game. What the
/// lobby keeps to its players, such as an invite code, is not on it.
std::optional<std::string> GamePage(Transaction& db, std::string_view query) {
    const std::optional<int> id = QueryNumber(query, "GameID");
    if (!id) {
        return std::nullopt;
    }
    Rows game = db.Query("SELECT name, state FROM games WHERE id = ?", {std::int64_t{*id}});
    if (!game.executeStep()) {
        return std::nullopt;
    }
    const std::string name = game.getColumn(0).getString();
    std::vector<std::string> paragraphs{std::string(GameStateText(static_cast<GameState>(game.getColumn(1).getInt())))};
    std::string seats;
    Rows members = db.Query(
        "SELECT a.name, m.state FROM game_members m JOIN accounts a ON a.id = m.account WHERE m.game = ? "
        "ORDER BY m.team, a.id",
        {std::int64_t{*id}});
    int count = 0;
    while (members.executeStep()) {
        const std::string_view seat = SeatText(static_cast<GamePlayerState>(members.getColumn(1).getInt()));
        if (seat.empty()) {
            continue;
        }
        const std::string who = members.getColumn(0).isNull() ? "(unnamed player)" : members.getColumn(0).getString();
        seats += fmt::format("\n{} ({})", who, seat);
        ++count;
    }
    if (count > 0) {
        paragraphs.push_back(fmt::format("{} {}:{}", count, count == 1 ? "player" : "players", seats));
    }
    paragraphs.emplace_back(
        "To play or watch this game, open Quorvel, choose \"Go to a link\" (Ctrl+G) and paste this page's address.");
    return Page(name, paragraphs);
}

/// The page of a tournament's link, opened in a browser, as a game's is.
std::optional<std::string> TournamentPage(ServerCore& core, Transaction& db, std::string_view query) {
    const std::optional<int> id = QueryNumber(query, "ID");
    const std::optional<TournamentFacts> t = id ? FactsOfTournament(core, db, *id) : std::nullopt;
    if (!t) {
        return std::nullopt;
    }
    const auto state = [&t]() -> std::string_view {
        switch (t->State) {
            case TournamentState::WaitingForPlayers: return "Waiting for players to join.";
            case TournamentState::Playing: return "Being played.";
            case TournamentState::Finished: return "Finished.";
            case TournamentState::Cancelled: return "Cancelled.";
        }
        return "";
    };
    return Page(t->Name,
                {std::string(state()), fmt::format("{} {}.", t->Players, t->Players == 1 ? "player" : "players"),
                 "To see this tournament, open Quorvel, choose \"Go to a link\" (Ctrl+G) and paste this "
                 "page's address."});
}

std::optional<std::string> LadderPage(Transaction& db, std::string_view query) {
    const std::optional<std::string> name = QueryValue(query, "Ladder");
    if (!name) {
        return std::nullopt;
    }
    std::vector<Ladder> known(Ladder::All().begin(), Ladder::All().end());
    known.push_back(Ladder::RealTimeLadder());
    for (const Ladder& each : known) {
        if (EnumName(each.Type) != *name) {
            continue;
        }
        Dictionary<LadderTeamIDType, std::string> names;
        const CommunityTabLadder ladder = Ladders(db).Section(each.ID(), names);
        std::string rankings = ladder.Teams.empty() ? "No team has played yet." : "Rank, team and rating:";
        for (const LadderTeam& team : ladder.Teams | std::views::take(kLadderTeamsShown)) {
            rankings += fmt::format("\n{}. {} ({})", team.CurrentRank, names.at(team.ID), team.CurrentRating);
        }
        return Page(fmt::format("{} Ladder", each.Name), {rankings});
    }
    return std::nullopt;
}

std::optional<std::string> LadderTeamPage(Transaction& db, std::string_view query) {
    const std::optional<int> id = QueryNumber(query, "LadderTeamID");
    if (!id) {
        return std::nullopt;
    }
    Rows rows = db.Query("SELECT ladder, account, rating FROM ladder_teams WHERE id = ?", {std::int64_t{*id}});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    const std::optional<Ladder> ladder = Ladder::TryFromID(LadderIDType(rows.getColumn(0).getInt()));
    if (!ladder) {
        return std::nullopt;
    }
    return Page(NameOf(db, rows.getColumn(1).getInt64()),
                {fmt::format("Rated {} on the {} Ladder.", rows.getColumn(2).getInt(), ladder->Name)});
}

/// A profile's address holds the player's number inside the four digits of their token, so that numbers alone do
/// not walk the players; and a link that names nobody holds its address and that number back, the right link
/// too while the wait runs (`RateLimits::ProfileLinks`), so that ten thousand tries cannot find the digits.
std::optional<std::string> ProfilePage(ServerCore& core, std::string_view query, std::string_view from) {
    const std::optional<std::string> token = QueryValue(query, "p");
    if (!token || token->size() < 5 || !std::ranges::all_of(*token, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::optional<int> id = SharedUtility::TryParseInt(token->substr(2, token->size() - 4));
    const std::optional<int> digits =
        SharedUtility::TryParseInt(token->substr(0, 2) + token->substr(token->size() - 2));
    Backoffs& misses = core.Limits.ProfileLinks;
    const std::string address = "address " + AddressKey(from);
    const std::string player = fmt::format("player {}", id.value_or(0));
    const Wait wait = std::max(misses.WaitFor(address), misses.WaitFor(player));
    if (wait) {
        return Page("Too many attempts",
                    {fmt::format("Too many profile links from your network named nobody. Try again in {} s.",
                                 static_cast<int>(std::ceil(wait->TotalSeconds())))});
    }
    const std::optional<Account> account =
        id ? core.Db.Read([&](Transaction& db) { return Accounts(db).Find(PlayerIDType(*id)); }) : std::nullopt;
    if (!account || account->Player.ProfileToken != digits || !account->Player.Name) {
        misses.Failed(address);
        misses.Failed(player);
        return std::nullopt;
    }
    return core.Db.Read([&](Transaction& db) {
        std::vector<std::string> paragraphs{fmt::format("Level {}.", account->Player.Level)};
        if (const auto clan = Clans(db).ClanOf(account->Player)) {
            paragraphs.push_back("Member of the clan " + clan->Name + ".");
        }
        return std::optional(Page(*account->Player.Name, paragraphs));
    });
}

/// A published mod's page: what it is, and the source of its code as every game that plays it runs it. The other
/// files, such as pictures, are listed by name. A mod in development has no page.
std::optional<std::string> ModPage(Transaction& db, std::string_view query) {
    const std::optional<int> id = QueryNumber(query, "ModID");
    const std::optional<Mod> mod = id ? Mods(db).Find(ModIDType(*id)) : std::nullopt;
    if (!mod || mod->IsDevelopmentMod()) {
        return std::nullopt;
    }
    std::vector<std::string> paragraphs{fmt::format("A mod by {}.", NameOf(db, mod->CreatedBy.GetValue()))};
    if (!mod->Description.empty()) {
        paragraphs.push_back(mod->Description);
    }
    std::vector<Listing> listings;
    for (const auto& [name, file] : mod->CodeFiles()) {
        listings.push_back({.Name = name, .Text = file.Code});
    }
    if (!mod->OtherFiles().empty()) {
        paragraphs.push_back(fmt::format("Its other files: {}.", fmt::join(Keys(mod->OtherFiles()), ", ")));
    }
    return Page(mod->Name, paragraphs, listings);
}

/// What each function of a published mod took in the games that this server hosted in the last 30 days, which its
/// author opens from the mod's edit dialog. The figures say nothing that the mod's public code does not, so the page
/// is as public as the mod's own; a mod in development has none.
std::optional<std::string> ModPerformancePage(Transaction& db, std::string_view query) {
    const std::optional<int> id = QueryNumber(query, "ModID");
    const std::optional<Mod> mod = id ? Mods(db).Find(ModIDType(*id)) : std::nullopt;
    if (!mod || mod->IsDevelopmentMod()) {
        return std::nullopt;
    }
    const std::string title = "Performance of " + mod->Name;
    const std::vector<ModFunctionTotal> totals = RecentModPerformance(db, mod->ID);
    if (totals.empty()) {
        return Page(title, {"No game on this server has run this mod's functions in the last 30 days."});
    }
    std::int64_t calls = 0;
    std::string table =
        "<table>\n<tr><th>Function</th><th>Calls</th><th>Time in all</th><th>Time on average</th></tr>\n";
    for (const ModFunctionTotal& total : totals) {
        calls += total.Times;
        const double average = total.Times == 0 ? 0 : total.Spent / static_cast<double>(total.Times);
        table += fmt::format("<tr><td>{}</td><td>{}</td><td>{} ms</td><td>{} ms</td></tr>\n", Escaped(total.Function),
                             SharedUtility::ToCommaString(total.Times), ZkUtility::FormatFloat(total.Spent, 0),
                             ZkUtility::FormatFloat(average, 2));
    }
    table += "</table>\n";
    return Page(title,
                {fmt::format("The games that this server hosted in the last 30 days called this mod's functions {} "
                             "{}. Each call is timed in whole milliseconds, so a call that takes less counts none.",
                             SharedUtility::ToCommaString(calls), calls == 1 ? "time" : "times")},
                {}, table);
}

/// What each level opens. The reader whom the page's link or the "AuthToken" cookie names is told their own level
/// and what is open to them; with "RequireAuth=1" a reader whom neither names is told how to sign in.
std::optional<std::string> UnlockablesPage(Transaction& db, std::string_view query,
                                           std::optional<PlayerIDType> reader) {
    const std::optional<Account> account = reader ? Accounts(db).Find(*reader) : std::nullopt;
    std::vector<std::string> paragraphs{
        "Settings of a new game open as you reach levels. You earn points toward your next level by winning games "
        "against other players and by earning achievements."};
    if (account && !account->Deleted) {
        paragraphs.push_back(fmt::format("{}, you are level {}.", account->Player.Name.value_or("You"),
                                         std::max(account->Player.Level, 1)));
    } else if (QueryValue(query, "Link")) {
        paragraphs.emplace_back(
            "This link has been used already or is too old. Open this page from the game again to see what is open "
            "to you.");
    } else if (QueryValue(query, "RequireAuth") == "1") {
        paragraphs.emplace_back("Sign in to the game and open this page from it again to see what is open to you.");
    }
    std::string table = "<table>\n<tr><th>Level</th><th>Setting</th><th>What it lets you do</th>";
    if (account) {
        table += "<th>For you</th>";
    }
    table += "</tr>\n";
    for (const LevelUnlock& unlock : OpenToEveryone()) {
        table +=
            fmt::format("<tr><td>Any</td><td>{}</td><td>{}</td>", Escaped(unlock.Name), Escaped(unlock.Description));
        if (account) {
            table += "<td class=\"open\">Open</td>";
        }
        table += "</tr>\n";
    }
    for (const LevelUnlock& unlock : LevelUnlocks()) {
        table += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td>", unlock.Level, Escaped(unlock.Name),
                             Escaped(unlock.Description));
        if (account) {
            table += account->Player.Flags.IsEnabled(unlock.Flag, false)
                         ? std::string("<td class=\"open\">Open</td>")
                         : fmt::format("<td>Locked until level {}</td>", unlock.Level);
        }
        table += "</tr>\n";
    }
    table += "</table>\n";
    return Page("Unlockables", paragraphs, {}, table);
}

/// Each tier's page of the reports that wait for it, and the flag of the triagers who read it.
struct TriagePage {
    std::string_view Path;
    int Tier;
    PlayerFlags Flag;
    std::string_view Title;
};
constexpr TriagePage kTriagePages[] = {
    {kFirstTierReportsPath, PlayerReports::kFirstTier, PlayerFlags::Tier1ReportTriage, "Reports"},
    {kSecondTierReportsPath, PlayerReports::kSecondTier, PlayerFlags::Tier2ReportTriage, "Reports passed on"},
};
/// So many reports a page lists, the oldest first; the rest show as the first are closed.
constexpr int kReportsListed = 50;
/// More than a player's number and a token take.
constexpr std::size_t kLongestCountsForm = 4096;

std::string UtcText(DateTime at) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02} UTC", at.Year(), at.Month(), at.Day(), at.Hour(), at.Minute());
}

/// What a triager did from the page's last showing, told at the top of the next.
std::optional<std::string> TriageAction(PlayerReports& reports, const TriagePage& page, PlayerIDType triager,
                                        std::string_view query) {
    if (const std::optional<std::string> close = QueryValue(query, "Close")) {
        const std::optional<std::int64_t> id = SharedUtility::TryParseLong(*close);
        return id && reports.Close(*id, page.Tier, triager) ? fmt::format("Report {} is closed.", *id)
                                                            : fmt::format("Report {} no longer waits here.", *close);
    }
    if (const std::optional<std::string> pass = QueryValue(query, "PassOn");
        pass && page.Tier == PlayerReports::kFirstTier) {
        const std::optional<std::int64_t> id = SharedUtility::TryParseLong(*pass);
        return id && reports.PassOn(*id, triager) ? fmt::format("Report {} is passed on to the second tier.", *id)
                                                  : fmt::format("Report {} no longer waits here.", *pass);
    }
    return std::nullopt;
}

/// The reports that wait at the page's tier, for the triager whom the page's link names, with a way to close each
/// and, at the first tier, to pass it on. Each showing gives the next link, which its actions carry: a link is good
/// once, so an address copied from the browser acts for no one else.
std::string ReportsPage(Transaction& db, const TriagePage& page, std::string_view query) {
    const std::optional<std::string> link = QueryValue(query, "Link");
    const std::optional<PlayerIDType> reader = link ? Accounts(db).RedeemPageLink(*link, page.Path) : std::nullopt;
    const std::optional<Account> triager = reader ? Accounts(db).Find(*reader) : std::nullopt;
    if (!triager || triager->Deleted || !triager->Player.Flags.IsEnabled(page.Flag)) {
        return Page(page.Title,
                    {link ? "This link has been used already, is too old, or does not name a triager. Open the "
                            "reports again from the account menu of the game."
                          : "Open the reports from the account menu of the game."});
    }
    PlayerReports reports(db);
    std::vector<std::string> paragraphs;
    if (std::optional<std::string> done = TriageAction(reports, page, *reader, query)) {
        paragraphs.push_back(std::move(*done));
    }
    const int waiting = reports.Waiting(page.Tier);
    paragraphs.push_back(waiting == 0   ? std::string("No report waits for you.")
                         : waiting == 1 ? std::string("1 report waits for you.")
                                        : fmt::format("{} reports wait for you, the oldest first.", waiting));
    if (waiting == 0) {
        return Page(page.Title, paragraphs);
    }
    const std::string next =
        fmt::format("{}?Link={}", page.Path, UrlEncode(Accounts(db).IssuePageLink(*reader, page.Path)));
    std::string table =
        "<table>\n<tr><th>Report</th><th>Filed</th><th>By</th><th>Of</th><th>About</th>"
        "<th>Reason</th><th></th></tr>\n";
    for (const PlayerReport& report : reports.WaitingAt(page.Tier, kReportsListed)) {
        std::string about = "The player in general";
        if (report.Game) {
            about = fmt::format("Game {}", report.Game->GetValue());
        } else if (report.Discussion && report.Post) {
            about = fmt::format("Post {} of thread {}", *report.Post, report.Discussion->GetValue());
        }
        std::string actions = fmt::format("<a href=\"{}&amp;Close={}\">Close</a>", Escaped(next), report.ID);
        if (report.Reporter == *reader || report.Reported == *reader) {
            actions = "Yours: another triager decides";
        } else if (page.Tier == PlayerReports::kFirstTier) {
            actions += fmt::format(" <a href=\"{}&amp;PassOn={}\">Pass on</a>", Escaped(next), report.ID);
        }
        table += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td></tr>\n",
                             report.ID, UtcText(report.At), Escaped(NameOf(db, report.Reporter.GetValue())),
                             Escaped(NameOf(db, report.Reported.GetValue())), Escaped(about),
                             ReplaceAll(Escaped(report.Reason), "\n", "<br>"), actions);
    }
    table += "</table>\n";
    return Page(page.Title, paragraphs, {}, table);
}

/// How many reports wait for the triager whom the posted form names; nothing for a form that names no triager.
std::optional<std::string> ReportCounts(Transaction& db, std::string_view form) {
    if (form.size() > kLongestCountsForm) {
        return std::nullopt;
    }
    const std::optional<std::string> number = QueryValue(form, "pid");
    const std::optional<int> id = number ? SharedUtility::TryParseInt(*number) : std::nullopt;
    const std::optional<std::string> token = QueryValue(form, "Auth");
    const std::shared_ptr<Account> triager = id && token ? PlayerOfToken(db, PlayerIDType(*id), *token) : nullptr;
    if (!triager || !triager->Player.Flags.IsEnabled(PlayerFlags::Tier1ReportTriage)) {
        return std::nullopt;
    }
    PlayerReports reports(db);
    std::string counts = fmt::format("{{\"Tier1Reports\":{}", reports.Waiting(PlayerReports::kFirstTier));
    if (triager->Player.Flags.IsEnabled(PlayerFlags::Tier2ReportTriage)) {
        counts += fmt::format(",\"Tier2Reports\":{}", reports.Waiting(PlayerReports::kSecondTier));
    }
    return counts + "}";
}

/// The account that a reset link names while it lasts, leaving it unused.
std::optional<PlayerIDType> ResetLinkOwner(Transaction& db, std::string_view link) {
    const auto owner = db.Integer("SELECT account FROM page_links WHERE digest = ? AND path = ? AND expires > ?",
                                  {TokenDigest(link), std::string(kResetPasswordPath), TimeZk::UtcNow().Ticks()});
    return owner ? std::optional(PlayerIDType(static_cast<int>(*owner))) : std::nullopt;
}

/// Uses the link up and gives its account a new password, which it returns, signing out every device; nothing for a
/// link that is unknown, used or over.
std::optional<std::string> ResetPasswordByLink(ServerCore& core, std::string_view link) {
    const std::optional<PlayerIDType> owner = core.Db.Read([&](Transaction& db) { return ResetLinkOwner(db, link); });
    if (!owner) {
        return std::nullopt;
    }
    // Hashed before the write, which then holds the store no longer than a save takes.
    const std::string password = RandomToken(12);
    const std::string hash = HashPassword(password, core.Options.Hashing);
    return core.Db.Write([&](Transaction& db) -> std::optional<std::string> {
        Accounts accounts(db);
        const std::optional<PlayerIDType> redeemed = accounts.RedeemPageLink(link, kResetPasswordPath);
        std::optional<Account> found = redeemed ? accounts.Find(*redeemed) : std::nullopt;
        if (!found || found->Deleted || found->Player.Silent) {
            return std::nullopt;
        }
        found->PasswordHash = hash;
        accounts.Save(*found);
        accounts.RevokeTokens(found->ID());
        return password;
    });
}

/// The page of a reset link from mail: it asks first, since a mail's links may be opened by more than its reader,
/// then gives the new password once.
std::optional<std::string> ResetPasswordPage(ServerCore& core, std::string_view query) {
    constexpr std::string_view kTitle = "Reset your password";
    const std::optional<std::string> link = QueryValue(query, "Link");
    const std::string over =
        "This link has been used already or is too old. Ask for another from the sign-in screen of the game, with "
        "\"Forgot your password?\".";
    if (!link) {
        return Page(kTitle, {over});
    }
    if (QueryValue(query, "Confirm") == "1") {
        const std::optional<std::string> password = ResetPasswordByLink(core, *link);
        if (!password) {
            return Page(kTitle, {over});
        }
        return Page(kTitle, {"Your password is now:", *password,
                             "Sign in with it, then choose a password of your own in the settings of the game. "
                             "Every device that was signed in to your account has been signed out."});
    }
    if (!core.Db.Read([&](Transaction& db) { return ResetLinkOwner(db, *link); })) {
        return Page(kTitle, {over});
    }
    return Page(kTitle,
                {"A new password will be made for your account and shown here once. Every device that is signed in "
                 "to it will be signed out."},
                {},
                fmt::format("<p><a href=\"{}?Link={}&amp;Confirm=1\">Reset my password</a></p>\n", kResetPasswordPath,
                            Escaped(UrlEncode(*link))));
}

}  // namespace

bool TakesPageLink(std::string_view path) {
    return path == kUnlockablesPath || path == kFirstTierReportsPath || path == kSecondTierReportsPath;
}

void AddWebPages(ServerCore& core) {
    core.Pages.emplace("/TermsOfService", [&core](std::string_view, std::string_view, std::string_view) {
        return TermsOfService(core.Options);
    });
    const auto read = [&core](auto page) {
        return [&core, page](std::string_view query, std::string_view, std::string_view) {
            return core.Db.Read([&](Transaction& db) { return page(db, query); });
        };
    };
    core.Pages.emplace("/Clans/", read(ClanPage));
    core.Pages.emplace("/Clans", read(ClanPage));
    core.Pages.emplace("/MultiPlayer", read(GamePage));
    core.Pages.emplace("/MultiPlayer/Tournament", [&core](std::string_view query, std::string_view, std::string_view) {
        return core.Db.Read([&](Transaction& db) { return TournamentPage(core, db, query); });
    });
    core.Pages.emplace("/Ladder", read(LadderPage));
    core.Pages.emplace("/LadderTeam", read(LadderTeamPage));
    core.Pages.emplace("/Profile", [&core](std::string_view query, std::string_view, std::string_view from) {
        return ProfilePage(core, query, from);
    });
    core.Pages.emplace("/Mod", read(ModPage));
    core.Pages.emplace(
        std::string(kResetPasswordPath),
        [&core](std::string_view query, std::string_view, std::string_view) { return ResetPasswordPage(core, query); });
    core.Pages.emplace(std::string(kModPerformancePath), read(ModPerformancePage));
    // The game opens the page in a browser, which holds no sign-in: the link that it asks for names its player
    // there once, and is used up as the page is read.
    for (const TriagePage& page : kTriagePages) {
        core.Pages.emplace(
            std::string(page.Path), [&core, &page](std::string_view query, std::string_view, std::string_view) {
                return std::optional(core.Db.Write([&](Transaction& db) { return ReportsPage(db, page, query); }));
            });
    }
    core.Forms.emplace(std::string(kReportCountsPath), [&core](std::string_view form) {
        return core.Db.Read([&](Transaction& db) { return ReportCounts(db, form); });
    });
    core.Pages.emplace(
        std::string(kUnlockablesPath), [&core](std::string_view query, std::string_view cookies, std::string_view) {
            if (const std::optional<std::string> link = QueryValue(query, "Link")) {
                return core.Db.Write([&](Transaction& db) {
                    return UnlockablesPage(db, query, Accounts(db).RedeemPageLink(*link, kUnlockablesPath));
                });
            }
            return core.Db.Read([&](Transaction& db) { return UnlockablesPage(db, query, CookiePlayer(db, cookies)); });
        });
}

}  // namespace quorvel::server
