#pragma once

#include <chrono>
#include <functional>

namespace quorvel::server {

/// A checkpoint of SQLite's log taken in pieces. A checkpoint copies every page that the log holds past what the last
/// one copied into the database's file in one call to SQLite, which cannot be split, and which holds its core for as
/// long as the copying takes: some 3 µs a page, a few milliseconds for half a second of a busy server's writes, which
/// the threads that answer players on the same core then wait out. On a connection opened through `FileLayer()`,
/// while a `CheckpointPace` lives on the thread that runs the checkpoint, the database file's writes wait after every
/// `Pages` pages for as long as `Wait` takes, so that the copying takes the core a piece at a time, and whoever else
/// has work runs between the pieces.
///
/// Nothing else waits for a checkpoint between its pieces: readers read on, and the writer commits on, appending to
/// the log; only the log's start again from its beginning waits until the whole checkpoint is done. Whatever the
/// checkpoint has copied so far is in the log as well, which stays whole until a checkpoint has copied and synced
/// all of it, so a process that ends between two pieces loses nothing.
class CheckpointPace {
public:
    struct Steps {
        /// The pages copied between two waits.
        int Pages = 32;
        /// One wait between two pieces: a short sleep, or in a test whatever holds the checkpoint there.
        std::function<void()> Wait;
        /// Asked before each wait: whether to copy the rest at once, as when the log has grown long.
        std::function<bool()> Hurry;
    };

    /// The name of the layer over SQLite's own file system that a connection is opened with so that its
    /// checkpoints can be paced. A connection opened through it behaves as one opened without it while no
    /// `CheckpointPace` lives on its thread.
    static const char* FileLayer();

    explicit CheckpointPace(Steps steps);
    ~CheckpointPace();
    CheckpointPace(const CheckpointPace&) = delete;
    CheckpointPace& operator=(const CheckpointPace&) = delete;

    /// A wait between two pieces that lets the process's own threads have its cores: sleeps `step` at a time, for
    /// as long as the process's other threads kept all but half a core of its `cores` busy through the last step,
    /// and `most` at the most, so that a checkpoint copies its pieces in the moments between a server's bursts of
    /// work rather than inside them, and still moves on while they never pause.
    static void WaitWhileTheCoresAreBusy(int cores, std::chrono::microseconds step, std::chrono::microseconds most);

    /// The pages written to a database's file so far under this pace, and the waits between them.
    int Pages() const { return _pages; }
    int Waits() const { return _waits; }

    /// Called by the layer after each page written to a database's file on this thread.
    void Wrote() noexcept;

private:
    Steps _steps;
    int _pages = 0;
    int _waits = 0;
    bool _hurried = false;
    CheckpointPace* _outer;
};

}  // namespace quorvel::server
