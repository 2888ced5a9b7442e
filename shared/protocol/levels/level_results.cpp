/*
 * Keeps a player's record of a level up to date as game events arrive, and joins two copies of
 * one. Record sends each event to helpers that update counts and dates together. Whether a level
 * is won follows from WinCount alone, so steps that ask Won() depend on whether WinCount has
 * changed yet.
 */
#include "shared/protocol/levels/level_results.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/xml/xml_fields.hpp"

namespace quorvel {
namespace {

// An unset date is the lowest value, so a plain minimum would prefer it. With one date unset the
// maximum picks the other, and with both unset the result stays unset.
DateTime EarlierThatIsSet(DateTime first, DateTime second) {
    const bool areBothSet = first != DateTime::MinValue && second != DateTime::MinValue;
    return areBothSet ? std::min(first, second) : std::max(first, second);
}

void RecordCompletion(LevelResults& results, int numTurns) {
    // A game that ends by turn 4 gets its attempt here; a longer one relies on an earlier event to
    // count it.
    if (numTurns <= LevelResults::RecordAttemptAtTurn) {
        results.RecordAttempt();
    }
    results.LastCompletionDate = TimeZk::Now();
}

void RecordWin(LevelResults& results, int numTurns) {
    // Must come before WinCount rises, or a first win would never be seen as the first.
    if (!results.Won()) {
        results.WonInTurns = numTurns;
        results.FirstWonDate = TimeZk::Now();
    }
    results.WonInTurns = std::min(results.WonInTurns, numTurns);
    results.WinCount = SaturatingAdd(results.WinCount, 1);
    // Keeps AttemptCount from falling below WinCount. With 2 attempts and 5 wins, RecordAttempt
    // sets the dates and makes it 3, then the assignment lifts it to 5.
    if (results.WinCount > results.AttemptCount) {
        results.RecordAttempt();
        results.AttemptCount = results.WinCount;
    }
    results.Skipped = false;
}

}  // namespace

void LevelResults::Record(RecordSPEType type, int numTurns) {
    switch (type) {
        case RecordSPEType::Attempt: RecordAttempt(); return;
        case RecordSPEType::LegacyTurn:
            if (numTurns == RecordAttemptAtTurn) {
                RecordAttempt();
            }
            return;
        case RecordSPEType::Win:
            Assert::Fatal(numTurns > 0, "0-turn win");
            // Completion goes first so that a quick win counts one attempt. For a first win in 3
            // turns, the other order would add an attempt to catch up with WinCount and then a
            // second one here.
            RecordCompletion(*this, numTurns);
            RecordWin(*this, numTurns);
            return;
        case RecordSPEType::Loss: RecordCompletion(*this, numTurns); return;
    }
    throw InvalidOperationException("Unexpected type");
}

void LevelResults::RecordAttempt() {
    LastAttemptDate = TimeZk::Now();
    // Tested before the count rises, since only a count of 0 marks the first attempt.
    if (AttemptCount == 0) {
        FirstAttemptDate = LastAttemptDate;
    }
    AttemptCount = SaturatingAdd(AttemptCount, 1);
}

void LevelResults::MergeFrom(const LevelResults& other) {
    if (other.Won()) {
        // This and the next line need Won() to speak of this copy alone, so WinCount is merged
        // after them.
        WonInTurns = Won() ? std::min(WonInTurns, other.WonInTurns) : other.WonInTurns;
        FirstWonDate = Won() ? EarlierThatIsSet(FirstWonDate, other.FirstWonDate) : other.FirstWonDate;
        WinCount = std::max(WinCount, other.WinCount);
    }
    // Both copies may include the same games, so counts take the larger and are not added: 3 and 5
    // attempts give 5.
    AttemptCount = std::max(AttemptCount, other.AttemptCount);
    FirstAttemptDate = EarlierThatIsSet(FirstAttemptDate, other.FirstAttemptDate);
    LastAttemptDate = std::max(LastAttemptDate, other.LastAttemptDate);
    Like = Like || other.Like;
    // WinCount is merged by now, so the other copy's skip is taken only if neither copy has a win.
    Skipped = Skipped || (other.Skipped && !Won());
}

const XmlAttributeOrder& LevelResults::XmlOrder() {
    static const XmlAttributeOrder order{.First = {"PlayerID", "TemplateID", "WonInTurns", "FirstWonDate",
                                                   "LastCompletionDate", "FirstAttemptDate", "LastAttemptDate",
                                                   "AttemptCount", "WinCount", "Skipped"}};
    return order;
}

std::string LevelResults::ToString() const {
    using quorvel::ToString;
    return fmt::format(
        "TemplateID={} PlayerID={} WinCount={} WonInTurns={} AttemptCount={} FirstAttemptDate={} FirstWonDate={} "
        "LastAttemptDate={} LastCompletionDate={}",
        TemplateID, PlayerID, WinCount, WonInTurns, AttemptCount, ToString(FirstAttemptDate), ToString(FirstWonDate),
        ToString(LastAttemptDate), ToString(LastCompletionDate));
}

LevelResults& SPEData::GetOrCreateLevelResults(TemplateIDType id) {
    return SharedUtility::GetOrAdd(Results, id, [&] { return LevelResults{id, PlayerID}; });
}

bool SPEData::HasWon(TemplateIDType id) const {
    const LevelResults* results = SharedUtility::GetValueOrNull(Results, id);
    return results && results->Won();
}

bool SPEData::HasWonOrSkipped(TemplateIDType id) const {
    const LevelResults* results = SharedUtility::GetValueOrNull(Results, id);
    return results && (results->Won() || results->Skipped);
}

}  // namespace quorvel
