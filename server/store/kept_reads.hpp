#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "shared/foundation/core/ids.hpp"

namespace quorvel::server {

class Transaction;

/// What the process keeps of the reads that every request repeats while nothing they read has changed: a token's
/// sign-in, and what is kept of each account (its unread mail, that no toast waits for it, and the like), so that the
/// database is asked only when something changed.
///
/// Exactly, or not at all. Every write that changes what a kept read shows drops the account's kept reads
/// (`Transaction::DropKept`): at once, and again once its commit has ended, before anyone is told of it, so that its
/// writer reads back what it wrote. A read keeps what it read only if nothing of the account was dropped since its
/// transaction began (`Transaction::KeptFrom`, taken before its first statement): a read that raced a change, and
/// so may have read the state before it, keeps nothing.
///
/// Other processes on the same database are told inside the writing transaction, which delivers the notice at its
/// commit (`Transaction::DropKept`), and drop what they keep as they hear it; a process that cannot hear them keeps
/// nothing (`Trust`). On a SQLite file the writes of another program, such as the operator's, are counted in the file
/// itself, and the first look into what is kept in each transaction reads that count (`Transaction::LooksIntoKept`).
class KeptReads {
public:
    using Epoch = std::uint64_t;

    /// Past so many kept sign-ins, or accounts with something kept or dropped, the whole is dropped and starts again,
    /// so that what is kept stays within some tens of megabytes.
    static constexpr std::size_t kMostKept = 200'000;

    /// Of a token that signs its account in: what every request's sign-in reads.
    struct SignIn {
        PlayerIDType ID;
        std::optional<std::string> Email;
        bool Silent = false;
        std::optional<std::int64_t> SuspendedUntil;
        /// When the token was given and last noted as used, in ticks.
        std::int64_t Created = 0;
        std::int64_t LastUsed = 0;

        bool operator==(const SignIn&) const = default;
    };

    /// What else is kept of an account, each a value of its own type. `NoToasts` is kept only while none waits, and
    /// goes with any change of the account: the writers of toasts drop its mail (`Mail`) as they write them.
    enum class Of : std::uint8_t { UnreadMail, FriendsList, FullProfile, NoToasts };
    /// What a change of an account drops: its sign-ins, its unread mail, what shows the account (its own friends
    /// list and profile, and the lists of others that show it), or what its profile shows from elsewhere than its
    /// account. A drop of one holds back no keep of the others; a profile goes with any of them but the mail.
    enum Change : std::uint8_t { SignIns = 1, Mail = 2, Shown = 4, Profile = 8, Everything = 15 };
    /// The account that a drop of `Profile` names for every account's profile, as a write of a table that any
    /// profile may show (`Transaction::Execute`) drops them.
    static constexpr int kEveryProfile = 0;

    /// What the lists of others and the account's profile show of its account, as digests (`ShownAs` of the
    /// accounts): what a profile shows, and what a list shows, its entry alone. A save of the account tells them with
    /// its drop: what shows the account as it is now stays, a list whose entry is as it was through a change that only
    /// a profile shows (an achievement, points), and so does the account's own list, which shows others. A drop of
    /// what shows an account that tells none drops every list that shows it, its own and its profile.
    struct ShownAs {
        std::uint64_t Profile = 0;
        /// Absent from the drops of a process that tells only the first, which drop every list that shows the account.
        std::optional<std::uint64_t> Listed;
        bool operator==(const ShownAs&) const = default;
    };
    /// An account that a kept value shows, and how, where the reader knows.
    struct Showing {
        // Implicit, so that a value that shows accounts without knowing how can name them alone.
        Showing(PlayerIDType account, std::optional<ShownAs> as = std::nullopt) : Account(account), As(as) {}
        PlayerIDType Account;
        std::optional<ShownAs> As;
    };
    /// What a drop notice names: a drop, or a sight of the account that a commit wrote (`Seen`).
    struct Dropped {
        PlayerIDType Account;
        Change What = Everything;
        std::optional<ShownAs> As;
        std::optional<std::int64_t> Seen;
        bool operator==(const Dropped&) const = default;
    };

