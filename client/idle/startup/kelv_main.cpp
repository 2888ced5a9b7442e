#include "client/idle/startup/kelv_main.hpp"

#include <deque>

#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kArea = "KelvMain";
/// What the Idle mode keeps here for a run; it starts afresh with each start of the game.
struct MainState {
    bool _isOldApp = false;
};

MainState& St() {
    return RunState<MainState>();
}

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log(kArea, fmt::format(format, std::forward<Args>(args)...));
}

/// The refused upload's lines belong with the upload's own.
void LogPersistence(std::string_view line) {
    LoggingVM::Log("KelvPersistence", line);
}

void PushSession(StackRef stack, int index) {
    if (const auto& push = KelvUtility::GetScenes().PushSession) {
        push(stack, nullptr, index);
    }
}

/// A document that the server sent: bounded in size once expanded, and without a document type, which could
/// declare entities. Throws `FormatError` for anything else.
std::string ReadServerDocument(ByteSpan compressed, std::size_t limit, std::string_view what) {
    const Bytes expanded = CompressionUtility::DecompressBytes(compressed, limit);
    std::string text(expanded.begin(), expanded.end());
    if (text.find("<!DOCTYPE") != std::string::npos || text.find("<!doctype") != std::string::npos) {
        throw FormatError(fmt::format("A {} document from the server may not declare a document type", what));
    }
    return text;
}

bool IsConnectionTrouble(const ServerException& error) {
    return error.ErrorType == ErrorTypes::CouldNotConnect || error.IsResultOfHeavyServerLoad();
}

void StartFresh(StackRef stack, const KelvMain::Action& cont) {
    KelvPersistence::SetIsDirty(false);
    KelvPlayerVM::Create();
    KelvUtility::StartLevelWithoutOverwriteCheck(stack, KelvLevelInfo::Path(false).front(), 0, false);
    cont();
}

}  // namespace

