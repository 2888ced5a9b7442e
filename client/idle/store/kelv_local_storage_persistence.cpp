#include "client/idle/store/kelv_local_storage_persistence.hpp"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::KelvLocalStoragePersistence {
namespace {

constexpr std::string_view kArea = "KelvLocalStoragePersistence";

/// What the Idle mode keeps here for a run; it starts afresh with each start of the game.
struct StoreState {
    std::optional<PresentList> _presentIndexes;
    std::optional<int> _activeIndexCache;
    std::map<int, SessionPtr> _savedSession;
    std::map<int, std::string> _savedLevels;
    std::optional<PlayerIDType> _cachedForPlayerID;
    std::map<int, std::optional<KelvLevelIDType>> _levelIDs;
    bool _isDirty = false;
    std::optional<DateTime> _lastPrintedSavingWrongSession;
};

StoreState& St() {
    return RunState<StoreState>();
}

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log(kArea, fmt::format(format, std::forward<Args>(args)...));
}

LocalStorageVM::Bucket Bucket() {
    return LocalStorageVM::PlayerSpecificBucket();
}

void CheckCache() {
    if (St()._cachedForPlayerID && *St()._cachedForPlayerID != SignIn::PlayerIDOrNegativeOne()) {
        Log("Clearing in-memory cache since player ID changed");
        Reset();
    }
}

void RecordOwner() {
    St()._cachedForPlayerID = SignIn::PlayerIDOrNegativeOne();
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

std::string LevelIDText(const std::optional<KelvLevelIDType>& id) {
    return id ? fmt::format("{}", *id) : std::string("null");
}

std::string ListText(const PresentList& list) {
    std::string text;
    for (const PresentIndex& entry : list) {
        text += fmt::format("{}{}={}", text.empty() ? "" : ",", entry.Index, LevelIDText(entry.LevelID));
    }
    return text;
}

bool BothKeysExist(int index) {
    const auto bucket = Bucket();
    return bucket->ValueExists(SessionKey(index)) && bucket->ValueExists(LevelKey(index));
}

std::optional<std::string> ReadText(const std::string& key) {
    std::optional<StoredValue> value = Bucket()->GetValueSync(key);
    if (!value || !std::holds_alternative<std::string>(*value)) {
        return std::nullopt;
    }
    return std::get<std::string>(std::move(*value));
}

void AssertLevelID(int index, const std::optional<KelvLevelIDType>& levelID) {
    const auto it = St()._levelIDs.find(index);
    if (it == St()._levelIDs.end()) {
        throw std::runtime_error(
            fmt::format("_levelIDs does not contain {} levelID={} {}", index, LevelIDText(levelID), FullDebugString()));
    }
    if (it->second != levelID) {
        throw std::runtime_error(fmt::format("_levelIDs mismatch, index={} levelID={} compare={} {}", index,
                                             LevelIDText(levelID), LevelIDText(it->second), FullDebugString()));
    }
}

void BeforePersistSession(const KelvSession& session) {
    if (!session.LevelPtr()) {
        Log("Skipping health checks since Level is null");
        return;
    }
    if (!session.MapPtr()) {
        Log("Skipping health checks since Map is null");
        return;
    }
    if (const std::optional<std::string> problem = session.HealthCheck(2)) {
        throw std::runtime_error(fmt::format("Session {} failed health check\n{}", session.ID, *problem));
    }
    const std::optional<PlayerIDType> current = SignIn::PlayerIDOrNull();
    Assert::Fatal(ValidPlayerID(session), "PlayerID mismatch.  session={} curr={}",
                  session.PlayerID ? fmt::format("{}", *session.PlayerID) : "",
                  current ? fmt::format("{}", *current) : "");
}

int HumanTerritories(const KelvSession& session) {
    const auto it = session.Players.find(KelvSession::LocalPlayerID);
    return it == session.Players.end() ? 0 : static_cast<int>(it->second->TerritoriesOwned().size());
}

/// Sets aside a slot that cannot be opened, ends the wait and tells the caller which files it was and why.
void DropBroken(StackRef stack, int index, bool waiting, const std::string& why, const LoadFailed& failed) {
    const std::string reason = fmt::format("{} and {}: {}", SessionKey(index), LevelKey(index), why);
    Log("Setting aside index {}: {}", index, reason);
    SetAside(index, KelvDamagedFiles::Kind::Level, why);
    if (waiting) {
        WaitDialogVM::Stop(stack, "KelvLocalStoragePersistence.Load");
    }
    if (failed) {
        failed(reason);
    }
}

/// Attaches a session read from the device to its level, map and the player, which refuses one that breaks what
/// play assumes: why, when it does.
std::optional<std::string> Attach(KelvSession& session, std::shared_ptr<const KelvLevel> level,
                                  std::shared_ptr<const MapDetails> map) {
    try {
        session.PostDeserialize(std::move(level), std::move(map), KelvPlayerVM::Current());
        return std::nullopt;
    } catch (const std::exception& e) {
        return fmt::format("the session cannot be played: {}", e.what());
    }
}

}  // namespace

