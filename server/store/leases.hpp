#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "server/store/store.hpp"

// A job that servers sharing one database must not run side by side, such as the games' timers, is run by one of
// them at a time: the one that holds the job's lease, a row that names its owner and until when it holds it. The
// owner renews it every second while it runs; once it stops renewing, because it ended or lost the database, another
// server takes the lease over when it expires, within seconds. Each write of a leased job checks in its own
// transaction that its server still holds the lease, so that an owner that was thought dead and wakes up cannot
// keep a write beside the new owner's: transactions run as if one after another, and a write that comes after the
// lease passed on finds it gone.

namespace quorvel::server {

/// This machine's wall clock in milliseconds, rather than the game's clock that tests set. The times that every
/// process sharing the database compares (leases' expiries, readers' terms) are the database's `now_ms()`: this clock
/// on SQLite, whose programs share a machine, and the database server's on PostgreSQL, so that a process whose own
/// clock runs ahead or behind takes no lease early and holds none late.
std::int64_t WallClockMS();

class Leases {
public:
    /// How long a lease holds once taken or renewed: how long a job waits for another server once its owner dies.
    static constexpr std::chrono::seconds kTerm{5};

    /// Leases for this server, which names itself by its host, its process and a number drawn at random. Those asked
    /// for are renewed every second, on a thread of their own, unless not `renewing`: then only by `Renew`.
    explicit Leases(Store& store, bool renewing = true);
    /// Gives back the leases held, for another server to take at once.
    ~Leases();
    Leases(const Leases&) = delete;
    Leases& operator=(const Leases&) = delete;

    /// Starts asking for the lease on `job`, now and at every renewal.
    void Want(std::string job);
    /// Whether this server holds the lease on `job`, renewed recently enough that no other can have taken it.
    bool Holds(std::string_view job) const;
    /// Inside a write of `job`: throws unless this server still holds its lease in the database.
    void Check(Transaction& db, std::string_view job) const;
    /// Takes or renews each lease asked for that is free or this server's, as the renewer does every second.
    void Renew();
    /// Gives back the lease on `job` if this server holds it, and asks for it again only once `pause` has passed, so
    /// that another server takes it up first. Throws when the database cannot be told: the lease then runs out.
    void LetGo(std::string_view job, std::chrono::steady_clock::duration pause);
    /// Stops asking for the lease on `job` for good, as a job that has nothing left to do does, and gives it back if
    /// this server holds it, for a server that still asks to take at once. Throws when the database cannot be told:
    /// the lease then runs out.
    void Forget(std::string_view job);
    /// Stops renewing, and gives back every lease held. Done by the destructor if not before.
    void GiveBack();
    /// How this server is named as an owner.
    const std::string& Owner() const { return _owner; }

private:
    void RenewEverySecond(const std::stop_token& stop);

    Store& _store;
    const std::string _owner;
    mutable std::mutex _mutex;
    /// Each job asked for, and until when this server holds it by the clock of this machine: the past for a lease
    /// that another holds.
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> _held;
    /// Jobs let go (`LetGo`), and until when this server does not ask for them.
    std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> _pausedUntil;
    std::condition_variable_any _wanted;
    const bool _renewing;
    std::jthread _renewer;
    bool _givenBack = false;
};

}  // namespace quorvel::server
