#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/records/fields.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class BinaryIO;
struct XmlAttributeOrder;

/// What happened in a game of a level.
enum class RecordSPEType : std::uint8_t {
    Attempt = 1,
    Win = 2,
    Loss = 3,
    /// The game reached some turn.
    LegacyTurn = 4,
};

/// One player's record of one single-player level. A date that was never set is `DateTime::MinValue`.
struct LevelResults {
    /// A game counts as an attempt once it reaches this turn, or when it ends before that.
    static constexpr int RecordAttemptAtTurn = 4;

    TemplateIDType TemplateID;
    PlayerIDType PlayerID;
    int AttemptCount = 0;
    int WinCount = 0;
    /// The fewest turns of a win.
    int WonInTurns = std::numeric_limits<int>::max();
    DateTime FirstAttemptDate;
    DateTime LastAttemptDate;
    DateTime FirstWonDate;
    DateTime LastCompletionDate;
    /// The player passed the level by without winning it.
    bool Skipped = false;
    bool Like = false;
    /// The server's own; the client only hands it back.
    std::optional<std::string> RecordedWins;

    bool Won() const { return WinCount > 0; }
    bool IsBetterThan(const LevelResults& other) const { return WonInTurns < other.WonInTurns; }

    void Record(RecordSPEType type, int numTurns);
    void RecordAttempt();
    /// Takes the best of this and another copy of the same level's record.
    void MergeFrom(const LevelResults& other);

    bool operator==(const LevelResults&) const = default;
    std::string ToString() const;
    /// The device keeps all but what the server keeps for itself.
    void Fields(auto& io) {
        io("AttemptCount", AttemptCount);
        io("FirstAttemptDate", FirstAttemptDate, Lenient);
        io("FirstWonDate", FirstWonDate, Lenient);
        io("LastAttemptDate", LastAttemptDate, Lenient);
        io("LastCompletionDate", LastCompletionDate, Lenient);
        io("Like", Like, NoXml);
        io("PlayerID", PlayerID);
        io("RecordedWins", RecordedWins, NoXml);
        io("Skipped", Skipped, XmlOr(false));
        io("TemplateID", TemplateID);
        io("WinCount", WinCount);
        io("WonInTurns", WonInTurns);
    }
    static const XmlAttributeOrder& XmlOrder();
};

/// All level results of one player. `LevelProgression` tells what they unlock and earn.
struct SPEData {
    /// -1 when nobody is signed in.
    PlayerIDType PlayerID{-1};
    Dictionary<TemplateIDType, LevelResults> Results;

    /// The reference is good until the next level is added.
    LevelResults& GetOrCreateLevelResults(TemplateIDType id);
    bool HasWon(TemplateIDType id) const;
    bool HasWonOrSkipped(TemplateIDType id) const;

    void Fields(auto& io) {
        io("PlayerID", PlayerID);
        io("Results", Results);
    }
};

}  // namespace quorvel