namespace KelvMain {

void KelvStartup(StackRef stack, Action cont) {
    Log("KelvStartup");
    const bool exists = KelvPlayerVM::Exists();
    KelvDamagedFiles::Tell(stack);
    if (!exists && !SignIn::IsSignedIn() && KelvDamagedFiles::PlayerSetAside() &&
        !KelvLocalStoragePersistence::PresentIndexes().empty()) {
        // The levels in progress outlive a damaged player: they go on with a new one.
        Log("KelvStartup found the player damaged and levels in progress, keeping them with a new player");
        KelvPlayerVM::Create();
    }
    if (KelvPlayerVM::Exists()) {
        const auto& present = KelvLocalStoragePersistence::PresentIndexes();
        int index = 0;
        if (present.size() == 1) {
            Log("KelvStartup found a single session in local storage, loading it");
            index = present.front().Index;
        } else if (present.empty()) {
            Log("KelvStartup found no sessions, but we have a player.  Defaulting to main menu");
            Log("Full debug: {}", KelvLocalStoragePersistence::FullDebugString());
            cont();
            CheckMainMenuRevision(stack);
            return;
        } else {
            const int active = KelvLocalStoragePersistence::ActiveIndex();
            Log("KelvStartup found {} sessions in local storage, loading {}", present.size(), active);
            const bool listed = std::ranges::any_of(present, [&](const auto& e) { return e.Index == active; });
            index = listed ? active : present.front().Index;
        }
        PushSession(stack, index);
        cont();
        return;
    }
    if (!SignIn::IsSignedIn()) {
        Log("KelvStartup found no player and not signed in, starting fresh");
        KelvPlayerVM::Create();
        KelvUtility::StartLevelWithoutOverwriteCheck(stack, KelvLevelInfo::Path(false).front(), 0, false);
        cont();
        return;
    }
    Log("KelvStartup found no sessions, and no player.  Calling KelvRetrieve");
    KelvRetrieve(
        stack,
        [stack, cont] {
            if (KelvPlayerVM::Exists()) {
                // The server's player arrived before a level file could not: keep it and stay on the menu, which
                // offers the retrieve again.
                Log("KelvStartup KelvRetrieve failed after the player was restored, staying at the main menu");
                cont();
                return;
            }
            Log("KelvStartup KelvRetrieve failed, starting fresh");
            StartFresh(stack, cont);
        },
        [stack, cont] {
            Log("KelvStartup KelvRetrieve found no player, starting fresh");
            StartFresh(stack, cont);
        },
        [stack, cont](const SessionMap&) {
            KelvPersistence::SetIsDirty(false);
            const auto& present = KelvLocalStoragePersistence::PresentIndexes();
            if (present.empty()) {
                Log("KelvStartup KelvRetrieve found no sessions.  Not pushing anything so main menu can load");
            } else {
                Log("KelvStartup KelvRetrieve found {} sessions.  Loading the first", present.size());
                PushSession(stack, present.front().Index);
            }
            cont();
        },
        [cont] {
            // The start-up ends here too: the menu that waits on it then shows why no level opens.
            Log("KelvStartup KelvRetrieve found a level this app cannot play, staying at the main menu");
            cont();
        });
}

void KelvRetrieve(StackRef stack, Action failed, Action succeededEmpty,
                  std::function<void(const SessionMap&)> succeededWithSessions, Action tooOld) {
    if (!SignIn::IsSignedIn()) {
        Log("KelvRetrieve skipped while signed out");
        failed();
        return;
    }
    Log("Calling KelvRetrieve");
    WaitDialogVM::Start(stack, "Loading...");
    Message::KelvRetrieveAsync(
        SignIn::AuthOpt(), [stack, failed, succeededEmpty, succeededWithSessions, tooOld,
                            stopwatch = Stopwatch()](Reply<std::optional<KelvRetrieveReturn>> reply) {
            WaitDialogVM::Stop(stack, "KelvMain.KelvRetrieve");
            if (reply.Error) {
                Log("KelvRetrieve returned err={}", reply.Error->what());
                if (IsConnectionTrouble(*reply.Error)) {
                    return failed();
                }
                throw *reply.Error;
            }
            const KelvRetrieveReturn& ret = reply.Require();
            Log("KelvRetrieve returned player={} sessions={} rev={}",
                ret.KelvPlayerCompressed ? fmt::format("{}", ret.KelvPlayerCompressed->size()) : "null",
                ret.SessionsCompressed.size(), ret.RevToken.value_or(""));
            ServerTimeVM::GotServerTime(ret.ServerTime, stopwatch);
            if (!ret.KelvPlayerCompressed) {
                Log("Retrieve returned no player");
                return succeededEmpty();
            }
            std::unique_ptr<KelvPlayer> player;
            try {
                player = KelvPlayerSerialization::Deserialize(
                    ReadServerDocument(*ret.KelvPlayerCompressed, KelvPlayerSerialization::MaxDocumentSize, "player"),
                    SignIn::PlayerIDOrNull());
            } catch (const std::exception& error) {
                // The device's own copy stays as it is.
                Log("KelvRetrieve refused the server's player: {}", error.what());
                return failed();
            }
            KelvPlayerVM::LoadFromServer(std::move(player));
            KelvLocalStoragePersistence::LoadFromServer(
                stack, ret.SessionsCompressed,
                [revToken = ret.RevToken, succeededWithSessions](const SessionMap& sessions) {
                    KelvRevisionTracker::RevTokenFromServer(revToken);
                    succeededWithSessions(sessions);
                },
                failed, tooOld);
        });
}

void CheckMainMenuRevision(StackRef stack) {
    if (!SignIn::IsSignedIn()) {
        // The device's copy is the only one.
        return;
    }
    Log("Calling KelvGetRevisions...");
    Message::KelvGetRevisionsAsync(
        SignIn::AuthOpt(), false, [stack, stopwatch = Stopwatch()](Reply<std::optional<KelvGetRevisionsReturn>> reply) {
            if (reply.Error) {
                Log("KelvGetRevisions failed with {}", reply.Error->what());
                if (IsConnectionTrouble(*reply.Error)) {
                    return;
                }
                throw *reply.Error;
            }
            const KelvGetRevisionsReturn& ret = reply.Require();
            ServerTimeVM::GotServerTime(ret.ServerTime, stopwatch);
            const bool known = ret.RevToken && KelvRevisionTracker::KnownRevToken(ret.RevToken);
            const std::size_t localIndexes = KelvLocalStoragePersistence::PresentIndexes().size();
            const bool upToDate = known && ret.SessionRevisions.size() == localIndexes;
            Log("KelvGetRevisions knownRevToken={} upToDate={} ret.RevToken={} sessionRevisions={} localIndexes={}",
                known ? "True" : "False", upToDate ? "True" : "False", ret.RevToken.value_or(""),
                ret.SessionRevisions.size(), localIndexes);
            if (upToDate) {
                return;
            }
            KelvRetrieve(
                stack, [] { Log("KelvStartup KelvRetrieve failed, just leaving us at the main menu"); },
                [] { Log("KelvStartup KelvRetrieve found no player, but we have local player?"); },
                [stack](const SessionMap&) {
                    const auto& present = KelvLocalStoragePersistence::PresentIndexes();
                    if (present.empty()) {
                        Log("KelvStartup KelvRetrieve found no sessions.");
                        return;
                    }
                    Log("KelvStartup KelvRetrieve found {} sessions.  Loading the first", present.size());
                    PushSession(stack, present.front().Index);
                });
        });
}

void ForceRetrieve(StackRef stack) {
    KelvRetrieve(
        stack, [] { Log("FinishedSession force retrieve failed"); },
        [] { throw InvalidOperationException("Force retrieve found no player"); },
        [stack](const SessionMap&) {
            const auto& present = KelvLocalStoragePersistence::PresentIndexes();
            const KelvUtility::Scenes& scenes = KelvUtility::GetScenes();
            if (scenes.PopSessions) {
                scenes.PopSessions(stack);
            }
            if (present.empty()) {
                Log("FinishedSession force retrieve found no sessions");
                ErrorHandlerVM::ReportError(
                    {.ErrorMsg = "ForceRetrieveNoSessions", .Marker1 = ErrorHandlerVM::Marker1()});
                return;
            }
            Log("Force retrieve KelvRetrieve found {} sessions.  Loading the first", present.size());
            PushSession(stack, present.front().Index);
        });
}

namespace {

std::optional<std::string> ReadPlayerValue(std::string_view key) {
    const std::optional<StoredValue> value = LocalStorageVM::PlayerSpecificBucket()->GetValueSync(std::string(key));
    if (!value) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&*value)) {
        return *text;
    }
    return std::string();
}