    /// Whether this process keeps reads at all: a server does; a program that only writes, such as the operator's,
    /// keeps nothing and tells a server beside it on the same file of every change (`Transaction::DropKept`).
    void Serve(bool serving);
    bool Serving() const { return _serving.load(); }
    /// Whether the changes of the other processes on the database reach this one. While they do not, nothing is
    /// kept; each change of it drops everything kept, since what changed meanwhile is not known.
    void Trust(bool trusted);

    /// The moment to stamp a transaction with before it reads anything.
    Epoch Now() const { return _epoch.load(); }

    /// The kept sign-in of a token. The store's one writer (`writing`) gets none for an account whose sign-ins a
    /// change of its commit drops: a read that began after the change was made, but before its commit, may have kept
    /// what the commit is about to change.
    std::optional<SignIn> FindSignIn(const std::string& digest, bool writing = false) const;
    /// Keeps what a transaction stamped `readFrom` read of a token, unless the account changed since. A caller that
    /// may not wait for the readers (`mayWait` false: the store's one writer) keeps nothing while they hold the lock:
    /// what is kept is only ever a shortcut, and the next read keeps it.
    void KeepSignIn(const std::string& digest, const SignIn& signIn, Epoch readFrom, bool mayWait = true);

    template <class T>
    std::shared_ptr<const T> Find(PlayerIDType account, Of what) const {
        return std::static_pointer_cast<const T>(FindValue(account, what));
    }
    /// Keeps what a transaction stamped `readFrom` read for the account, unless the account, or any of the accounts
    /// that the value shows (`shows`), changed since; a later change of any of them drops it. Of an account shown as
    /// it was read, only a change of how it is shown counts: changes since that all told the same as the read saw
    /// leave it as the read saw it.
    template <class T>
    void Keep(PlayerIDType account, Of what, T value, Epoch readFrom, const std::vector<Showing>& shows = {}) {
        KeepValue(account, what, std::make_shared<const T>(std::move(value)), readFrom, shows);
    }

    /// Drops what the change bears on of the account, and refuses what reads that began before now read of it. A
    /// drop of what shows it that tells how it is shown now (`as`) leaves what shows it so.
    void Drop(PlayerIDType account, Change change = Everything, std::optional<ShownAs> as = std::nullopt);
    void DropAll();
    /// The store's writer, as a transaction's changes drop accounts: they are dropped again once the commit ends.
    void DropAfterCommit(PlayerIDType account, Change change, std::optional<ShownAs> as = std::nullopt);
    /// The store's writer, as a write finds what it changes of a kept value without reading it again, such as a save
    /// of an account its profile: keeps it as `Keep` would once the commit has ended, and forgets it if the commit, or
    /// the write (`ForgetKeepsAfterCommit`), is undone.
    template <class T>
    void KeepAfterCommit(PlayerIDType account, Of what, T value, Epoch readFrom, std::vector<Showing> shows) {
        const std::scoped_lock lock(_pendingMutex);
        _pendingKeeps.push_back(
            {account.GetValue(), what, std::make_shared<const T>(std::move(value)), readFrom, std::move(shows)});
    }
    /// When a player was last seen, as the lists and the profile that show the player tell it, is kept apart from
    /// them: a commit that writes a later sight tells it (`SeenAfterCommit`, and `Seen` as another process's is
    /// heard), and a kept read shows the later of what it read and the latest sight told (`LatestSight`). A sight
    /// only ever moves on, so the later of the two is what the database holds now: what the read saw, or a sight
    /// written since.
    void Seen(PlayerIDType account, std::int64_t at);
    /// The store's writer, as a write saves a sight: told once the commit has ended, and not if it, or the write
    /// (`ForgetKeepsAfterCommit`), is undone.
    void SeenAfterCommit(PlayerIDType account, std::int64_t at);
    /// The latest sight of the account told since the whole was last dropped, in ticks, or 0.
    std::int64_t LatestSight(PlayerIDType account) const;
    /// The keeps that wait for the commit, and those of a write undone inside it, from the count before it.
    std::size_t KeepsAfterCommit();
    void ForgetKeepsAfterCommit(std::size_t from);
    /// The store's writer, once a commit ended, kept (`committed`) or undone.
    void CommitEnded(bool committed = true);
    /// The count of another program's changes on a SQLite file, which a transaction read: drops everything when it
    /// grew. False when the transaction's view is older than a count seen before, so that it may keep nothing.
    bool OutsideChanges(std::int64_t count);
    /// Whether the count of another program's changes is known as of the mark that the programs beside the server
    /// share (`ChangeMark`): the mark is the one after which a transaction last read the count, and that was lately
    /// enough that a program which stopped between its commit and the mark is not waited for long.
    bool OutsideChangesKnown(std::uint64_t mark) const;
    /// A transaction read the count, at or after the mark, and found nothing it had not seen.
    void OutsideChangesRead(std::uint64_t mark);
    /// How long a mark that has not moved stands for the count, at most.
    static constexpr std::chrono::milliseconds kOutsideMarkTrusted{1000};
    /// A program that keeps nothing, as a change of it is counted in the file, and once its commit has ended: whether
    /// a commit counted any, so that it moves the mark beside the file.
    void CountedInTheFile() { _counted = true; }
    bool TakeCountedInTheFile() { return _counted.exchange(false); }