std::string SessionKey(int index) {
    return fmt::format("KelvSession_{}", index);
}
std::string LevelKey(int index) {
    return fmt::format("KelvLevel_{}", index);
}

PresentList ParsePresentIndexes(std::string_view raw) {
    PresentList list;
    JsonValue json;
    try {
        json = JsonValueUtility::Parse(raw);
    } catch (const std::exception&) {
        Log("Json failed to parse, trying to split on char for backcompat: {}", raw);
        std::size_t start = 0;
        while (start <= raw.size()) {
            const std::size_t end = std::min(raw.find(',', start), raw.size());
            const std::string_view piece = raw.substr(start, end - start);
            if (!piece.empty()) {
                const int index = SharedUtility::ParseIntOr(piece, 0);
                if (std::ranges::none_of(list, [&](const PresentIndex& e) { return e.Index == index; })) {
                    list.push_back({index, std::nullopt});
                }
            }
            start = end + 1;
        }
        return list;
    }
    if (!json.is_object()) {
        Log("JSON isn't object: {}", raw);
        return {{0, std::nullopt}};
    }
    for (const auto& [name, value] : json.items()) {
        const int levelID = JsonValueUtility::AsIntOrZero(value);
        list.push_back({SharedUtility::ParseIntOr(name, 0),
                        levelID == -1 ? std::nullopt : std::optional(KelvLevelIDType(levelID))});
    }
    return list;
}

std::string PresentIndexesText(const PresentList& list) {
    std::string text = "{";
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += fmt::format("{}\"{}\":{}", i == 0 ? "" : ",", list[i].Index,
                            list[i].LevelID ? list[i].LevelID->GetValue() : -1);
    }
    return text + "}";
}

const PresentList& PresentIndexes() {
    CheckCache();
    if (St()._presentIndexes) {
        return *St()._presentIndexes;
    }
    const std::optional<std::string> raw = ReadText(std::string(KelvPresentIndexesKey));
    if (!raw) {
        Log("PresentIndexes not present in local storage, starting empty");
        St()._presentIndexes.emplace();
        RecordOwner();
        return *St()._presentIndexes;
    }
    const PresentList parsed = ParsePresentIndexes(*raw);
    PresentList kept;
    for (const PresentIndex& entry : parsed) {
        const bool sessionExists = Bucket()->ValueExists(SessionKey(entry.Index));
        const bool levelExists = Bucket()->ValueExists(LevelKey(entry.Index));
        if (sessionExists && levelExists) {
            kept.push_back(entry);
        } else {
            // A slot that lost one of its two values is not in use; the others still are.
            Log("Missing present index, skipping it. {}={} sessionExists={} levelExists={}", entry.Index,
                LevelIDText(entry.LevelID), TrueFalse(sessionExists), TrueFalse(levelExists));
        }
    }
    Log("PresentIndexes loaded from local storage.  indexesToCheck={} ret={} raw={}", ListText(parsed), ListText(kept),
        *raw);
    St()._presentIndexes = std::move(kept);
    RecordOwner();
    return *St()._presentIndexes;
}

