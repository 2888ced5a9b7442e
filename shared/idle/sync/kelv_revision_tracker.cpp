/*
 * Keeps the signed-in player's revision tokens, each with a confirmed flag and a creation time,
 * and stores them as a JSON array. GenerateRevToken adds an unconfirmed token for an upload, the
 * reply confirms or removes it, and RevTokenFromServer takes in a token that the server names. The
 * methods reach the list through List(), which loads it on first use and again when the signed-in
 * player changes. Changes are made in the cached list and then written back as a whole by
 * SaveToLocalStorage.
 */
#include "shared/idle/sync/kelv_revision_tracker.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/protocol/messaging/client_platform.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kArea = "KelvRevisionTracker";

// CachePid is the player for whom Cache was loaded, and the two are set and cleared together. An
// empty Cache means "not loaded", which is not the same as a loaded list without tokens.
struct Tokens {
    KelvRevisionTracker::Hooks Hooks;
    std::optional<PlayerIDType> CachePid;
    std::optional<Dictionary<std::string, KelvRevisionTracker>> Cache;
    /// Where the list lives while no storage is installed.
    Dictionary<std::string, std::string> Memory;
};

Tokens& State() {
    return RunState<Tokens>();
}

std::optional<std::string> Read(std::string_view key) {
    Tokens& state = State();
    // An installed hook has the last word: a key that it does not find is not looked up in Memory.
    if (state.Hooks.Read) {
        return state.Hooks.Read(key);
    }
    const auto found = state.Memory.find(std::string(key));
    return found == state.Memory.end() ? std::nullopt : std::optional(found->second);
}

// Without a hook the answer is the same -1 each time, so the player never seems to change and the
// cache is kept.
PlayerIDType SignedIn() {
    return State().Hooks.SignedInPlayer ? State().Hooks.SignedInPlayer() : PlayerIDType(-1);
}

// The reference ends with the cached list: a reset, or a reload after a change of player, destroys
// the dictionary behind it. Do not keep it beyond the operation at hand.
Dictionary<std::string, KelvRevisionTracker>& List() {
    KelvRevisionTracker::CheckLoadFromStorage();
    return *State().Cache;
}

void Log(const std::string& line) {
    LoggingVM::Log(kArea, line);
}

/// Replaces the token's record by a confirmed one and removes every other created before it.
std::size_t ConfirmAndDropOlder(Dictionary<std::string, KelvRevisionTracker>& list, const std::string& token) {
    // The original time is carried over to the confirmed record, so tokens generated later stay.
    // With A, B and C created in that order, confirming B removes A and keeps C, whose upload may
    // still be waiting for its reply.
    const DateTime created = list.at(token).Created;
    list.insert_or_assign(token, KelvRevisionTracker(token, true, created));
    // Collected first and erased afterwards, because erasing inside the loop would invalidate the
    // iterator that it runs on.
    std::vector<std::string> older;
    for (const auto& [other, record] : list) {
        if (other != token && record.Created < created) {
            older.push_back(other);
        }
    }
    for (const std::string& other : older) {
        list.erase(other);
    }
    return older.size();
}

// Zero-padded so that the text has a fixed width of 23 characters for a four-digit year; 7
// milliseconds appear as ":007".
std::string TokenTime(DateTime now) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}:{:03}", now.Year(), now.Month(), now.Day(), now.Hour(),
                       now.Minute(), now.Second(), now.Millisecond());
}

}  // namespace

// The cached list came through the former hooks, so it is dropped and the next access loads
// through the new ones.
void KelvRevisionTracker::SetHooks(Hooks hooks) {
    State().Hooks = std::move(hooks);
    State().Cache.reset();
    State().CachePid.reset();
}

// The token is in the list and saved before it is returned, so a reply that confirms it can find
// it, even after a restart.
std::string KelvRevisionTracker::GenerateRevToken() {
    CheckLoadFromStorage();
    const Hooks& hooks = State().Hooks;
    const DateTime now = hooks.UtcNow ? hooks.UtcNow() : TimeZk::UtcNow();
    const std::optional<std::string> reason =
        hooks.LastMadeDirtyReason ? hooks.LastMadeDirtyReason() : KelvPersistence::LastMadeDirtyReason();
    const std::string full = fmt::format("{} {} {} {}", TokenTime(now), static_cast<int>(ZkUtility::ClientPlatform()),
                                         RandomUtility::GenerateToken(8, 19, true), reason.value_or(""));
    // The time, the platform and the random part take at most 46 characters; the cut shortens only the reason.
    const std::string token(Utf16Prefix(full, 50));
    Log("Generated RevToken " + token);
    // Trimming comes before the insert, so the new token cannot be removed as it arrives. A full
    // list therefore stands one above MaxRevTokens until the next trim.
    TrimRevTokenList();
    // Tokens are ordered by this Created time and not by the time written in their text.
    List().insert_or_assign(token, KelvRevisionTracker(token, false, TimeZk::NowNoOffset()));
    SaveToLocalStorage();
    return token;
}

