/*
 * Decides when the Idle player and the device's sessions go to the server, builds the upload,
 * sends it and acts on the reply. ForceSave is the one path to the Send hook; CheckPeriodicSave
 * and ForceSaveIfDirty only put conditions in front of it. Sending clears the dirty flag and
 * registers a new revision token, and OnReply later confirms that token, drops it or leaves it
 * pending. The hooks, the flag and the time of the last save share one State, and the flag and
 * time are also written to storage, so SetHooks has to run before anything can be stored or sent.
 */
#include "shared/idle/sync/kelv_persistence.hpp"

#include <fmt/format.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"

namespace quorvel::KelvPersistence {
namespace {

constexpr std::string_view kArea = "KelvPersistence";

// An empty IsDirtyCache or LastSaved means "not read yet", which is different from a cached false
// or an old time. LastMadeDirtyReason is held in memory only and Reset leaves it alone.
struct State {
    Hooks TheHooks;
    std::optional<bool> IsDirtyCache;
    std::optional<std::string> LastMadeDirtyReason;
    std::optional<DateTime> LastSaved;
};

State& The() {
    return RunState<State>();
}

const Hooks& H() {
    return The().TheHooks;
}

void Log(const std::string& line) {
    LoggingVM::Log(kArea, line);
}

// A hook that is not installed and a hook that reports nobody both give an empty result, so
// callers treat the two cases alike.
std::optional<PlayerIDType> SignedIn() {
    return H().SignedInPlayer ? H().SignedInPlayer() : std::nullopt;
}

std::string Pairs(const std::vector<PresentIndex>& pairs) {
    std::vector<std::string> texts;
    for (const PresentIndex& pair : pairs) {
        texts.push_back(pair.ToString());
    }
    return SharedUtility::JoinStrings(texts, ",");
}

std::string IndexText(std::optional<int> index) {
    return index ? std::to_string(*index) : "";
}

std::string PlayerText(std::optional<PlayerIDType> id) {
    return id ? id->ToString() : "";
}

// Puts a few facts beside the compressed session, so they can be read without unpacking it. The
// number of territories is counted at this moment, and DateFinished stays empty for a session
// still in progress.
KelvSessionCompressed SessionRecord(const KelvSession& session, Bytes compressed) {
    return {.Age = session.Age,
            .DateCreated = session.StartDate.Date(),
            .DateFinished = session.FinishedDateOpt ? std::optional(session.FinishedDateOpt->Date()) : std::nullopt,
            .LevelID = session.LevelID,
            .NumTerrsConquered = static_cast<int>(session.SP().TerritoriesOwned().size()),
            .SessionCompressed = std::move(compressed),
            .SessionID = session.ID};
}

/// The sessions to upload: the caller's in its index, the stored ones in the others.
std::vector<std::shared_ptr<KelvSession>> SessionsToUpload(const std::shared_ptr<KelvSession>& sessionOpt,
                                                           std::optional<int> persistIndex,
                                                           const std::vector<PresentIndex>& pairs) {
    std::vector<std::shared_ptr<KelvSession>> sessions;
    for (const PresentIndex& pair : pairs) {
        // With persistIndex 2 and pairs at 0, 2 and 5, the caller's object is used for 2 while 0
        // and 5 come from the store. Without a caller's session, index 2 is loaded from the store
        // too.
        std::shared_ptr<KelvSession> session =
            sessionOpt && persistIndex && *persistIndex == pair.Index ? sessionOpt : H().TryLoadSessionOnly(pair.Index);
        // An index that does not load is left out, which makes the result shorter than pairs;
        // CheckForDupes compares the two sizes afterwards.
        if (session) {
            sessions.push_back(std::move(session));
        }
    }
    return sessions;
}

// One session that does not pass stops the whole upload, not just itself. A session without a
// PlayerID compares unequal to signedIn and is refused by the first test as well.
void CheckSession(const KelvSession& session, PlayerIDType signedIn) {
    if (session.PlayerID != signedIn) {
        throw std::runtime_error(
            fmt::format("KelvPersistence PlayerID mismatch, session.ID={} session.PlayerID={} "
                        "CurrentPlayerID={}",
                        session.ID.GetValue(), PlayerText(session.PlayerID), signedIn));
    }
    // The health check runs only for a session that has its map. Text returned by HealthCheck is
    // the complaint; an empty result is a pass.
    if (session.MapPtr()) {
        if (const std::optional<std::string> health = session.HealthCheck(2)) {
            throw std::runtime_error(fmt::format("Session {} failed health check\n{}", session.ID.GetValue(), *health));
        }
    }
    Assert::Fatal(session.LevelRevision.has_value(), "LevelRevision null");
}

// Settles one upload, using what ForceSave captured when it sent. The sessions are shared pointers
// and not copies, so one that the game has finished in the meantime is seen as finished here. Each
// error path decides two things separately: whether the token stays in the tracker and whether the
// data becomes dirty again.
void OnReply(Reply<std::optional<KelvUpdateReturn>> reply, std::vector<std::shared_ptr<KelvSession>> sessions,
             const std::string& newRevToken, const Stopwatch& sent, GiftHandler getGiftsOpt,
             BattleHandler checkBattleOpt, const UploadFinished& finishedOpt) {
    // Called ahead of everything else, because the branches below may return early or throw and
    // the caller would then not hear the outcome.
    if (finishedOpt) {
        finishedOpt(!reply.Error);
    }
    if (reply.Error) {
        const ServerException& error = *reply.Error;
        Log(std::string("KelvUpdate returned, err=") + error.what());
        if (error.ErrorType == ErrorTypes::CouldNotConnect) {
            // The server may have had it: the token stays, unconfirmed.
            MarkDirty("KelvUpdateFailed");
            return;
        }
        if (error.IsResultOfHeavyServerLoad()) {
            // The server may yet have stored it, so the token stays; the change is sent again all the same.
            MarkDirty("KelvUpdateFailed");
            return;
        }
        // The errors that get this far count as a refusal, so the token is taken off the list and
        // AllRevTokens stops returning it. The two cases above keep it, because a token that the
        // server did store must still be recognised later.
        KelvRevisionTracker::RevTokenFailed(newRevToken);
        if (error.ErrorType == ErrorTypes::RevTokenIncorrect) {
            // The server's copy replaces the change, so it stays clean.
            if (H().RevTokenIncorrect) {
                H().RevTokenIncorrect();
            }
            return;
        }
        // Marking has to come before the throw; otherwise the flag that ForceSave cleared would
        // stay clear and the change would wait for some later edit to be uploaded.
        MarkDirty("KelvUpdateFailed");
        throw error;
    }
    const KelvUpdateReturn& result = reply.Require();
    Log("KelvUpdate returned successfully");
    // Confirmed before the hooks below run, so that whatever they start, such as a retrieval,
    // already finds this token confirmed and the older ones gone.
    KelvRevisionTracker::RevTokenConfirmed(newRevToken);
    if (H().GotServerTime) {
        H().GotServerTime(result.ServerTime, sent);
    }
    if (!result.FinishedSessions.empty()) {
        HandleFinishedSessions(sessions, result.FinishedSessions);
    }
    if (result.RequestSilentReport) {
        Log("Server set RequestSilentReport.  " + *result.RequestSilentReport);
        if (H().SilentReport) {
            H().SilentReport("RequestSilentReport", "Token=" + *result.RequestSilentReport);
        }
    }
    if (result.GiftsOpt && getGiftsOpt) {
        getGiftsOpt(*result.GiftsOpt);
    }
    // Unlike the gift handler, which needs gifts in the reply, this one is called whatever
    // BattleID holds, an empty value included.
    if (checkBattleOpt) {
        checkBattleOpt(result.BattleID);
    }
}

}  // namespace

// A pair at index 3 without a level gives "3:", so the colon is there in both cases.
std::string PresentIndex::ToString() const {
    return fmt::format("{}:{}", Index, LevelID ? LevelID->ToString() : "");
}

// Reset comes after the swap, because a flag and time read through the former hooks may not match
// what the new storage holds.
void SetHooks(Hooks hooks) {
    The().TheHooks = std::move(hooks);
    Reset();
}

// Only the presence of the key counts, not the text stored under it. Without a Read hook the
// answer is false, and it stays cached until SetIsDirty or Reset changes it.
bool IsDirty() {
    State& state = The();
    if (!state.IsDirtyCache) {
        state.IsDirtyCache = H().Read && H().Read(DirtyKey).has_value();
    }
    return *state.IsDirtyCache;
}

void SetIsDirty(bool value) {
    State& state = The();
    // An empty cache equals neither true nor false, so the first call after Reset reaches storage
    // even if the stored state already agrees. After that, repeating the same value costs no
    // storage access.
    if (state.IsDirtyCache == value) {
        return;
    }
    if (value && H().Write) {
        H().Write(DirtyKey, "1");
    } else if (!value && H().Remove) {
        H().Remove(DirtyKey);
    }
    // Updated even when no storage hook is installed, so the flag still works for as long as the
    // process runs.
    state.IsDirtyCache = value;
}

void MarkDirty(const std::string& source) {
    Log("MarkDirty source=" + source);
    // Sources "A" and then "B" leave "A" as the reason, until an upload clears the flag and the
    // next call replaces it. The store is marked further down on each call, whether or not the
    // flag was already set.
    if (!IsDirty()) {
        The().LastMadeDirtyReason = source;
        SetIsDirty(true);
    }
    if (H().MarkStoreDirty) {
        H().MarkStoreDirty();
    }
}

// The reason outlives SetIsDirty(false). ForceSave depends on that: it clears the flag first and
// only then generates the token, whose text ends with this reason.
const std::optional<std::string>& LastMadeDirtyReason() {
    return The().LastMadeDirtyReason;
}

DateTime LastSaved() {
    State& state = The();
    if (!state.LastSaved) {
        const std::optional<std::string> stored = H().Read ? H().Read(Key) : std::nullopt;
        const std::optional<std::int64_t> ms =
            stored ? SharedUtility::TryParseLong(*stored) : std::optional<std::int64_t>();
        // A time that is missing or cannot be parsed becomes the present moment. That value is
        // cached but not stored, so with no upload in between, the next process starts its count
        // afresh.
        state.LastSaved = ms ? SharedUtility::DateFromMillisecondsSinceEpoch(*ms, true) : TimeZk::Now();
    }
    return *state.LastSaved;
}

void SetLastSaved(DateTime value) {
    if (H().Write) {
        H().Write(Key, std::to_string(SharedUtility::MillisecondsSinceEpoch(value)));
    }
    The().LastSaved = value;
}

// Storage is not touched: the next IsDirty and LastSaved read it again through the hooks then
// installed.
void Reset() {
    The().IsDirtyCache.reset();
    The().LastSaved.reset();
}

bool CheckPeriodicSave(const std::shared_ptr<KelvSession>& session, int persistIndex,
                       const HashSet<std::string>& revTokens, GiftHandler getGiftsOpt, BattleHandler checkBattleOpt,
                       const std::string& source) {
    // A missing ServerTimeKnown hook counts as "not known", so nothing periodic is sent until the
    // program has installed it.
    if (!SignedIn() || !H().ServerTimeKnown || !H().ServerTimeKnown()) {
        return false;
    }
    const double minutes = (TimeZk::Now() - LastSaved()).TotalMinutes();
    // Dirty data waits at 4.9 minutes and goes at 5; clean data waits at 119 minutes and goes at
    // 120. Below five minutes the dirty flag is not even read.
    if (minutes < 5 || (!IsDirty() && minutes < 120)) {
        return false;
    }
    Log(fmt::format("PeriodicSave m={} source={}", SharedUtility::DoubleToString(minutes), source));
    ForceSave(session, persistIndex, revTokens, "Periodic-" + source, std::move(getGiftsOpt),
              std::move(checkBattleOpt));
    return true;
}

void ForceSaveIfDirty(const std::shared_ptr<KelvSession>& sessionOpt, std::optional<int> persistIndex,
                      const HashSet<std::string>& currRevTokens, const std::string& source, GiftHandler getGiftsOpt,
                      BattleHandler checkBattleOpt) {
    // No time limit applies here. Being signed in is tested first, so the flag is not read, and
    // therefore not cached, from the signed-out bucket.
    if (SignedIn() && IsDirty()) {
        ForceSave(sessionOpt, persistIndex, currRevTokens, "ID-" + source, std::move(getGiftsOpt),
                  std::move(checkBattleOpt));
    }
}

// The order of the steps matters. Indexes, sessions and duplicates are checked before the dirty
// flag is cleared and before a token exists, so a failure there leaves the change marked and no
// stray token in the tracker. A result of false means that nobody is signed in or that
// persistIndex is not in the store.
bool ForceSave(const std::shared_ptr<KelvSession>& sessionOpt, std::optional<int> persistIndex,
               const HashSet<std::string>& currRevTokens, const std::string& source, GiftHandler getGiftsOpt,
               BattleHandler checkBattleOpt, UploadFinished finishedOpt) {
    const std::optional<PlayerIDType> signedIn = SignedIn();
    if (!signedIn) {
        return false;
    }
    // Before anything can fail, so that a failed upload also puts off the next periodic one.
    SetLastSaved(TimeZk::Now());
    const std::vector<PresentIndex> pairs = H().PresentIndexes();
    const KelvPlayer& player = H().CurrentPlayer();
    Log(fmt::format(
        "ForceSave called source={}.  KelvPlayerVM.Current.TotalAPEarned={} persistIndex={} "
        "presentIndexes={}",
        source, SharedUtility::DoubleToString(player.TotalAPEarned), IndexText(persistIndex), Pairs(pairs)));
    // SessionsToUpload walks only the pairs, so a caller's session at an unlisted index would be
    // left out without a word. Stopping here keeps that from passing as a complete upload.
    if (persistIndex && std::ranges::none_of(pairs, [&](const PresentIndex& p) { return p.Index == *persistIndex; })) {
        Log(fmt::format("Index {} missing, have={}", *persistIndex, Pairs(pairs)));
        return false;
    }
    std::vector<std::shared_ptr<KelvSession>> sessions = SessionsToUpload(sessionOpt, persistIndex, pairs);
    for (const auto& session : sessions) {
        CheckSession(*session, *signedIn);
    }
    CheckForDupes(sessions, pairs, persistIndex);

    // CheckGifts and CheckBattle ask the server only for what the caller has a handler for. They
    // have to be read here, while the handlers still hold their functions; further down these are
    // moved into the reply callback.
    Upload upload{
        .CurrentRevTokens = currRevTokens,
        .KelvPlayerCompressed = CompressionUtility::CompressString(KelvPlayerSerialization::Serialize(player)),
        .PlayerIDOpt = signedIn,
        .TotalAPEarned = player.TotalAPEarned,
        .Source = source,
        .CheckGifts = static_cast<bool>(getGiftsOpt),
        .LogOpt = H().LogForKelvUpdate ? H().LogForKelvUpdate() : std::nullopt,
        .CheckBattle = static_cast<bool>(checkBattleOpt)};
    for (const auto& session : sessions) {
        upload.Sessions.push_back(
            SessionRecord(*session, CompressionUtility::CompressString(KelvSessionSerialization::Serialize(*session))));
    }
    // From here the change counts as handed over; a failed reply marks it again.
    SetIsDirty(false);
    // The caller's tokens were copied into the upload above, so the new one travels separately in
    // NewRevToken and not among the current ones.
    upload.NewRevToken = KelvRevisionTracker::GenerateRevToken();
    // Kept with the reply callback and passed to GotServerTime, so it has to exist before Send for
    // the sending to count in the measured time.
    const Stopwatch sent;

    std::vector<std::string> ids, tokens(currRevTokens.begin(), currRevTokens.end());
    for (const auto& session : sessions) {
        ids.push_back("ID=" + session->ID.GetValue());
    }
    Log(
        fmt::format("Calling KelvUpdate with {} sessions and {} byte player.  Sessions={} presentIndexes={} "
                    "newRevToken={} currRevTokens={} -NoTruncate-",
                    upload.Sessions.size(), upload.KelvPlayerCompressed.size(), SharedUtility::JoinStrings(ids, "  "),
                    Pairs(pairs), upload.NewRevToken, SharedUtility::JoinStrings(tokens, ",")));
    Assert::Fatal(player.PlayerID.has_value(), "KelvPlayerVM.Current.PlayerID is null");
    Assert::Fatal(*player.PlayerID == *signedIn,
                  "KelvPlayerVM.Current.PlayerID is wrong, signed in as {} but "
                  "KelvPlayer has {}",
                  *signedIn, *player.PlayerID);
    for (const auto& session : sessions) {
        Assert::Fatal(session->PlayerID.has_value(), "s.PlayerID is null");
        Assert::Fatal(*session->PlayerID == *signedIn, "s.PlayerID is wrong");
    }
    // Copied out because the order in which Send's arguments are evaluated is not fixed: the
    // upload may already have been moved away when the callback captures the token.
    const std::string newRevToken = upload.NewRevToken;
    // The callback owns the sessions and handlers until the reply comes, so they stay alive even
    // if the caller lets go of its own.
    H().Send(std::move(upload),
             [sessions = std::move(sessions), newRevToken, sent, getGiftsOpt = std::move(getGiftsOpt),
              checkBattleOpt = std::move(checkBattleOpt), finishedOpt = std::move(finishedOpt)](auto reply) {
                 OnReply(std::move(reply), sessions, newRevToken, sent, getGiftsOpt, checkBattleOpt, finishedOpt);
             });
    return true;
}

void CheckForDupes(const std::vector<std::shared_ptr<KelvSession>>& sessions, const std::vector<PresentIndex>& pairs,
                   std::optional<int> persistIndex) {
    // Three indexes of which one did not load give 2 against 3 and end the upload here, so the
    // server is not sent a partial set as if it were the whole.
    Assert::Fatal(sessions.size() == pairs.size(), "counts");
    Dictionary<std::string, int> counts;
    for (const auto& session : sessions) {
        ++counts[session->ID.GetValue()];
    }
    // IDs A, B, A count A twice, and the first such ID ends the loop by the throw; a second
    // duplicated ID would not be reported.
    for (const auto& [id, count] : counts) {
        if (count < 2) {
            continue;
        }
        std::vector<std::string> ids;
        for (const auto& session : sessions) {
            ids.push_back("id=" + session->ID.GetValue());
        }
        // Built before DeleteStore runs, so that StoreDebugString still describes the store that
        // held the duplicate.
        const std::string message =
            fmt::format("Detected {} dupe sessions with ID {}.  persistIndex={} sessionIDs={} presentIndexes={} {}",
                        count, id, IndexText(persistIndex), SharedUtility::JoinStrings(ids, "  "), Pairs(pairs),
                        H().StoreDebugString ? H().StoreDebugString() : "");
        Log(message);
        // Cleared before the throw, since otherwise the same duplicate would be loaded and refused
        // again at the next upload.
        if (H().DeleteStore) {
            H().DeleteStore();
        }
        throw std::runtime_error(message);
    }
}

// Suppose A was uploaded as finished and B as running. If the server names A, nothing happens; if
// it names B, or a C that was not uploaded, the server's copy is needed.
bool HandleFinishedSessions(const std::vector<std::shared_ptr<KelvSession>>& sessions,
                            const std::vector<KelvSessionIDTypeNew>& finishedSessions) {
    bool retrieve = false;
    for (const KelvSessionIDTypeNew& id : finishedSessions) {
        const auto found = std::ranges::find_if(sessions, [&](const auto& session) { return session->ID == id; });
        if (found == sessions.end()) {
            Log("FinishedSession not found. " + id.GetValue());
            retrieve = true;
        } else if (!(*found)->FinishedDateOpt) {
            Log("Server thinks session is finished while client does not. " + id.GetValue());
            retrieve = true;
        }
    }
    // One retrieval covers however many IDs asked for it, which is why it waits until the loop is
    // over. The result is true even when no ForceRetrieve hook is installed.
    if (retrieve) {
        Log("Doing a force retrieve");
        if (H().ForceRetrieve) {
            H().ForceRetrieve();
        }
    }
    return retrieve;
}

}  // namespace quorvel::KelvPersistence