void SetPresentIndexes(PresentList list) {
    CheckCache();
    St()._presentIndexes = std::move(list);
    RecordOwner();
    const std::string text = PresentIndexesText(*St()._presentIndexes);
    Bucket()->SetValue(std::string(KelvPresentIndexesKey), text);
    Log("Set PresentIndexes to {}", text);
}

int ActiveIndex() {
    CheckCache();
    if (!St()._activeIndexCache) {
        St()._activeIndexCache = Bucket()->Get<std::int32_t>(std::string(ActiveIndexKey)).value_or(0);
    }
    return *St()._activeIndexCache;
}

void SetActiveIndex(int index) {
    CheckCache();
    if (St()._activeIndexCache == index) {
        return;
    }
    if (index != 0) {
        Bucket()->SetValue(std::string(ActiveIndexKey), static_cast<std::int32_t>(index));
    } else {
        Bucket()->DeleteValue(std::string(ActiveIndexKey));
    }
    St()._activeIndexCache = index;
    RecordOwner();
}

bool IsOverMaximumActiveGames() {
    return static_cast<int>(PresentIndexes().size()) > KelvPlayerVM::Current().MaxLevelsAtOnce();
}

bool IsDirty() {
    return St()._isDirty;
}
void SetIsDirty(bool value) {
    St()._isDirty = value;
}

void SessionStarted(const SessionPtr& session, int index) {
    CheckCache();
    Assert::Fatal(index >= 0, "index");
    BeforePersistSession(*session);
    const auto bucket = Bucket();
    bucket->SetValue(LevelKey(index), KelvLevelSerialization::Serialize(session->Level()));
    bucket->SetValue(SessionKey(index), KelvSessionSerialization::Serialize(*session));
    St()._savedSession[index] = session;
    RecordOwner();
    St()._levelIDs[index] = session->LevelID;
    St()._isDirty = false;
    PresentList list = PresentIndexes();
    std::erase_if(list, [&](const PresentIndex& e) { return e.Index == index; });
    list.push_back({index, session->LevelID});
    SetPresentIndexes(std::move(list));
}

void SessionResumed(const SessionPtr& session, int index) {
    CheckCache();
    St()._savedSession[index] = session;
    RecordOwner();
    AssertLevelID(index, session->LevelID);
}

void SaveIfDirty(const SessionPtr& session, int index, const std::string& source, bool outsideOfSession) {
    CheckCache();
    Assert::Fatal(index >= 0, "index");
    Assert::Fatal(session != nullptr, "session is null");
    if (session->PlayerID) {
        if (!SignIn::IsSignedIn()) {
            Log("Ignoring save request for player session while signed out");
            return;
        }
        Assert::Fatal(*session->PlayerID == SignIn::PlayerIDOrNegativeOne(), "Save PlayerID mismatch");
    }
    const auto held = St()._savedSession.find(index);
    if (outsideOfSession || (held != St()._savedSession.end() && held->second == session)) {
        AssertLevelID(index, session->LevelID);
        if (!St()._isDirty) {
            return;
        }
        BeforePersistSession(*session);
        Assert::Fatal(std::ranges::any_of(PresentIndexes(), [&](const PresentIndex& e) { return e.Index == index; }),
                      "PresentIndexes does not contain {}", index);
        Bucket()->SetValue(SessionKey(index), KelvSessionSerialization::Serialize(*session));
        St()._isDirty = false;
        return;
    }
    const DateTime now = TimeZk::Now();
    if (St()._lastPrintedSavingWrongSession && now - *St()._lastPrintedSavingWrongSession < TimeSpan::FromSeconds(30)) {
        return;
    }
    St()._lastPrintedSavingWrongSession = now;
    const std::string existing =
        held == St()._savedSession.end() ? "NoSavedSession" : LevelIDText(held->second->LevelID);
    Log("Saving wrong session.  index={}  source={}.  passed={} existing={}", index, source,
        LevelIDText(session->LevelID), existing);
}