    /// The notice that tells the other processes on a PostgreSQL database to drop what they keep of the account, on
    /// the channel of the pushes between them, and the account that a notice names, if it is one.
    static std::string DropNotice(PlayerIDType account, Change change, std::optional<ShownAs> as = std::nullopt);
    /// The notice of a sight that a commit wrote, in the form of a drop's, which a process of a build before reads
    /// as one of another form, and so drops everything.
    static std::string SeenNotice(PlayerIDType account, std::int64_t at);
    /// The drops of a payload of notices, a line or two each, or nothing if a line is not of their form, so that
    /// what it would have dropped may not stay.
    static std::optional<std::vector<Dropped>> ReadDropNotices(std::string_view payload);
    /// Whether a payload holds drop notices, a line each.
    static bool IsDropNotice(std::string_view payload);
    /// Whether a statement writes a table that a player's full profile shows beside its account, its sign-ins and
    /// its games, whose writers drop what they change themselves; a write of any of the others drops every profile.
    static bool WritesWhatProfilesShow(std::string_view sql);

    /// The backends of the store's own connections on PostgreSQL, as a notice names its sender. The store drops what
    /// its own commits change as each ends, before anyone is told of it, so a drop notice from one of them tells this
    /// process nothing new, and is passed over: heard later, it would drop again what a read kept after the commit
    /// from the rows as they now are. A connection is named once it connects, and forgotten before it is closed, so
    /// that a backend that the database's system later gives the same number is heard; and as soon as it is found
    /// lost, since a commit whose answer was lost with it may still end on the database after the store gave it up,
    /// and only its notice tells of that.
    void OwnConnectionOpened(int backend);
    void OwnConnectionGone(int backend);
    /// Whether a notice from the backend tells of drops that this store has already made itself.
    bool DropsItselfFor(int backend) const;

