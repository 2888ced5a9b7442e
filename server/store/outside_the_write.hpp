#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/random.hpp"

// Work that must not run inside a writing transaction, such as a mod's hooks, which may run for seconds: while it ran
// there, the store's one writer, and on PostgreSQL the rows that the write had locked, would wait for it. A write that
// reaches such work asks for it (`OutsideTheWrite::Ask`) and is undone; the work is then done outside any write, on
// what the write found, and the write is run again. Its next try takes what the work made when it finds what it found
// before, and asks again otherwise, a few times at most (`kMostTries`) before it is refused.

namespace quorvel::server {

/// Thrown by a write that asked for work outside it. Not a `std::exception`, so that no handler that files failures
/// takes it for one: only the writes' owners catch it.
struct WorkAskedOutsideTheWrite {};

/// The work that one write asked for, kept across its tries.
class OutsideTheWrite {
public:
    /// So many times at most is one step of a write worked out, each time from what the write then found there.
    static constexpr int kMostTimesAStep = 3;
    /// So many tries of a write at most in all, each after the work that the one before asked for.
    static constexpr int kMostTries = 32;

    /// What a piece of work made, or how it failed.
    struct Outcome {
        std::any Made;
        std::exception_ptr Failure;
    };

    /// Inside the write: what the work asked for with `key` made, once it was done.
    const Outcome* Done(const std::string& key) const;
    /// Inside the write: asks for `work` to be done from what `key` stands for, as the write's `step`, such as the
    /// second game that it starts; throw `WorkAskedOutsideTheWrite` after.
    void Ask(const std::string& step, std::string key, std::function<std::any()> work);

    /// A number that the write's tries share, such as the id that its first try drew for a new row, by its name.
    std::optional<std::int64_t> Kept(const std::string& name) const;
    void Keep(const std::string& name, std::int64_t value) { _kept[name] = value; }
    /// How many of the write's steps of a kind came before in this try, for names of numbers kept of each.
    int Count(const std::string& kind) { return _counted[kind]++; }

    /// Once a try was undone for the work that it asked for: does it, outside any write, or throws the refusal of a
    /// write that asked too often, which the game it works on went on changing under.
    void WorkOut();
    /// Whether the try being made asked for work.
    bool Asked() const { return !_asked.empty(); }

    /// The work of the writes that run on this thread while one lives, for the steps inside them to ask. Each try
    /// draws the same chances, so that a step finds what the try before found where nothing else changed.
    class Scope {
    public:
        explicit Scope(OutsideTheWrite& outside);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        OutsideTheWrite* _before;
        ScopedRandomSeed _seed;
    };
    /// The work of the write that runs on this thread, if the write has any.
    static OutsideTheWrite* Here();

    /// Runs `write` until no try asks for work, doing what each asked for in between, here.
    static void Tries(OutsideTheWrite& outside, const std::function<void()>& write);

private:
    struct Asking {
        std::string Key;
        std::function<std::any()> Work;
        /// Whether its step was asked for too often.
        bool TooOften = false;
    };
    std::vector<Asking> _asked;
    std::map<std::string, Outcome> _done;
    std::map<std::string, std::int64_t> _kept;
    std::map<std::string, int> _counted;
    /// How often each step was asked for.
    std::map<std::string, int> _steps;
    int _tries = 0;
    std::uint64_t _seed = RandomUtility::RandomGenerator().NextBits();
};

}  // namespace quorvel::server