bool ValidPlayerID(const KelvSession& session) {
    if (!SignIn::IsSignedIn()) {
        return !session.PlayerID;
    }
    return session.PlayerID == SignIn::PlayerIDOrNull();
}

void CheckLoadedPlayerID(KelvSession& session) {
    // Sessions from before player IDs were checked may carry the wrong one; they are mended rather than refused.
    const bool old = session.StartDate.Date() < DateTime::Utc({2020, 12, 10});
    const auto pid = session.PlayerID ? fmt::format("{}", *session.PlayerID) : std::string();
    if (SignIn::IsSignedIn()) {
        if (session.PlayerID == SignIn::PlayerIDOrNull()) {
            return;
        }
        const std::string text = fmt::format("Session {} has missing or incorrect player ID. pid={}", session.ID, pid);
        Log("{}", text);
        if (!old) {
            throw std::runtime_error(text);
        }
        session.PlayerID = SignIn::PlayerIDOrNull();
        return;
    }
    if (!session.PlayerID) {
        return;
    }
    const std::string text =
        fmt::format("Session {} has a player ID even though we're signed out. pid={}", session.ID, pid);
    Log("{}", text);
    if (!old) {
        throw std::runtime_error(text);
    }
    session.PlayerID.reset();
}

void Load(StackRef stack, int index, std::function<void(SessionPtr)> deliver, LoadFailed failed) {
    Log("Loading {}", index);
    Assert::Fatal(index >= 0, "index");
    CheckCache();
    const auto cont = [deliver = std::move(deliver)](SessionPtr session) {
        if (!ValidPlayerID(*session)) {
            Log("Invalid player ID, deleting local storage");
            DeleteAll();
            const std::optional<PlayerIDType> current = SignIn::PlayerIDOrNull();
            throw std::runtime_error(fmt::format("PlayerID mismatch on load.  session={} curr={}",
                                                 session->PlayerID ? fmt::format("{}", *session->PlayerID) : "",
                                                 current ? fmt::format("{}", *current) : ""));
        }
        deliver(std::move(session));
    };
    if (const auto held = St()._savedSession.find(index); held != St()._savedSession.end()) {
        const SessionPtr session = held->second;
        if (session->LevelPtr() && session->MapPtr()) {
            Log("Using saved session for Load call at {}", index);
            // A change of account (signing up, for one) replaces the lasting player that the session plays on.
            if (KelvPlayer& current = KelvPlayerVM::Current(); &session->SP().Player() != &current) {
                Log("Attaching saved session at {} to the current player", index);
                session->PostDeserialize(session->LevelPtr(), session->MapPtr(), current);
            }
            cont(session);
            return;
        }
        if (const auto level = St()._savedLevels.find(index); level != St()._savedLevels.end()) {
            Log("Loading map for cached session and level");
            std::shared_ptr<const KelvLevel> parsed;
            try {
                parsed = KelvLevelSerialization::Deserialize(level->second);
            } catch (const std::exception& e) {
                DropBroken(stack, index, false, fmt::format("level failed to read: {}", e.what()), failed);
                return;
            }
            MapDetailsCacheManager::TryGetMapWaiting(
                stack, "Loading level...", parsed->MapID,
                [stack, index, session, parsed, cont, failed](std::shared_ptr<const MapDetails> map) {
                    Log("Got map, using saved level and session");
                    if (const auto refused = Attach(*session, parsed, std::move(map))) {
                        return DropBroken(stack, index, false, *refused, failed);
                    }
                    St()._savedLevels.erase(index);
                    St()._levelIDs[index] = parsed->ID;
                    cont(session);
                },
                MapDetailsCacheManager::Raise);
            return;
        }
        Log("Skipping saved session for Load call at {} because it has no level", index);
    }
    RecordOwner();
    Assert::Fatal(BothKeysExist(index), "No session 2");
    WaitDialogVM::Start(stack, "Loading level...");

    // A value that cannot be read costs this slot alone: the other levels in progress stay.
    const std::optional<std::string> levelRaw = ReadText(LevelKey(index));
    if (!levelRaw) {
        Log("levelRaw is null, deleting index {}", index);
        return DropBroken(stack, index, true, "levelRaw is null", failed);
    }
    const std::optional<std::string> sessionRaw = ReadText(SessionKey(index));
    if (!sessionRaw) {
        Log("sessionRaw is null, deleting index {}", index);
        return DropBroken(stack, index, true, "sessionRaw is null", failed);
    }
    SessionPtr session;
    std::shared_ptr<const KelvLevel> level;
    try {
        session = KelvSessionSerialization::TryDeserialize(*sessionRaw, SignIn::PlayerIDOrNull(), false);
        if (!session) {
            Log("Failed to deserialize session, deleting index {}", index);
            return DropBroken(stack, index, true, "Failed to deserialize session", failed);
        }
        level = KelvLevelSerialization::Deserialize(*levelRaw);
        CheckLoadedPlayerID(*session);
    } catch (const std::exception& e) {
        return DropBroken(stack, index, true, e.what(), failed);
    }
    Log("Loaded session id={} levelID={} level.ID={} level.MapID={} terrs={}", session->ID,
        LevelIDText(session->LevelID), LevelIDText(level->ID), level->MapID, HumanTerritories(*session));
    // The slot's level is the session's own, to the same id or the lack of one.
    if (session->LevelID != level->ID) {
        Log("Level IDs don't match, deleting");
        return DropBroken(stack, index, true, "LevelID mismatch", failed);
    }
    St()._levelIDs[index] = level->ID;
    AssertLevelID(index, session->LevelID);

    MapDetailsCacheManager::TryGetMap(
        level->MapID,
        [stack, index, session, level, cont, failed](std::shared_ptr<const MapDetails> map) {
            WaitDialogVM::Stop(stack, "KelvLocalStoragePersistence.Load");
            if (const auto refused = Attach(*session, level, std::move(map))) {
                return DropBroken(stack, index, false, *refused, failed);
            }
            cont(session);
        },
        [stack](const ServerException& error) {
            WaitDialogVM::Stop(stack, "KelvLocalStoragePersistence.Load");
            MapDetailsCacheManager::Raise(error);
        });
}