void WritePlayerValue(std::string_view key, const std::string& value) {
    LocalStorageVM::PlayerSpecificBucket()->SetValue(std::string(key), value);
}

void RemovePlayerValue(std::string_view key) {
    LocalStorageVM::PlayerSpecificBucket()->DeleteValue(std::string(key));
}

}  // namespace

void InstallPersistence(std::function<StackRef()> stack, std::function<SessionRevisionCheck()> topmostSession) {
    namespace Store = KelvLocalStoragePersistence;
    // The revisions that this device wrote or learned outlast a restart: without them, the next start would take
    // the device for out of date and bring the server's copy over its own.
    // A token is stamped with the server's clock once it is known, so that the server's log of uploads reads in
    // its own time however far the device's clock has drifted.
    KelvRevisionTracker::SetHooks({.Read = ReadPlayerValue,
                                   .Write = WritePlayerValue,
                                   .Remove = RemovePlayerValue,
                                   .SignedInPlayer = [] { return SignIn::PlayerIDOrNegativeOne(); },
                                   .UtcNow = [] { return ServerTimeVM::UtcNowST().Date(); }});
    KelvPersistence::Hooks hooks;
    hooks.Read = ReadPlayerValue;
    hooks.Write = WritePlayerValue;
    hooks.Remove = RemovePlayerValue;
    hooks.SignedInPlayer = [] { return SignIn::PlayerIDOrNull(); };
    hooks.ServerTimeKnown = [] { return ServerTimeVM::Available(); };
    hooks.CurrentPlayer = []() -> const KelvPlayer& { return KelvPlayerVM::Current(); };
    hooks.PresentIndexes = [] { return Store::PresentIndexes(); };
    hooks.TryLoadSessionOnly = [](int index) { return Store::TryLoadSessionOnly(index); };
    hooks.MarkStoreDirty = [] { Store::SetIsDirty(true); };
    hooks.DeleteStore = [] { Store::DeleteAll(); };
    hooks.StoreDebugString = [] { return Store::FullDebugString(); };
    // An account that support asked to follow sends the device's recent log with its uploads.
    hooks.LogForKelvUpdate = []() -> std::optional<Bytes> {
        if (!SignIn::HasFlag(PlayerFlags::KelvIncludeLogInUpdates)) {
            return std::nullopt;
        }
        return CompressionUtility::CompressString(Logging::GetBuffer());
    };
    hooks.Send = [](KelvPersistence::Upload upload, MessageReply<std::optional<KelvUpdateReturn>> reply) {
        Message::KelvUpdateAsync(SignIn::AuthOpt(), std::move(upload.CurrentRevTokens), std::move(upload.NewRevToken),
                                 std::move(upload.KelvPlayerCompressed), std::move(upload.Sessions), upload.PlayerIDOpt,
                                 upload.TotalAPEarned, std::move(upload.Source), upload.CheckGifts,
                                 std::move(upload.LogOpt), upload.CheckBattle, std::move(reply));
    };
    hooks.GotServerTime = ServerTimeVM::GotServerTime;
    hooks.ForceRetrieve = [stack] { ForceRetrieve(stack()); };
    hooks.RevTokenIncorrect = [stack, topmostSession] {
        if (const SessionRevisionCheck check = topmostSession ? topmostSession() : nullptr) {
            LogPersistence("RevTokenIncorrect found session to call CheckRevision for");
            check([](const std::optional<std::string>& serverToken) {
                LogPersistence(fmt::format("DoRefresh correctRevToken={}", serverToken.value_or("")));
            });
            return;
        }
        LogPersistence("RevTokenIncorrect calling CheckMainMenuRevision");
        CheckMainMenuRevision(stack());
    };
    hooks.SilentReport = [](const std::string& message, const std::string& extraInfo) {
        ErrorHandlerVM::ReportError(
            {.ErrorMsg = message, .ExtraReport = extraInfo, .Marker1 = ErrorHandlerVM::Marker1()});
    };
    KelvPersistence::SetHooks(std::move(hooks));
}

