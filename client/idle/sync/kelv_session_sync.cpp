#include "client/idle/sync/kelv_session_sync.hpp"

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvSessionSync {
namespace {

constexpr std::string_view kArea = "KelvSessionScene";

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log(kArea, fmt::format(format, std::forward<Args>(args)...));
}

bool IsConnectionTrouble(const ServerException& error) {
    return error.ErrorType == ErrorTypes::CouldNotConnect || error.IsResultOfHeavyServerLoad();
}

void PushSession(KelvSessionScene& scene, int index) {
    scene.StopTicking();
    if (const auto& push = KelvUtility::GetScenes().PushSession) {
        push(scene.Stack(), nullptr, index);
    }
}

void RememberDevice(const std::string& deviceToken) {
    KelvPlayerVM::Current().LastDeviceToken = deviceToken;
    KelvPlayerVM::Save("LastDeviceToken", true);
}

}  // namespace

void Install(std::function<std::string()> deviceToken) {
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.RevisionCheck = CheckRevision;
    hooks.PostRetrieve = PostRetrieve;
    hooks.MultiDeviceCheck = [deviceToken = std::move(deviceToken)](KelvSessionScene& scene) {
        CheckMultiDeviceProtection(scene, deviceToken());
    };
}

void CheckRevision(KelvSessionScene& scene, std::function<void()> upToDate, std::function<void()> failed) {
    // A screen that does not keep its session has nothing the server could hold a newer copy of.
    if (!SignIn::IsSignedIn() || !scene.PersistInIndex) {
        scene.EndRevisionCheck();
        return;
    }
    Log("Calling KelvGetRevisions...");
    const engine::Handle<KelvSessionScene> alive(scene);
    Message::KelvGetRevisionsAsync(SignIn::AuthOpt(), false,
                                   [alive, upToDate = std::move(upToDate), failed = std::move(failed),
                                    stopwatch = Stopwatch()](Reply<std::optional<KelvGetRevisionsReturn>> reply) {
                                       if (reply.Error) {
                                           Log("KelvGetRevisions failed with {}", reply.Error->what());
                                           if (!IsConnectionTrouble(*reply.Error)) {
                                               if (alive) {
                                                   alive.Get()->EndRevisionCheck();
                                               }
                                               throw *reply.Error;
                                           }
                                           if (failed && alive) {
                                               failed();
                                           }
                                           return;
                                       }
                                       const KelvGetRevisionsReturn& ret = reply.Require();
                                       ServerTimeVM::GotServerTime(ret.ServerTime, stopwatch);
                                       const bool outOfDate =
                                           ret.RevToken && !KelvRevisionTracker::KnownRevToken(ret.RevToken);
                                       Log("KelvGetRevisions outOfDate={} ret.RevToken={}",
                                           outOfDate ? "True" : "False", ret.RevToken.value_or(""));
                                       if (!alive) {
                                           return;
                                       }
                                       if (!outOfDate) {
                                           if (upToDate) {
                                               upToDate();
                                           }
                                           return;
                                       }
                                       // Another device wrote the save: bring its copy here before anything of this one
                                       // is uploaded.
                                       KelvMain::KelvRetrieve(
                                           alive.Get()->Stack(),
                                           [alive] {
                                               Log("Failed to retrieve, ok to ignore");
                                               if (alive) {
                                                   alive.Get()->EndRevisionCheck();
                                               }
                                           },
                                           [alive] {
                                               Log("Warning: No sessions retrieved. Ok to ignore");
                                               KelvPersistence::SetIsDirty(false);
                                               if (alive) {
                                                   alive.Get()->EndRevisionCheck();
                                               }
                                           },
                                           [alive](const KelvMain::SessionMap& sessions) {
                                               if (!alive) {
                                                   return;
                                               }
                                               alive.Get()->EndRevisionCheck();
                                               alive.Get()->PostRetrieve(sessions);
                                           });
                                   });
}

void PostRetrieve(KelvSessionScene& scene, const RetrievedSessions& sessions) {
    Assert::Fatal(!scene.IsBattle(), "Assert failed");
    const KelvSessionIDTypeNew& shownID = scene.Session->ID;
    const auto found = std::ranges::find_if(sessions, [&](const auto& entry) { return entry.first == shownID; });
    const std::optional<int> storedAt = KelvLocalStoragePersistence::IndexOfSessionID(shownID);
    if (found != sessions.end() && found->second && scene.PersistInIndex && storedAt == scene.PersistInIndex) {
        Log("Retrieved current session in the same index={}.  Reseting to it.", *storedAt);
        const std::shared_ptr<KelvSession>& copy = found->second;
        copy->PostDeserialize(scene.Session->LevelPtr(), scene.Session->MapPtr(), KelvPlayerVM::Current());
        scene.ResetToSession(copy);
    } else if (found != sessions.end()) {
        Log("Retrieved current session, but index changed. Pushing new. PersistInIndex={} index={}",
            scene.PersistInIndex ? std::to_string(*scene.PersistInIndex) : "",
            storedAt ? std::to_string(*storedAt) : "");
        PushSession(scene, storedAt.value_or(0));
    } else if (sessions.empty()) {
        if (scene.DisplayedVictoryDialog()) {
            Log("No sessions retrieved, but ignoring due to victory dialog");
            return;
        }
        Log("No sessions retrieved, closing");
        scene.StopTicking();
        scene.Stack().Pop(scene.GetScene());
        KelvPersistence::SetIsDirty(false);
        return;
    } else {
        if (scene.DisplayedVictoryDialog()) {
            Log("Our session was not returned, but ignoring due to victory dialog");
            return;
        }
        Log("Our session was not returned, pushing one of the existing ones");
        PushSession(scene, 0);
    }
    // The server's copy now stands for the device's: uploading the replaced state would undo it.
    KelvPersistence::SetIsDirty(false);
}

void CheckMultiDeviceProtection(KelvSessionScene& scene, const std::string& deviceToken) {
    if (scene.ReadOnly() || scene.IsBattle()) {
        return;
    }
    KelvPlayer& player = KelvPlayerVM::Current();
    if (player.LastDeviceToken.empty()) {
        Log("Initing DeviceToken to {}", deviceToken);
        RememberDevice(deviceToken);
        return;
    }
    if (player.LastDeviceToken == deviceToken) {
        return;
    }
    Log("DeviceTokens differ, session={} device={}", player.LastDeviceToken, deviceToken);
    scene.SetPauseTicking(true);
    const engine::Handle<KelvSessionScene> alive(scene);
    AlertVM::DoPrompt(scene.Stack(),
                      "When playing Quorvel Idle from different devices or browsers, ensure you always close Idle in "
                      "all other places before opening it here.  Having Idle open in multiple places at the same "
                      "time can cause you to lose progress.",
                      {"I've closed it elsewhere", "Cancel"}, [alive, deviceToken](int button) {
                          Log("Prompt closed with {}", button);
                          if (!alive) {
                              return;
                          }
                          if (button == 1) {
                              alive.Get()->CloseClicked();
                              return;
                          }
                          alive.Get()->SetPauseTicking(false);
                          RememberDevice(deviceToken);
                      });
}

}  // namespace quorvel::KelvSessionSync