SessionPtr TryLoadSessionOnly(int index) {
    CheckCache();
    RecordOwner();
    Assert::Fatal(index >= 0, "index");
    if (const auto held = St()._savedSession.find(index); held != St()._savedSession.end()) {
        return held->second;
    }
    Assert::Fatal(BothKeysExist(index), "No session 1");
    const std::optional<std::string> raw = ReadText(SessionKey(index));
    if (!raw) {
        throw std::runtime_error(fmt::format("GetValueSync returned null for {}", index));
    }
    try {
        return KelvSessionSerialization::TryDeserialize(*raw, SignIn::PlayerIDOrNull(), false);
    } catch (const std::exception& e) {
        // Opening the slot sets it aside; until then it is left out of what is sent.
        Log("The session at {} does not read: {}", index, e.what());
        return nullptr;
    }
}

void Delete(int index) {
    CheckCache();
    Assert::Fatal(index >= 0, "index");
    const auto bucket = Bucket();
    bucket->DeleteValue(SessionKey(index));
    bucket->DeleteValue(LevelKey(index));
    St()._savedSession.erase(index);
    St()._savedLevels.erase(index);
    St()._levelIDs.erase(index);
    PresentList list = PresentIndexes();
    if (std::erase_if(list, [&](const PresentIndex& e) { return e.Index == index; }) > 0) {
        SetPresentIndexes(std::move(list));
    }
}

void SetAside(int index, KelvDamagedFiles::Kind kind, std::string_view reason) {
    KelvDamagedFiles::SetAside(*Bucket(), {SessionKey(index), LevelKey(index)}, kind, reason);
    Delete(index);
}