void KelvRevisionTracker::RevTokenConfirmed(const std::string& revToken) {
    auto& list = List();
    Log("Rev token is confirmed: " + revToken);
    // A token can be gone by now, for example trimmed or left with another player's list. It is
    // then not added back, and the older tokens stay as well.
    if (!list.contains(revToken)) {
        Log("WARNING: Confirmed rev token is not in cache");
        return;
    }
    const std::size_t removed = ConfirmAndDropOlder(list, revToken);
    Log(fmt::format("Removing {} objects from rev token cache due to confirmation of newer one. FullDebug={}", removed,
                    FullDebugString()));
    SaveToLocalStorage();
}

// Removing a token that is not in the list does no harm: the log shows that nothing was erased,
// and the list is saved unchanged.
void KelvRevisionTracker::RevTokenFailed(const std::string& revToken) {
    const bool removed = List().erase(revToken) > 0;
    Log(fmt::format("Removing revToken={} success={}", revToken, LoggingVM::Bool(removed)));
    SaveToLocalStorage();
}

void KelvRevisionTracker::RevTokenFromServer(const std::optional<std::string>& revToken) {
    Assert::Fatal(revToken.has_value(), "revToken from server is null");
    Assert::Fatal(!revToken->empty(), "revToken from server empty");
    Log("Got rev token from server: " + *revToken);
    auto& list = List();
    if (const auto known = list.find(*revToken); known != list.end()) {
        Log(known->second.Confirmed ? "We already have it, and already confirmed"
                                    : "We already have it, marking as confirmed");
        // A token that was already confirmed goes through this too, which still removes any others
        // created before it.
        ConfirmAndDropOlder(list, *revToken);
    } else {
        // Only the trim runs here, so tokens awaiting a reply stay. The list may then hold two
        // confirmed tokens, and the next trim keeps the newer.
        TrimRevTokenList();
        List().insert_or_assign(*revToken, KelvRevisionTracker(*revToken, true, TimeZk::NowNoOffset()));
    }
    SaveToLocalStorage();
}

bool KelvRevisionTracker::KnownRevToken(const std::optional<std::string>& revToken) {
    Assert::Fatal(revToken.has_value(), "revToken is null");
    Assert::Fatal(!revToken->empty(), "revToken is empty");
    // Unconfirmed tokens count as known too, so an upload whose reply was lost is still recognised
    // as this device's own.
    return List().contains(*revToken);
}

HashSet<std::string> KelvRevisionTracker::AllRevTokens() {
    HashSet<std::string> tokens;
    for (const auto& [token, record] : List()) {
        tokens.insert(token);
    }
    return tokens;
}

std::string KelvRevisionTracker::FullDebugString() {
    std::vector<std::string> tokens;
    for (const auto& [token, record] : List()) {
        tokens.push_back(token);
    }
    return fmt::format("{} tokens: \n{}", tokens.size(), SharedUtility::JoinStrings(tokens, "\n"));
}

// Works in two passes and changes only the cached list; callers save afterwards. The first leaves
// at most one confirmed token, and the second brings the total down to MaxRevTokens by removing
// unconfirmed ones.
void KelvRevisionTracker::TrimRevTokenList() {
    auto& list = List();
    // Returns copies sorted oldest first, so the loops below can erase from the list without
    // losing the records they are reading.
    const auto byCreated = [&](bool confirmed) {
        std::vector<KelvRevisionTracker> records;
        for (const auto& [token, record] : list) {
            if (record.Confirmed == confirmed) {
                records.push_back(record);
            }
        }
        std::ranges::stable_sort(records, {}, &KelvRevisionTracker::Created);
        return records;
    };
    if (const auto confirmed = byCreated(true); confirmed.size() >= 2) {
        // The bound stops before the last entry, which is the newest: of confirmed tokens created
        // at times 1, 4 and 6, the first two go.
        for (std::size_t i = 0; i + 1 < confirmed.size(); ++i) {
            Log("Removing since we have multiple confirmed and it's not the newest: " + confirmed[i].Token);
            list.erase(confirmed[i].Token);
        }
    }
    if (list.size() > static_cast<std::size_t>(MaxRevTokens)) {
        const std::size_t excess = list.size() - MaxRevTokens;
        const auto unconfirmed = byCreated(false);
        // With 3 tokens too many, the three oldest unconfirmed ones go. The second bound ends the
        // loop if fewer exist, and the confirmed token is not touched.
        for (std::size_t i = 0; i < excess && i < unconfirmed.size(); ++i) {
            Log("Removing oldest non-confirmed: " + unconfirmed[i].Token);
            list.erase(unconfirmed[i].Token);
        }
    }
}