    /// For tests and the figures: sign-ins and values kept now.
    std::size_t SignInsKept() const;
    std::size_t ValuesKept() const;

private:
    struct Account {
        std::vector<std::string> Digests;
        std::unordered_map<std::uint8_t, std::shared_ptr<const void>> Values;
        /// The values that show this account, by their account and kind (`DependentKey`), and how they show it,
        /// where they know.
        std::unordered_map<std::uint64_t, std::optional<ShownAs>> Dependents;
        /// When each kind of change last dropped it, 0 if never since the whole was: its sign-ins, its mail, what
        /// shows it, its own list (what shows it, told without how it is shown), its profile, and any change at all
        /// (what tells that no toast waits).
        Epoch Dropped[6] = {0, 0, 0, 0, 0, 0};
        /// How the drops of what shows it since `ShownOther` told that a profile shows it now, and the last that
        /// told otherwise or nothing; and the same of how a list shows it, since `ListedOther`.
        std::optional<ShownAs> ShownNow;
        Epoch ShownOther = 0;
        Epoch ListedOther = 0;
        /// The latest sight told (`Seen`).
        std::int64_t Seen = 0;
        /// The stamp of the read that kept its full profile: one read before `_profilesFloor` is no longer served.
        Epoch ProfileReadFrom = 0;
    };
    static constexpr int kShownKind = 2;
    static int KindOf(Of what) {
        switch (what) {
            case Of::UnreadMail: return 1;
            case Of::FriendsList: return 3;
            case Of::FullProfile: return 4;
            case Of::NoToasts: return 5;
        }
        return 0;
    }
    static std::uint64_t DependentKey(int account, Of what) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(account)) << 8) | static_cast<std::uint8_t>(what);
    }
    std::shared_ptr<const void> FindValue(PlayerIDType account, Of what) const;
    void KeepValue(PlayerIDType account, Of what, std::shared_ptr<const void> value, Epoch readFrom,
                   const std::vector<Showing>& shows);
    void KeepLocked(int account, Of what, std::shared_ptr<const void> value, Epoch readFrom,
                    const std::vector<Showing>& shows);
    /// Whether a read stamped `readFrom` may keep what it read of the account; under the lock.
    bool MayKeep(const Account* account, int kind, Epoch readFrom) const;
    /// Whether a value that saw an account shown `seen` shows it as a drop that tells `now` leaves it: a profile as
    /// the profile's digest, a list as the list's.
    static bool ShowsSo(Of what, const std::optional<ShownAs>& seen, const std::optional<ShownAs>& now);
    /// Whether a read stamped `readFrom` that saw the account shown `as` may keep a value of the kind `what` that
    /// shows it; under the lock.
    bool MayShow(const Account* account, Of what, std::optional<ShownAs> as, Epoch readFrom) const;
    void DropLocked(int account, Change change, std::optional<ShownAs> as);
    void DropAllLocked();
    void DropEveryProfileLocked();

    std::atomic<bool> _serving = false;
    std::atomic<Epoch> _epoch = 1;
    mutable std::shared_mutex _mutex;
    bool _trusted = true;
    /// Reads stamped before it keep nothing: the moment of the last drop of everything.
    Epoch _floor = 0;
    /// Profiles read before it keep nothing: the last drop of every profile.
    Epoch _profilesFloor = 0;
    std::unordered_map<std::string, SignIn> _signIns;
    std::unordered_map<int, Account> _accounts;
    std::optional<std::int64_t> _outsideChanges;
    /// The mark that the count was last read after, and when, in the steady clock's ticks.
    std::atomic<std::uint64_t> _knownMark = std::numeric_limits<std::uint64_t>::max();
    std::atomic<std::int64_t> _knownAt = 0;
    std::atomic<bool> _counted = false;

    /// A value to keep, or without one a sight to tell.
    struct PendingKeep {
        int Account;
        Of What;
        std::shared_ptr<const void> Value;
        Epoch ReadFrom;
        std::vector<Showing> Shows;
        std::int64_t Seen = 0;
    };
    mutable std::mutex _ownMutex;
    std::unordered_set<int> _ownConnections;

    mutable std::mutex _pendingMutex;
    std::vector<std::tuple<int, Change, std::optional<ShownAs>>> _pending;
    std::vector<PendingKeep> _pendingKeeps;
};

}  // namespace quorvel::server