void DeleteAll() {
    CheckCache();
    const PresentList list = PresentIndexes();
    St()._savedSession.clear();
    St()._savedLevels.clear();
    St()._levelIDs.clear();
    const auto bucket = Bucket();
    for (const PresentIndex& entry : list) {
        bucket->DeleteValue(SessionKey(entry.Index));
        bucket->DeleteValue(LevelKey(entry.Index));
    }
    SetPresentIndexes({});
}

std::optional<int> IndexOfSessionID(const KelvSessionIDTypeNew& sessionID) {
    for (const auto& [index, session] : St()._savedSession) {
        if (session->ID == sessionID) {
            return index;
        }
    }
    return std::nullopt;
}

std::vector<SessionPtr> AllInMemory() {
    CheckCache();
    std::vector<SessionPtr> all;
    for (const auto& [index, session] : St()._savedSession) {
        all.push_back(session);
    }
    return all;
}

void HoldRestored(int index, SessionPtr session, std::string levelXml) {
    St()._levelIDs[index] = session->LevelID;
    St()._savedSession[index] = std::move(session);
    St()._savedLevels[index] = std::move(levelXml);
    RecordOwner();
}

std::optional<Bytes> LocalResultsForMigrate() {
    Log("LocalResultsForMigrate");
    if (SignIn::IsSignedIn() || !KelvPlayerVM::Exists()) {
        return std::nullopt;
    }
    JsonValue sessions = JsonValue::array();
    for (const PresentIndex& entry : PresentIndexes()) {
        if (const SessionPtr session = TryLoadSessionOnly(entry.Index)) {
            sessions.push_back(KelvSessionSerialization::Serialize(*session));
        }
    }
    JsonValue results = JsonValue::object();
    results["KelvPlayer"] = KelvPlayerSerialization::Serialize(KelvPlayerVM::Current());
    results["Sessions"] = std::move(sessions);
    return CompressionUtility::CompressString(results.dump());
}

void PostSignUp(ILocalStorageBucket& unauthBucket, const std::function<void(KelvSession&)>& reassigned) {
    Log("PostSignUp");
    Assert::Fatal(SignIn::IsSignedIn(), "Not signed in");
    const PlayerIDType playerID = SignIn::PlayerIDOrNegativeOne();
    const auto destination = Bucket();
    const std::optional<std::string> playerText = unauthBucket.Get<std::string>(std::string(KelvPlayerVM::PlayerKey));
    if (!playerText) {
        return;
    }
    std::unique_ptr<KelvPlayer> player;
    try {
        player = KelvPlayerSerialization::Deserialize(*playerText, std::nullopt);
    } catch (const std::exception& error) {
        // The account starts without the signed-out progress rather than failing its sign-up.
        KelvDamagedFiles::SetAside(unauthBucket, {std::string(KelvPlayerVM::PlayerKey)}, KelvDamagedFiles::Kind::Player,
                                   error.what());
        KelvPlayerVM::Reset();
        return;
    }
    player->PlayerID = playerID;
    destination->SetValue(std::string(KelvPlayerVM::PlayerKey), KelvPlayerSerialization::Serialize(*player));
    unauthBucket.DeleteValue(std::string(KelvPlayerVM::PlayerKey));
    KelvPlayerVM::PassToSignedUpPlayer();

    const std::string presentKey(KelvPresentIndexesKey);
    if (const std::optional<std::string> raw = unauthBucket.Get<std::string>(presentKey)) {
        Log("PresentIndexesRaw={}", *raw);
        destination->SetValue(presentKey, *raw);
        unauthBucket.DeleteValue(presentKey);
        St()._presentIndexes = ParsePresentIndexes(*raw);
        for (const PresentIndex& entry : *St()._presentIndexes) {
            Log("index={}", entry.Index);
            const std::string sessionKey = SessionKey(entry.Index);
            const std::string levelKey = LevelKey(entry.Index);
            const std::optional<std::string> sessionText = unauthBucket.Get<std::string>(sessionKey);
            const std::optional<StoredValue> level = unauthBucket.GetValueSync(levelKey);
            if (!sessionText || !level) {
                continue;
            }
            const auto session = KelvSessionSerialization::TryDeserialize(*sessionText, std::nullopt, false);
            if (!session) {
                Log("Sign up failed to deserialize, skipping");
                continue;
            }
            session->PlayerID = playerID;
            destination->SetValue(sessionKey, KelvSessionSerialization::Serialize(*session));
            destination->SetValue(levelKey, *level);
            unauthBucket.DeleteValue(sessionKey);
            unauthBucket.DeleteValue(levelKey);
        }
    }
    // Every session held in memory, on screen or not, now belongs to the account: one left with no account would
    // fail the player check at its next save or resume.
    for (const auto& [index, session] : St()._savedSession) {
        Log("Assigning pid into session {}", session->ID);
        session->PlayerID = playerID;
        if (reassigned) {
            reassigned(*session);
        }
    }
    RecordOwner();
    KelvRevisionTracker::RevTokenFromServer(std::string(Constants::MigrateOnSignupRevToken));
    // What was moved is not on the server yet, and the signed-out bucket's dirty flag stays behind with it: the
    // account's own flag is raised so that the next chance uploads it.
    KelvPersistence::MarkDirty("PostSignUp");
}