// Writes under Key only. Once that has happened, loading finds Key and no longer looks at
// BackcompatKey.
void KelvRevisionTracker::SaveToLocalStorage() {
    JsonValue array = JsonValue::array();
    for (const auto& [token, record] : List()) {
        array.push_back(record.Serialize());
    }
    Tokens& state = State();
    if (state.Hooks.Write) {
        state.Hooks.Write(Key, array.dump());
    } else {
        state.Memory[std::string(Key)] = array.dump();
    }
}

void KelvRevisionTracker::CheckLoadFromStorage() {
    Tokens& state = State();
    const PlayerIDType now = SignedIn();
    if (state.CachePid && *state.CachePid != now) {
        Log(fmt::format("Pid changed, have={} now={}", state.CachePid->GetValue(), now.GetValue()));
        // The player is compared before the cache is used, or one player's tokens would be given
        // out for another. Passing false leaves the stored list in place.
        Reset(false);
    }
    if (state.Cache) {
        return;
    }
    Dictionary<std::string, KelvRevisionTracker> list;
    if (const std::optional<std::string> stored = Read(Key)) {
        try {
            const JsonValue json = JsonValueUtility::Parse(*stored);
            for (const JsonValue& element : JsonValueUtility::AsArrayOrThrow(json)) {
                KelvRevisionTracker record = Deserialize(JsonValueUtility::AsObjectOrThrow(element));
                // Copied out because the record is moved in the same call that needs its token as
                // the key.
                const std::string token = record.Token;
                Assert::Fatal(list.emplace(token, std::move(record)).second, "Token {} twice", token);
            }
        } catch (const std::exception& error) {
            Log(std::string("Failed to deserialize revisions: ") + error.what());
            // Records read before the error are dropped too, so a damaged list starts empty and
            // not half filled.
            list.clear();
        }
    } else if (const std::optional<std::string> old = Read(BackcompatKey)) {
        std::vector<std::string> tokens;
        for (const std::string& token : SharedUtility::SplitOnChar(*old, ',')) {
            // The older format is bare tokens with commas between them, without flag or time, so
            // each counts as unconfirmed and created now. From "a,b,a" the second "a" is skipped.
            if (list.emplace(token, KelvRevisionTracker(token, false, TimeZk::NowNoOffset())).second) {
                tokens.push_back(token);
            }
        }
        Log("Loaded rev tokens from backcompat storage: \n" + SharedUtility::JoinStrings(tokens, "\n"));
    } else {
        Log("Starting with blank rev token list");
    }
    state.Cache = std::move(list);
    state.CachePid = now;
}

void KelvRevisionTracker::Reset(bool clearStorageToo) {
    Tokens& state = State();
    state.Cache.reset();
    state.CachePid.reset();
    if (clearStorageToo) {
        // Both keys have to go: if the older one stayed, the next load would find Key missing and
        // bring its tokens back.
        for (const std::string_view key : {Key, BackcompatKey}) {
            if (state.Hooks.Remove) {
                state.Hooks.Remove(key);
            } else {
                state.Memory.erase(std::string(key));
            }
        }
    }
}

// The short keys must match those in Deserialize, or lists already stored on devices can no longer
// be read.
JsonValue KelvRevisionTracker::Serialize() const {
    JsonValue obj = JsonValue::object();
    obj["t"] = Token;
    obj["c"] = Confirmed;
    obj["d"] = SharedUtility::MillisecondsSinceEpoch(Created);
    return obj;
}

KelvRevisionTracker KelvRevisionTracker::Deserialize(const JsonValue& obj) {
    return KelvRevisionTracker(
        JsonValueUtility::GetStringOrThrow(obj, "t"), JsonValueUtility::GetBoolOrThrow(obj, "c"),
        SharedUtility::DateFromMillisecondsSinceEpoch(JsonValueUtility::GetLongOrThrow(obj, "d"), true));
}

}  // namespace quorvel
