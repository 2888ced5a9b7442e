#include "server/store/kept_reads.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <utility>

#include <fmt/format.h>

namespace quorvel::server {

void KeptReads::Serve(bool serving) {
    const std::unique_lock lock(_mutex);
    _serving = serving;
    DropAllLocked();
}

void KeptReads::Trust(bool trusted) {
    const std::unique_lock lock(_mutex);
    _trusted = trusted;
    DropAllLocked();
}

bool KeptReads::MayKeep(const Account* account, int kind, Epoch readFrom) const {
    return _serving && _trusted && readFrom >= _floor &&
           (kind != KindOf(Of::FullProfile) || readFrom >= _profilesFloor) &&
           (!account || account->Dropped[kind] <= readFrom);
}

bool KeptReads::ShowsSo(Of what, const std::optional<ShownAs>& seen, const std::optional<ShownAs>& now) {
    if (!seen || !now) {
        return false;
    }
    if (what == Of::FullProfile) {
        return seen->Profile == now->Profile;
    }
    return now->Listed && seen->Listed == now->Listed;
}

bool KeptReads::MayShow(const Account* account, Of what, std::optional<ShownAs> as, Epoch readFrom) const {
    // Every drop since the read told that the account is shown as the read saw it: whether the read saw it before
    // those changes or after, it shows what the database holds once they are done, and an undone one changed
    // nothing that it shows.
    if (MayKeep(account, kShownKind, readFrom)) {
        return true;
    }
    return MayKeep(nullptr, kShownKind, readFrom) && account && ShowsSo(what, as, account->ShownNow) &&
           (what == Of::FullProfile ? account->ShownOther : account->ListedOther) <= readFrom;
}

std::optional<KeptReads::SignIn> KeptReads::FindSignIn(const std::string& digest, bool writing) const {
    std::optional<SignIn> signIn;
    {
        const std::shared_lock lock(_mutex);
        if (!_trusted) {
            return std::nullopt;
        }
        const auto found = _signIns.find(digest);
        if (found == _signIns.end()) {
            return std::nullopt;
        }
        signIn = found->second;
    }
    if (writing) {
        // Only the writer adds to what waits for its commit, so nothing is added while it looks.
        const std::scoped_lock lock(_pendingMutex);
        const int account = signIn->ID.GetValue();
        if (std::ranges::any_of(_pending, [&](const auto& drop) {
                return std::get<0>(drop) == account && (std::get<1>(drop) & SignIns) != 0;
            })) {
            return std::nullopt;
        }
    }
    return signIn;
}

void KeptReads::KeepSignIn(const std::string& digest, const SignIn& signIn, Epoch readFrom, bool mayWait) {
    {
        // Every write signs in again inside its own transaction, and almost always reads what is kept already: that
        // is told under the readers' lock, which the store's one writer then need not wait for the readers to give.
        const std::shared_lock lock(_mutex);
        const auto kept = _signIns.find(digest);
        if (kept != _signIns.end() && kept->second == signIn) {
            return;
        }
    }
    // The readers hold the lock shared nearly all the time, and are let in ahead of one who waits for it whole.
    std::unique_lock lock(_mutex, std::defer_lock);
    if (mayWait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        return;
    }
    const auto account = _accounts.find(signIn.ID.GetValue());
    if (!MayKeep(account == _accounts.end() ? nullptr : &account->second, 0, readFrom)) {
        return;
    }
    if (_signIns.size() >= kMostKept || _accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    const auto [kept, added] = _signIns.insert_or_assign(digest, signIn);
    if (added) {
        _accounts[signIn.ID.GetValue()].Digests.push_back(digest);
    }
}

std::shared_ptr<const void> KeptReads::FindValue(PlayerIDType account, Of what) const {
    const std::shared_lock lock(_mutex);
    if (!_trusted) {
        return nullptr;
    }
    const auto found = _accounts.find(account.GetValue());
    if (found == _accounts.end()) {
        return nullptr;
    }
    if (what == Of::FullProfile && found->second.ProfileReadFrom < _profilesFloor) {
        return nullptr;
    }
    const auto value = found->second.Values.find(static_cast<std::uint8_t>(what));
    return value == found->second.Values.end() ? nullptr : value->second;
}

void KeptReads::KeepValue(PlayerIDType account, Of what, std::shared_ptr<const void> value, Epoch readFrom,
                          const std::vector<Showing>& shows) {
    const std::unique_lock lock(_mutex);
    KeepLocked(account.GetValue(), what, std::move(value), readFrom, shows);
}

void KeptReads::KeepLocked(int id, Of what, std::shared_ptr<const void> value, Epoch readFrom,
                           const std::vector<Showing>& shows) {
    const PlayerIDType account(id);
    const auto found = _accounts.find(account.GetValue());
    if (!MayKeep(found == _accounts.end() ? nullptr : &found->second, KindOf(what), readFrom)) {
        return;
    }
    for (const Showing& other : shows) {
        const auto shown = _accounts.find(other.Account.GetValue());
        if (shown != _accounts.end() && !MayShow(&shown->second, what, other.As, readFrom)) {
            return;
        }
    }
    if (_accounts.size() + shows.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    Account& kept = _accounts[account.GetValue()];
    kept.Values[static_cast<std::uint8_t>(what)] = std::move(value);
    if (what == Of::FullProfile) {
        kept.ProfileReadFrom = readFrom;
    }
    for (const Showing& other : shows) {
        // A value may show its own account, as a profile does.
        _accounts[other.Account.GetValue()].Dependents.insert_or_assign(DependentKey(account.GetValue(), what),
                                                                        other.As);
    }
}

void KeptReads::DropLocked(int account, Change change, std::optional<ShownAs> as) {
    if (account == kEveryProfile) {
        if (change & Profile) {
            DropEveryProfileLocked();
        }
        return;
    }
    Account& kept = _accounts[account];
    const Epoch now = ++_epoch;
    // Whether a toast waits is read again after any change of the account, whatever it was.
    kept.Values.erase(static_cast<std::uint8_t>(Of::NoToasts));
    kept.Dropped[KindOf(Of::NoToasts)] = now;
    // A save that tells how the account is shown now changes nothing else of what its profile shows; any other
    // change of its sign-ins (its suspension among them) or of what shows it does.
    const bool profile = (change & Profile) != 0 || ((change & (SignIns | Shown)) != 0 && !as);
    if (change & SignIns) {
        for (const std::string& digest : kept.Digests) {
            _signIns.erase(digest);
        }
        kept.Digests.clear();
        kept.Dropped[0] = now;
    }
    if (change & Mail) {
        kept.Values.erase(static_cast<std::uint8_t>(Of::UnreadMail));
        kept.Dropped[1] = now;
    }
    if (change & Shown) {
        if (!as) {
            // What the account's own list shows may have changed too: its friends, its blocks, its games.
            kept.Values.erase(static_cast<std::uint8_t>(Of::FriendsList));
            kept.Dropped[KindOf(Of::FriendsList)] = now;
            kept.ShownOther = now;
            kept.ListedOther = now;
        } else {
            // The last drop before this one told otherwise, or nothing.
            const Epoch last = kept.Dropped[kShownKind];
            if (!kept.ShownNow || kept.ShownNow->Profile != as->Profile) {
                kept.ShownOther = last;
            }
            if (!as->Listed) {
                kept.ListedOther = now;
            } else if (!kept.ShownNow || kept.ShownNow->Listed != as->Listed) {
                kept.ListedOther = last;
            }
        }
        kept.ShownNow = as;
        kept.Dropped[kShownKind] = now;
        std::erase_if(kept.Dependents, [&](const auto& dependent) {
            if (ShowsSo(static_cast<Of>(dependent.first & 0xFF), dependent.second, as)) {
                return false;
            }
            const auto shows = _accounts.find(static_cast<int>(dependent.first >> 8));
            if (shows != _accounts.end()) {
                shows->second.Values.erase(static_cast<std::uint8_t>(dependent.first & 0xFF));
            }
            return true;
        });
    }
    if (profile) {
        kept.Values.erase(static_cast<std::uint8_t>(Of::FullProfile));
        kept.Dropped[KindOf(Of::FullProfile)] = now;
    }
}

void KeptReads::DropEveryProfileLocked() {
    // Told by every statement that writes what profiles show, on the writer: the floor turns every kept profile
    // stale at once, where erasing each account's took the writer a fifth of its time among thousands kept.
    _profilesFloor = ++_epoch;
}

void KeptReads::DropAllLocked() {
    _signIns.clear();
    _accounts.clear();
    _floor = ++_epoch;
}

bool KeptReads::WritesWhatProfilesShow(std::string_view sql) {
    // What a full profile reads (server/accounts/profile_handlers.cpp) besides the account and its sign-ins, which
    // drop by account, and the games and their members, whose one writer drops the profiles that a change of them
    // shows in.
    static constexpr std::array<std::string_view, 17> kShownTables{
        "profiles",           "past_names",   "games_played",           "ranked_results",
        "quickmatch_ratings", "ladder_teams", "map_families",           "designed_maps",
        "map_feedback",       "clans",        "coin_leaderboard_shown", "templates",
        "level_results",      "tournaments",  "favourite_games",        "favourite_tournaments",
        "server_settings"};
    const auto isWordLetter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    // The table that follows each of the words that name a written one.
    for (const std::string_view head : {"INTO ", "UPDATE ", "DELETE FROM "}) {
        for (std::size_t at = sql.find(head); at != std::string_view::npos; at = sql.find(head, at + 1)) {
            if (at > 0 && isWordLetter(sql[at - 1])) {
                continue;
            }
            std::size_t from = at + head.size();
            while (from < sql.size() && sql[from] == ' ') {
                ++from;
            }
            std::size_t to = from;
            while (to < sql.size() && isWordLetter(sql[to])) {
                ++to;
            }
            const std::string_view table = sql.substr(from, to - from);
            if (std::ranges::find(kShownTables, table) != kShownTables.end()) {
                return true;
            }
        }
    }
    return false;
}

void KeptReads::Drop(PlayerIDType account, Change change, std::optional<ShownAs> as) {
    const std::unique_lock lock(_mutex);
    if (_accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    DropLocked(account.GetValue(), change, as);
}

void KeptReads::DropAll() {
    const std::unique_lock lock(_mutex);
    DropAllLocked();
}

void KeptReads::DropAfterCommit(PlayerIDType account, Change change, std::optional<ShownAs> as) {
    Drop(account, change, as);
    const std::scoped_lock lock(_pendingMutex);
    _pending.emplace_back(account.GetValue(), change, as);
}

void KeptReads::Seen(PlayerIDType account, std::int64_t at) {
    const std::unique_lock lock(_mutex);
    if (_accounts.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    Account& seen = _accounts[account.GetValue()];
    seen.Seen = std::max(seen.Seen, at);
}

void KeptReads::SeenAfterCommit(PlayerIDType account, std::int64_t at) {
    const std::scoped_lock lock(_pendingMutex);
    _pendingKeeps.push_back({.Account = account.GetValue(),
                             .What = Of::FriendsList,
                             .Value = nullptr,
                             .ReadFrom = 0,
                             .Shows = {},
                             .Seen = at});
}

std::int64_t KeptReads::LatestSight(PlayerIDType account) const {
    const std::shared_lock lock(_mutex);
    const auto found = _accounts.find(account.GetValue());
    return found == _accounts.end() ? 0 : found->second.Seen;
}

std::size_t KeptReads::KeepsAfterCommit() {
    const std::scoped_lock lock(_pendingMutex);
    return _pendingKeeps.size();
}

void KeptReads::ForgetKeepsAfterCommit(std::size_t from) {
    const std::scoped_lock lock(_pendingMutex);
    if (from < _pendingKeeps.size()) {
        _pendingKeeps.resize(from);
    }
}

void KeptReads::CommitEnded(bool committed) {
    std::vector<std::tuple<int, Change, std::optional<ShownAs>>> pending;
    std::vector<PendingKeep> keeps;
    {
        const std::scoped_lock lock(_pendingMutex);
        pending.swap(_pending);
        keeps.swap(_pendingKeeps);
    }
    if (pending.empty() && keeps.empty()) {
        return;
    }
    const std::unique_lock lock(_mutex);
    if (_accounts.size() + pending.size() >= kMostKept) {
        DropAllLocked();
        return;
    }
    for (const auto& [account, change, as] : pending) {
        DropLocked(account, change, as);
    }
    // After the commit's drops, so that each keeps only if every drop since its stamp leaves what it shows.
    for (PendingKeep& keep : committed ? keeps : std::vector<PendingKeep>()) {
        if (!keep.Value) {
            Account& seen = _accounts[keep.Account];
            seen.Seen = std::max(seen.Seen, keep.Seen);
            continue;
        }
        KeepLocked(keep.Account, keep.What, std::move(keep.Value), keep.ReadFrom, keep.Shows);
    }
}

void KeptReads::OwnConnectionOpened(int backend) {
    const std::scoped_lock lock(_ownMutex);
    _ownConnections.insert(backend);
}

void KeptReads::OwnConnectionGone(int backend) {
    const std::scoped_lock lock(_ownMutex);
    _ownConnections.erase(backend);
}

bool KeptReads::DropsItselfFor(int backend) const {
    const std::scoped_lock lock(_ownMutex);
    return _ownConnections.contains(backend);
}

bool KeptReads::OutsideChanges(std::int64_t count) {
    const std::unique_lock lock(_mutex);
    if (!_outsideChanges || count > *_outsideChanges) {
        if (_outsideChanges) {
            DropAllLocked();
        }
        _outsideChanges = count;
        return true;
    }
    return count == *_outsideChanges;
}

bool KeptReads::OutsideChangesKnown(std::uint64_t mark) const {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return _knownMark.load() == mark &&
           now - std::chrono::steady_clock::duration(_knownAt.load()) < kOutsideMarkTrusted;
}

void KeptReads::OutsideChangesRead(std::uint64_t mark) {
    // Two transactions that read it at once may leave the older mark, which only has the next one read it again.
    _knownAt = std::chrono::steady_clock::now().time_since_epoch().count();
    _knownMark = mark;
}

namespace {

/// A drop names no maker and no number, since hearing it twice, or one's own, changes nothing.
constexpr std::string_view kDropNoticeHead = "- 0 k ";
/// The word in the place of a change on the line that tells how a list shows an account.
constexpr std::string_view kListedWord = "listed";
/// The word in the place of a change on the line of a sight written.
constexpr std::string_view kSeenWord = "seen";

}  // namespace

std::string KeptReads::DropNotice(PlayerIDType account, Change change, std::optional<ShownAs> as) {
    if (!as) {
        return fmt::format("{}{} {}\n", kDropNoticeHead, account.GetValue(), static_cast<int>(change));
    }
    // How a list shows the account goes on a line of its own before the drop, which a process that reads only the
    // drop passes over: it drops every list that shows the account, as it always did for what it cannot tell.
    std::string notice =
        as->Listed ? fmt::format("{}{} {} {:x}\n", kDropNoticeHead, account.GetValue(), kListedWord, *as->Listed)
                   : std::string();
    notice += fmt::format("{}{} {} {:x}\n", kDropNoticeHead, account.GetValue(), static_cast<int>(change), as->Profile);
    return notice;
}

std::string KeptReads::SeenNotice(PlayerIDType account, std::int64_t at) {
    return fmt::format("{}{} {} {:x}\n", kDropNoticeHead, account.GetValue(), kSeenWord,
                       static_cast<std::uint64_t>(std::max<std::int64_t>(at, 0)));
}

bool KeptReads::IsDropNotice(std::string_view payload) {
    return payload.starts_with(kDropNoticeHead);
}

std::optional<std::vector<KeptReads::Dropped>> KeptReads::ReadDropNotices(std::string_view payload) {
    const auto number = [](std::string_view digits, int base) -> std::optional<std::uint64_t> {
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return value;
    };
    std::vector<Dropped> drops;
    // The list's digest of the line before, for the drop of the same account that follows it.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> listed;
    while (!payload.empty()) {
        const std::size_t end = payload.find('\n');
        if (end == std::string_view::npos || !payload.starts_with(kDropNoticeHead)) {
            return std::nullopt;
        }
        std::string_view words = payload.substr(kDropNoticeHead.size(), end - kDropNoticeHead.size());
        payload.remove_prefix(end + 1);
        // The account, the change and, for a change that tells how the account is shown now, that.
        std::vector<std::string_view> parts;
        while (parts.size() < 4) {
            const std::size_t space = words.find(' ');
            parts.push_back(words.substr(0, space));
            if (space == std::string_view::npos) {
                break;
            }
            words.remove_prefix(space + 1);
        }
        if (parts.size() < 2 || parts.size() > 3) {
            return std::nullopt;
        }
        const std::optional<std::uint64_t> id = number(parts[0], 10);
        if (!id || *id > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
            return std::nullopt;
        }
        if (parts[1] == kListedWord) {
            const std::optional<std::uint64_t> digest = parts.size() == 3 ? number(parts[2], 16) : std::nullopt;
            if (!digest || listed) {
                return std::nullopt;
            }
            listed.emplace(*id, *digest);
            continue;
        }
        if (parts[1] == kSeenWord) {
            const std::optional<std::uint64_t> at = parts.size() == 3 ? number(parts[2], 16) : std::nullopt;
            if (!at || *at > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || listed) {
                return std::nullopt;
            }
            drops.push_back({.Account = PlayerIDType(static_cast<int>(*id)), .Seen = static_cast<std::int64_t>(*at)});
            continue;
        }
        const std::optional<std::uint64_t> change = number(parts[1], 10);
        if (!change || *change < 1 || *change > Everything) {
            return std::nullopt;
        }
        Dropped dropped{.Account = PlayerIDType(static_cast<int>(*id)), .What = static_cast<Change>(*change)};
        if (parts.size() == 3) {
            const std::optional<std::uint64_t> digest = number(parts[2], 16);
            if (!digest || !(dropped.What & Shown)) {
                return std::nullopt;
            }
            dropped.As = ShownAs{.Profile = *digest};
        }
        if (listed) {
            if (listed->first != *id || !dropped.As) {
                return std::nullopt;
            }
            dropped.As->Listed = std::exchange(listed, std::nullopt)->second;
        }
        drops.push_back(dropped);
    }
    if (listed) {
        return std::nullopt;
    }
    return drops;
}

std::size_t KeptReads::SignInsKept() const {
    const std::shared_lock lock(_mutex);
    return _signIns.size();
}

std::size_t KeptReads::ValuesKept() const {
    const std::shared_lock lock(_mutex);
    std::size_t values = 0;
    for (const auto& [id, account] : _accounts) {
        values += account.Values.size();
        const bool stale = account.ProfileReadFrom < _profilesFloor;
        if (stale && account.Values.contains(static_cast<std::uint8_t>(Of::FullProfile))) {
            --values;
        }
    }
    return values;
}

}  // namespace quorvel::server