std::string SessionsDebugString() {
    const std::optional<std::string> raw = ReadText(std::string(KelvPresentIndexesKey));
    if (!raw) {
        return "No KelvPresentIndexes";
    }
    std::string text = "KelvPresentIndexes=" + *raw;
    std::vector<int> indexes;
    for (const PresentIndex& entry : ParsePresentIndexes(*raw)) {
        indexes.push_back(entry.Index);
    }
    if (indexes.empty()) {
        indexes.push_back(0);
    } else {
        const int smallest = std::ranges::min(indexes);
        for (int i = 0; i < smallest; ++i) {
            indexes.push_back(i);
        }
    }
    const auto bucket = Bucket();
    for (const int index : indexes) {
        const bool sessionExists = bucket->ValueExists(SessionKey(index));
        const bool levelExists = bucket->ValueExists(LevelKey(index));
        text += fmt::format(" index{} sessionExists={} levelExists={}", index, TrueFalse(sessionExists),
                            TrueFalse(levelExists));
        if (sessionExists) {
            if (const std::optional<std::string> session = ReadText(SessionKey(index)); !session) {
                text += " sessionRawObj is null";
            } else {
                text += fmt::format(" sessionLength={}", session->size());
                try {
                    const auto s = KelvSessionSerialization::Deserialize(*session, std::nullopt, true);
                    text += fmt::format(" sessionID={} s.Pid={} s.LevelID={}", s->ID,
                                        s->PlayerID ? fmt::format("{}", *s->PlayerID) : "", LevelIDText(s->LevelID));
                    text += s->Players.contains(KelvSession::LocalPlayerID)
                                ? fmt::format(" s.Terrs={}", HumanTerritories(*s))
                                : std::string(" NoLocalPlayer");
                } catch (const std::exception& e) {
                    text += fmt::format(" session failed to deserialize with {}", e.what());
                }
            }
        }
        if (levelExists) {
            if (const std::optional<std::string> level = ReadText(LevelKey(index)); !level) {
                text += " levelRawObj is null";
            } else {
                text += fmt::format(" levelLength={}", level->size());
                try {
                    text += " levelID=" + LevelIDText(KelvLevelSerialization::Deserialize(*level)->ID);
                } catch (const std::exception& e) {
                    text += fmt::format(" level failed to deserialize with {}", e.what());
                }
            }
        }
    }
    return text + " revisionD=" + KelvRevisionTracker::FullDebugString();
}

std::string FullDebugString() {
    return SessionsDebugString() + "  " + KelvPlayerVM::PlayerDebugString();
}

void Reset() {
    St()._cachedForPlayerID.reset();
    St()._presentIndexes.reset();
    St()._activeIndexCache.reset();
    St()._levelIDs.clear();
    St()._savedSession.clear();
    St()._savedLevels.clear();
    St()._isDirty = false;
}

}  // namespace quorvel::KelvLocalStoragePersistence
