#include "server/operating/operator_actions.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/player_reports.hpp"
#include "server/accounts/secrets.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/games/end/game_results.hpp"
#include "server/maps/map_files.hpp"
#include "server/maps/map_store.hpp"
#include "server/net/push_relay.hpp"
#include "server/operating/sanctions.hpp"
#include "server/operating/server_settings.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/achievements/achievement_table.hpp"

namespace quorvel::server {
namespace {

constexpr std::array kRights{
    OperatorRight{"mod-developer", PlayerFlags::ModDevelopmentEnabled, "develop mods"},
    OperatorRight{"map-admin", PlayerFlags::MapAdmin, "make maps public, send them back and retire them"},
    OperatorRight{"idle-debug", PlayerFlags::KelvDebugMode, "open the debug tools of Quorvel Idle"},
    OperatorRight{"report-triage", PlayerFlags::Tier1ReportTriage,
                  "triage what players report of others: close each report or pass it on"},
    OperatorRight{"report-triage-2", PlayerFlags::Tier2ReportTriage, "close the reports that triagers pass on"},
};

constexpr std::array kOperatorTrophies{
    AchievementEnum::BeautifulMap,         AchievementEnum::LogoDesignContest, AchievementEnum::CommunityLadderTrophy,
    AchievementEnum::PlayedDuringPreAlpha, AchievementEnum::PlayedDuringAlpha, AchievementEnum::PlayedDuringBeta,
};

constexpr int kLongestSuspensionDays = 3650;
constexpr int kMostCoinsGranted = 1'000'000;
constexpr int kMostReportsListed = 1000;
constexpr int kMostCoinsHeld = 1'000'000'000;
constexpr std::size_t kLongestReason = 2000;

[[noreturn]] void Refuse(const std::string& why) {
    throw std::invalid_argument(why);
}

Account NamedAccount(Transaction& db, std::string_view name) {
    Accounts accounts(db);
    std::optional<Account> found = accounts.FindByEmail(name);
    if (!found) {
        if (const auto number = SharedUtility::TryParseInt(std::string(name)); number && *number > 0) {
            found = accounts.Find(PlayerIDType(*number));
        }
    }
    if (!found || found->Deleted) {
        Refuse(fmt::format("no account has the address or number {}", name));
    }
    return std::move(*found);
}

std::string Who(const Account& account) {
    return fmt::format("{} (player {})", account.Player.Name.value_or("A player"), account.ID());
}

std::string CheckedReason(const std::string& reason) {
    const std::string trimmed = SharedUtility::SmartTrim(reason);
    if (trimmed.empty()) {
        Refuse("give the reason, which the player reads");
    }
    if (trimmed.size() > kLongestReason) {
        Refuse(fmt::format("the reason is longer than {} bytes", kLongestReason));
    }
    return trimmed;
}

/// Closes the player's sockets on every process that serves a database on PostgreSQL, as a sign-out closes them, by
/// the processes' own notices, which go out as the write commits: none goes on hearing the player's games, clans and
/// chat. A server on SQLite, which this program cannot reach, finds the suspension's row (`EndSocketsOfTheSuspended`).
void EndSocketsOnEveryProcess(Transaction& db, PlayerIDType player) {
    if (!db.OnPostgres()) {
        return;
    }
    const std::string notice =
        PushRelay::Write({.Origin = "operator-" + RandomToken(8), .Number = 1, .Target = player, .EndsSockets = true});
    db.Execute("SELECT pg_notify('quorvel_pushes_' || md5(current_schema()), ?)", {notice});
}

/// Changes the account's record in a write of its own.
template <class Change>
std::string ChangeAccount(Store& store, std::string_view name, Change change) {
    return store.Write([&](Transaction& db) {
        Account account = NamedAccount(db, name);
        std::string said = change(db, account);
        Accounts(db).Save(account);
        return said;
    });
}

}  // namespace

std::span<const OperatorRight> OperatorRights() {
    return kRights;
}

std::string SetRight(Store& store, std::string_view account, const OperatorRight& right, bool enabled) {
    return ChangeAccount(store, account, [&](Transaction&, Account& found) {
        const bool was = found.Player.Flags.IsEnabled(right.Flag);
        found.Player.Flags.Set(right.Flag, enabled);
        if (was == enabled) {
            return fmt::format("{} {} {} already", Who(found), enabled ? "may" : "may not", right.Does);
        }
        return fmt::format("{} {} {}", Who(found), enabled ? "may now" : "may no longer", right.Does);
    });
}

std::string Warn(Store& store, std::string_view account, const std::string& reason) {
    const std::string text = CheckedReason(reason);
    return ChangeAccount(store, account, [&](Transaction& db, Account& found) {
        found.Player.PendingWarningText = text;
        NoteSanction(db, found.ID(), SanctionKind::Warning, text, std::nullopt);
        return fmt::format("{} is warned, and reads it at their next sign-in", Who(found));
    });
}

std::string Suspend(Store& store, std::string_view account, std::optional<int> days, const std::string& reason) {
    if (days && (*days < 1 || *days > kLongestSuspensionDays)) {
        Refuse(fmt::format("a suspension lasts from 1 to {} days", kLongestSuspensionDays));
    }
    const std::string text = CheckedReason(reason);
    const DateTime until = days ? TimeZk::Now() + TimeSpan::FromDays(*days) : DateTime::MaxValue;
    return ChangeAccount(store, account, [&](Transaction& db, Account& found) {
        found.Player.SuspendedUntil = until;
        NoteSanction(db, found.ID(), SanctionKind::Suspension, text, until);
        KeepSuspensionEnd(db, found.ID(), until);
        EndSocketsOnEveryProcess(db, found.ID());
        return days ? fmt::format("{} is suspended until {}", Who(found), ToString(until))
                    : fmt::format("{} is banned", Who(found));
    });
}

std::string LiftSuspension(Store& store, std::string_view account) {
    return ChangeAccount(store, account, [&](Transaction& db, Account& found) {
        if (!found.Player.IsSuspended()) {
            return fmt::format("{} is not suspended", Who(found));
        }
        found.Player.SuspendedUntil = DateTime::MinValue;
        NoteSanction(db, found.ID(), SanctionKind::Lifted, "", std::nullopt);
        KeepSuspensionEnd(db, found.ID(), DateTime::MinValue);
        return fmt::format("{} is no longer suspended", Who(found));
    });
}

std::string GrantCoins(Store& store, std::string_view account, int coins) {
    if (coins < 1 || coins > kMostCoinsGranted) {
        Refuse(fmt::format("grant from 1 to {} coins at a time", kMostCoinsGranted));
    }
    return store.Write([&](Transaction& db) {
        const Account found = NamedAccount(db, account);
        Coins wallet(db);
        const int before = wallet.Balance(found.ID());
        if (before > kMostCoinsHeld - coins) {
            Refuse(fmt::format("{} would hold more than {} coins", Who(found), kMostCoinsHeld));
        }
        wallet.Grant(found.ID(), coins, CoinMovement::FreeGift);
        return fmt::format("{} has {} coins now", Who(found), before + coins);
    });
}

std::string OperatorTrophyNames() {
    std::string names;
    for (const AchievementEnum trophy : kOperatorTrophies) {
        names += fmt::format("{}{}", names.empty() ? "" : ", ", ToString(trophy));
    }
    return names;
}

namespace {

/// One of the trophies that the operator gives, named by its member. Any other achievement is refused: a rule of the
/// game awards it, or nobody can earn it (that of a membership bought, where none is sold).
const Achievement& OperatorTrophy(std::string_view name) {
    const std::optional<AchievementEnum> named = ParseAchievement(name);
    const Achievement* row = named ? AchievementList::TryFromEnum(*named) : nullptr;
    if (!row || std::ranges::find(kOperatorTrophies, row->Enum) == kOperatorTrophies.end()) {
        const std::string given = OperatorTrophyNames();
        Refuse(row ? fmt::format("\"{}\" is not the operator's to give; the operator gives only {}", row->Name, given)
                   : fmt::format("no achievement is named {}; the operator gives {}", name, given));
    }
    return *row;
}

}  // namespace

std::string GrantTrophy(Store& store, std::string_view account, std::string_view trophy) {
    const Achievement& row = OperatorTrophy(trophy);
    return ChangeAccount(store, account, [&](Transaction& db, Account& found) {
        if (!EarnAchievement(db, found, row.Enum, std::nullopt)) {
            return fmt::format("{} holds \"{}\" already", Who(found), row.Name);
        }
        return fmt::format("{} is given \"{}\", and told of it with their next notices", Who(found), row.Name);
    });
}

std::string RevokeTrophy(Store& store, std::string_view account, std::string_view trophy) {
    const Achievement& row = OperatorTrophy(trophy);
    return ChangeAccount(store, account, [&](Transaction& db, Account& found) {
        if (!TakeBackTrophy(db, found, row.Enum)) {
            return fmt::format("{} does not hold \"{}\"", Who(found), row.Name);
        }
        return fmt::format("{} no longer holds \"{}\"", Who(found), row.Name);
    });
}

std::string ResetPassword(Store& store, const ServerOptions& options, std::string_view account) {
    // Twelve random bytes: as many letters as a player types without a mistake, too many to guess.
    const std::string password = RandomToken(12);
    const std::string hash = HashPassword(password, options.Hashing);
    return store.Write([&](Transaction& db) {
        Accounts accounts(db);
        Account found = NamedAccount(db, account);
        if (found.Player.Silent || !found.Email) {
            Refuse(fmt::format("{} signs in without a password", Who(found)));
        }
        found.PasswordHash = hash;
        accounts.Save(found);
        accounts.RevokeTokens(found.ID());
        return fmt::format(
            "{} now signs in with the password {} and is signed out everywhere; tell them to change "
            "it in the settings",
            Who(found), password);
    });
}

std::string NameCreator(Store& store, std::string_view account) {
    return store.Write([&](Transaction& db) {
        const Account found = NamedAccount(db, account);
        SetCreatorAccount(db, found.ID());
        return fmt::format("Players who mail the creator now write to {}", Who(found));
    });
}

std::string RemovePost(Store& store, int thread, int post) {
    return store.Write([&](Transaction& db) {
        if (!Discussions(db).RemovePost(DiscussionIDType(thread), post)) {
            Refuse(fmt::format("thread {} has no post {}", thread, post));
        }
        return fmt::format("Post {} of thread {} is removed", post, thread);
    });
}

namespace {

/// A player's text on one line of the operator's terminal: no line breaks, and no control characters that the
/// terminal would act on.
std::string OnOneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

std::string ListReports(Store& store, int count) {
    if (count < 1 || count > kMostReportsListed) {
        Refuse(fmt::format("list from 1 to {} reports at a time", kMostReportsListed));
    }
    return store.Read([&](Transaction& db) {
        const std::vector<PlayerReport> reports = PlayerReports(db).Newest(count);
        if (reports.empty()) {
            return std::string("No player has reported another");
        }
        Accounts accounts(db);
        const auto name = [&](PlayerIDType id) {
            const std::optional<Account> found = accounts.Find(id);
            return found ? Who(*found) : fmt::format("player {}, since deleted", id);
        };
        std::string lines;
        for (const PlayerReport& report : reports) {
            std::string about;
            if (report.Game) {
                about = fmt::format(" in game {}", *report.Game);
            } else if (report.Discussion) {
                about = fmt::format(" for post {} of thread {}", *report.Post, *report.Discussion);
            }
            // Where the triagers have it, when they have done something with it.
            const std::string_view state = report.Closed                               ? ", closed"
                                           : report.Tier == PlayerReports::kSecondTier ? ", passed on"
                                                                                       : "";
            const DateTime at = report.At;
            lines += fmt::format("{}Report {}, {:04}-{:02}-{:02} {:02}:{:02} UTC{}: {} reports {}{}: {}",
                                 lines.empty() ? "" : "\n", report.ID, at.Year(), at.Month(), at.Day(), at.Hour(),
                                 at.Minute(), state, OnOneLine(name(report.Reporter)), OnOneLine(name(report.Reported)),
                                 about, OnOneLine(report.Reason));
        }
        return lines;
    });
}

std::string RemoveMap(Store& store, const ServerOptions& options, int map, const std::string& reason) {
    const std::string why = CheckedReason(reason);
    std::string removed = store.Write([&](Transaction& db) {
        DesignedMaps maps(db);
        std::optional<DesignedMap> found = maps.Find(MapIDType(map));
        if (!found) {
            Refuse(fmt::format("no map that a player designed has the number {}", map));
        }
        found->Details.StateForClient = MapState::NonUsable;
        found->Details.LastModified = TimeZk::UtcNow();
        // Its designer reads why, and what is left to do, on the page of the map's family.
        if (found->Details.FamilyForClient) {
            MapFamily family = *found->Details.FamilyForClient;
            family.PendingRejection = fmt::format(
                "The server's operator removed the version \"{}\" of this map from use: {}\n\nIt can no longer be "
                "played, changed, copied or published, and its drawing is deleted.  You may delete it, and design a "
                "new map that keeps to the rules.",
                found->Details.VersionForClient.value_or(""), why);
            found->Details.FamilyForClient = family;
            maps.SaveFamily(family);
        }
        maps.Save(*found);
        const std::string name = found->Details.FamilyForClient ? found->Details.FamilyForClient->Name : "";
        return fmt::format("Map {} \"{}\" is removed", map, name);
    });
    // Only once the map is marked unusable, so that a write that fails leaves its files to it.
    RemoveMapFiles(options, MapIDType(map));
    return removed;
}

std::string BackUp(const std::filesystem::path& database, const std::filesystem::path& to) {
    if (database.empty()) {
        Refuse("a database on PostgreSQL is backed up with PostgreSQL's own pg_dump or pg_basebackup");
    }
    std::error_code error;
    if (std::filesystem::equivalent(database, to, error)) {
        Refuse("the backup cannot take the database's own place");
    }
    const std::filesystem::path part = to.string() + ".part";
    std::filesystem::remove(part, error);
    int pages = 0;
    {
        SQLite::Database source(database.string(), SQLite::OPEN_READONLY);
        source.setBusyTimeout(10'000);
        SQLite::Database copy(part.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Backup backup(copy, source);
        // All pages in one step, which reads one view of the database while the server writes beside it.
        backup.executeStep(-1);
        pages = backup.getTotalPageCount();
    }
    std::filesystem::rename(part, to);
    return fmt::format("Backed up {} pages of the database to {}", pages, to.string());
}

std::string ForTheTerminal(std::string_view said) {
    std::string shown;
    shown.reserve(said.size());
    for (const char32_t character : ToCodePoints(said)) {
        if (character != U'\n' &&
            (SharedUtility::IsControlCharacter(character) || SharedUtility::IsInvisibleOrDirectionControl(character))) {
            shown += fmt::format("\\u{{{:04X}}}", static_cast<std::uint32_t>(character));
        } else {
            AppendCodePoint(shown, character);
        }
    }
    return shown;
}

}  // namespace quorvel::server