void SetOldApp(StackRef stack) {
    St()._isOldApp = true;
    Log("SetOldApp()");
    KelvLocalStoragePersistence::DeleteAll();
    if (const auto& pop = KelvUtility::GetScenes().PopToMainMenu) {
        pop(stack);
    }
}

bool IsOldApp() {
    return St()._isOldApp;
}

void ResetApp() {
    St()._isOldApp = false;
}

bool DebugMode() {
    return SignIn::IsSignedIn() && SignIn::HasFlag(PlayerFlags::KelvDebugMode);
}

}  // namespace KelvMain

namespace KelvLocalStoragePersistence {
namespace {

struct Restore {
    StackRef Stack;
    struct Entry {
        KelvSessionIDTypeNew ID;
        std::shared_ptr<KelvSession> Session;
        std::string Text;
        std::string LevelXml;
        int LevelID = 0;
        int Revision = 0;
    };
    std::vector<Entry> Entries;
    std::deque<std::size_t> Pending;
    std::function<void(const KelvMain::SessionMap&)> Cont;
    std::function<void()> Failed;
};

void StoreStep(Restore& restore) {
    DeleteAll();
    PresentList present;
    KelvMain::SessionMap sessions;
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    for (std::size_t i = 0; i < restore.Entries.size(); ++i) {
        Restore::Entry& entry = restore.Entries[i];
        const int index = static_cast<int>(i);
        CheckLoadedPlayerID(*entry.Session);
        bucket->SetValue(LevelKey(index), entry.LevelXml);
        bucket->SetValue(SessionKey(index), entry.Text);
        HoldRestored(index, entry.Session, entry.LevelXml);
        present.push_back({index, entry.Session->LevelID});
        sessions.emplace_back(entry.ID, entry.Session);
    }
    SetPresentIndexes(present);
    std::string indexes;
    for (const PresentIndex& p : present) {
        indexes += (indexes.empty() ? "" : ",") + std::to_string(p.Index);
    }
    LoggingVM::Log(kArea, "LoadFromServer done, indexes=" + indexes);
    restore.Cont(sessions);
}

void FetchNext(std::shared_ptr<Restore> restore) {
    if (restore->Pending.empty()) {
        WaitDialogVM::Stop(restore->Stack, "LoadFromServer");
        return StoreStep(*restore);
    }
    const std::size_t at = restore->Pending.front();
    restore->Pending.pop_front();
    const Restore::Entry& entry = restore->Entries[at];
    const std::string url = KelvUtility::OldLevelUrl(fmt::format("{}_{}", entry.LevelID, entry.Revision));
    HttpVM::Get(
        restore->Stack, url,
        [restore, at](Bytes bytes) {
            Restore::Entry& e = restore->Entries[at];
            try {
                const auto level = KelvUtility::ReadOldLevelFile(bytes, e.LevelID, e.Revision);
                e.LevelXml = KelvLevelSerialization::Serialize(*level);
            } catch (const std::exception& error) {
                // Nothing of the restore is stored: the device keeps what it had.
                LoggingVM::Log(kArea, fmt::format("LoadFromServer refused the file of level {} at revision {}: {}",
                                                  e.LevelID, e.Revision, error.what()));
                WaitDialogVM::Stop(restore->Stack, "LoadFromServer");
                return restore->Failed();
            }
            FetchNext(restore);
        },
        [restore, url](const std::string& failure) {
            WaitDialogVM::Stop(restore->Stack, "LoadFromServer");
            restore->Failed();
            throw ServerException(ErrorTypes::CouldNotConnect, "HttpVM failed with: " + failure + " url=" + url);
        });
}

}  // namespace

void LoadFromServer(StackRef stack, const Dictionary<KelvSessionIDTypeNew, std::optional<Bytes>>& sessionsCompressed,
                    std::function<void(const KelvMain::SessionMap&)> cont, std::function<void()> failed,
                    std::function<void()> tooOld) {
    PresentIndexes();  // the owner check
    LoggingVM::Log(kArea, fmt::format("LoadFromServer loading {} sessions", sessionsCompressed.size()));
    auto restore = std::make_shared<Restore>();
    restore->Stack = stack;
    restore->Cont = std::move(cont);
    restore->Failed = std::move(failed);
    bool leftOut = false;
    for (const auto& [id, compressed] : sessionsCompressed) {
        std::unique_ptr<KelvSession> session;
        std::string text;
        try {
            if (compressed) {
                text = ReadServerDocument(*compressed, KelvSessionSerialization::MaxDocumentSize, "session");
                session = KelvSessionSerialization::TryDeserialize(text, SignIn::PlayerIDOrNull(), true);
            }
            // A session that names another session, or no level, cannot be stored under this key.
            if (session && !session->ID.GetValue().empty() && session->ID != id) {
                LoggingVM::Log(kArea, fmt::format("Session ID mismatch. kv.Key={} session.ID={}", id, session->ID));
                session.reset();
            }
            if (session && (!session->LevelID || !session->LevelRevision)) {
                LoggingVM::Log(kArea, fmt::format("Session {} from the server names no level", id));
                session.reset();
            }
        } catch (const std::exception& error) {
            // The server keeps its copy; the device stores none of it.
            LoggingVM::Log(kArea, fmt::format("LoadFromServer refused the server's session {}: {}", id, error.what()));
            session.reset();
        }
        if (!session) {
            leftOut = true;
            continue;
        }
        restore->Entries.push_back({.ID = id, .Session = std::move(session), .Text = std::move(text)});
    }
    if (leftOut) {
        LoggingVM::Log(kArea, "WARNING: Ignoring session from server that failed deserialization");
    }
    std::string listed;
    for (const auto& entry : restore->Entries) {
        listed += fmt::format("{}id={} levelID={}", listed.empty() ? "" : "  ", entry.ID,
                              entry.Session->LevelID ? entry.Session->LevelID->GetValue() : -1);
    }
    LoggingVM::Log(kArea, "LoadFromServer sessions=" + listed);

    const auto stopTooOld = [&stack, &tooOld] {
        KelvMain::SetOldApp(stack);
        if (tooOld) {
            tooOld();
        }
    };
    std::string pendingText;
    for (std::size_t i = 0; i < restore->Entries.size(); ++i) {
        Restore::Entry& entry = restore->Entries[i];
        KelvSession& session = *entry.Session;
        if (session.ID.GetValue().empty()) {
            LoggingVM::Log(kArea,
                           fmt::format("LoadFromServer detected sesssion without ID, assigning it. {}", entry.ID));
            session.ID = entry.ID;
            entry.Text = KelvSessionSerialization::Serialize(session);
        }
        entry.LevelID = session.LevelID->GetValue();
        entry.Revision = *session.LevelRevision;
        const KelvLevelInfo* builtIn = KelvLevelInfo::TryGetLevelByID(*session.LevelID);
        if (!builtIn) {
            AlertVM::DoPopup(stack,
                             "Sorry, a level that you are playing doesn't exist in this version of the app.  Please "
                             "update the app to the latest version through the app store.",
                             20);
            return stopTooOld();
        }
        if (entry.Revision > builtIn->LevelRevision) {
            AlertVM::DoPopup(stack,
                             "Sorry, a level that you are playing is from a newer version of the app.  Please check "
                             "the app store to see if a newer version is available.  If it's not, you may have to "
                             "play on your other device until the new version of the app is published.",
                             20);
            return stopTooOld();
        }
        if (entry.Revision == builtIn->LevelRevision && builtIn->LevelXmlCompressed) {
            entry.LevelXml = *builtIn->EmbeddedLevelXml();
        } else {
            restore->Pending.push_back(i);
            pendingText +=
                fmt::format("{}{}={}_{}", pendingText.empty() ? "" : ", ", entry.ID, entry.LevelID, entry.Revision);
        }
    }
    LoggingVM::Log(kArea, "LoadFromServer got levelsToRetrieve=" + pendingText);
    if (restore->Pending.empty()) {
        return StoreStep(*restore);
    }
    WaitDialogVM::Start(stack, "Getting level...");
    FetchNext(restore);
}

}  // namespace KelvLocalStoragePersistence
}  // namespace quorvel
