#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>

#include "shared/foundation/binary/binary_io.hpp"

// Every record that the store keeps in its binary form is kept with the protocol version that wrote it, in a column
// beside it, and is read by that version: a field that a later version added (`Since`) keeps its default in a record
// written before it. A server reads records up to its own version and refuses a newer one rather than read it as an
// older one, which would drop the fields that it does not know and write the record back without them.
//
// Processes that share a database write at the oldest version that any of them reads, so that a farm upgraded one
// process at a time never holds a record that one of its processes cannot read: each says what it reads in
// `record_readers`, renewed every second (`RecordReaders`), and a process that stops saying so for a few seconds
// counts no more. Once every process is new, the records that are written again take the new version; those that
// are not keep theirs and are read by it.

namespace quorvel::server {

class Store;

/// What the server stored, in its database or on its disk, that it cannot read: a record that a newer server wrote,
/// or bytes cut short or damaged. The fault is the server's, never the request's, and is logged with a ticket.
class StoredDataFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The versions at which one store reads and writes its records.
class RecordVersions {
public:
    /// The version of the records kept before their versions were, which the columns of versions hold for them.
    static constexpr std::uint16_t kUnmarked = 208;

    explicit RecordVersions(std::uint16_t reads = Serializer::CurrentVersion) : _reads(reads), _writes(reads) {}

    /// The newest version that this server reads.
    std::uint16_t Reads() const { return _reads; }
    /// The version at which it writes now.
    std::uint16_t Writes() const { return _writes.load(std::memory_order_acquire); }
    /// Never newer than it reads.
    void WriteAt(std::uint16_t version) {
        _writes.store(version < _reads ? version : _reads, std::memory_order_release);
    }

    /// A stored record's version as read from its column, refused unless this server reads it.
    std::uint16_t Readable(std::int64_t stored) const;

private:
    const std::uint16_t _reads;
    std::atomic<std::uint16_t> _writes;
};

/// Tells the other processes of the database which version this one reads, and has its store write at the oldest
/// that any of them reads. The first renewal is done before the constructor returns, so that nothing is written
/// before the server knows its farm.
class RecordReaders {
public:
    /// How long a process's word holds once renewed: how long its store's word counts once it stopped.
    static constexpr std::chrono::seconds kTerm{5};
    /// Processes of the releases before versions were kept say nothing of what they read: for so long after the
    /// database is first brought past them, every process writes the version they read.
    static constexpr std::chrono::hours kUnmarkedReadersFor{24};

    RecordReaders(Store& store, std::string owner, bool renewing = true);
    ~RecordReaders();
    RecordReaders(const RecordReaders&) = delete;
    RecordReaders& operator=(const RecordReaders&) = delete;

    /// Says again what this process reads, and takes up the oldest version that any process reads. The newest that
    /// any reads.
    std::int64_t Renew();
    /// Stops saying so and takes its word back, so that the others need not wait for it to expire.
    void Leave();

private:
    Store& _store;
    const std::string _owner;
    std::jthread _renewer;
};

}  // namespace quorvel::server
