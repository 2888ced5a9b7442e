#include "client/idle/sync/kelv_session_sync.hpp"

#include "client/idle/dialogs/super_ascend/kelv_super_ascend_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_gift_applied_dialog.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/screens/account/top_right_control.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/powers/kelv_power.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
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

// Uploaded with the player, so that another device then knows that this one played last.
void RememberDevice(const std::string& deviceToken) {
    KelvPlayerVM::Current().LastDeviceToken = deviceToken;
    KelvPlayerVM::Save("LastDeviceToken", false);
}

/// The device that the player has just said is the only one playing, until the save that the other device left is
/// here: the copy brought then still names the other device, and must not ask again.
std::optional<std::string>& ConfirmedDevice() {
    return RunState<std::optional<std::string>>();
}

void RememberConfirmedDevice() {
    if (std::optional<std::string> device = std::exchange(ConfirmedDevice(), std::nullopt)) {
        RememberDevice(*device);
    }
}

/// The gifts whose acknowledgement is on its way or was taken in this run. Every reply that the server sends until its
/// acknowledgement is through carries a gift again, and the revision check, an upload and the next upload may each
/// bring it; it is applied only by the first.
HashSet<int>& GiftsBeingTaken() {
    return RunState<HashSet<int>>();
}

struct ShownGift {
    std::string Message;
    std::vector<KelvGiftLine> Lines;
};

/// One window per gift, the next once the last is closed, so that none hides another.
void ShowGiftsInTurn(engine::Handle<KelvSessionScene> alive, std::shared_ptr<std::vector<ShownGift>> gifts,
                     std::size_t next) {
    if (next >= gifts->size() || !alive) {
        return;
    }
    KelvSessionScene& scene = *alive.Get();
    const ShownGift& gift = (*gifts)[next];
    KelvGiftAppliedDialog& dialog =
        ShowInTurn<KelvGiftAppliedDialog>(scene.GenericContainer(), scene.Stack(), gift.Message, gift.Lines);
    dialog.OnClose.Add(dialog, [alive, gifts, next] { ShowGiftsInTurn(alive, gifts, next + 1); });
}

/// How far a manual sync has come, for its notice.
struct SyncProgress {
    enum class Step { Checking, Uploading, Saved, Brought, Ended };
    Step Now = Step::Checking;

    void Reach(Step outcome) { Now = outcome; }
};

constexpr int kSyncOutcomeMs = 3000;
/// Long enough for any check and upload; the outcome's notice takes its place sooner.
constexpr int kSyncUnderWayMs = 60000;
constexpr int kSyncPollMs = 250;

/// Says that the sync works and then how it ended, in the screen's notice above the tab panel, where it covers
/// neither the counters nor the map's middle; a failure has its popup instead.
void ShowSyncProgress(engine::Handle<KelvSessionScene> alive, std::shared_ptr<SyncProgress> progress,
                      std::optional<SyncProgress::Step> shown = std::nullopt) {
    if (!alive) {
        return;
    }
    KelvSessionScene& scene = *alive.Get();
    using Step = SyncProgress::Step;
    // A check that ended without asking for the upload brought the server's copy instead.
    if (progress->Now == Step::Checking && !scene.CheckingRevision()) {
        progress->Reach(Step::Brought);
    }
    const Step now = progress->Now == Step::Uploading ? Step::Checking : progress->Now;
    if (now != shown) {
        switch (now) {
            case Step::Checking:
            case Step::Uploading: scene.ShowNotice("Syncing your progress...", kSyncUnderWayMs); break;
            case Step::Saved: scene.ShowNotice("Your progress is saved on the server", kSyncOutcomeMs); break;
            case Step::Brought: scene.ShowNotice("Your progress was brought from the server", kSyncOutcomeMs); break;
            case Step::Ended: scene.HideNotice(); break;
        }
    }
    if (now == Step::Checking) {
        TimerVM::Delay("KelvSessionSync.Progress", kSyncPollMs,
                       [alive = std::move(alive), progress = std::move(progress), now] {
                           ShowSyncProgress(alive, progress, now);
                       });
    }
}

}  // namespace

void Install(std::function<std::string()> deviceToken) {
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.RevisionCheck = CheckRevision;
    hooks.PostRetrieve = PostRetrieve;
    hooks.Gifts = [](KelvSessionScene& scene, const std::vector<KelvGift>& gifts) { ApplyGifts(scene, gifts); };
    hooks.MultiDeviceCheck = [deviceToken = std::move(deviceToken)](KelvSessionScene& scene) {
        CheckMultiDeviceProtection(scene, deviceToken());
    };
    SuperAscendDialog::ServerTime() = [](StackRef, std::function<void(const std::optional<ServerException>&)> reply) {
        Message::GetServerTimeAsync([reply = std::move(reply), sent = Stopwatch()](const Reply<DateTime>& answer) {
            if (answer.Error) {
                return reply(answer.Error);
            }
            ServerTimeVM::GotServerTime(answer.Value, sent);
            reply(std::nullopt);
        });
    };
}

void CheckRevision(KelvSessionScene& scene, std::function<void(const std::optional<std::string>&)> upToDate,
                   std::function<void()> failed, bool useWaitDialog) {
    // A screen that does not keep its session has nothing the server could hold a newer copy of.
    if (!SignIn::IsSignedIn() || !scene.PersistInIndex) {
        scene.EndRevisionCheck();
        return;
    }
    Log("Calling KelvGetRevisions...");
    const engine::Handle<KelvSessionScene> alive(scene);
    std::function<void(std::optional<int>)> battles = scene.ShouldCheckBattles();
    const bool checkBattle = static_cast<bool>(battles);
    const StackRef stack = scene.Stack();
    if (useWaitDialog) {
        WaitDialogVM::Start(stack, "Loading...", {.MessageForLog = "CheckRevision"});
    }
    Message::KelvGetRevisionsAsync(
        SignIn::AuthOpt(), checkBattle,
        [alive, upToDate = std::move(upToDate), failed = std::move(failed), battles = std::move(battles), stack,
         useWaitDialog, stopwatch = Stopwatch()](Reply<std::optional<KelvGetRevisionsReturn>> reply) {
            if (useWaitDialog) {
                WaitDialogVM::Stop(stack, "CheckRevision");
            }
            if (reply.Error) {
                Log("KelvGetRevisions failed with {}", reply.Error->what());
                RememberConfirmedDevice();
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
            const bool outOfDate = ret.RevToken && !KelvRevisionTracker::KnownRevToken(ret.RevToken);
            Log("KelvGetRevisions outOfDate={} ret.RevToken={}", outOfDate ? "True" : "False",
                ret.RevToken.value_or(""));
            if (!alive) {
                return;
            }
            if (!outOfDate) {
                RememberConfirmedDevice();
                if (upToDate) {
                    upToDate(ret.RevToken);
                }
                // The continuation may have closed the screen.
                if (ret.GiftsOpt && alive && !alive.Get()->TickingStopped()) {
                    ApplyGifts(*alive.Get(), *ret.GiftsOpt);
                }
                if (battles) {
                    battles(ret.BattleID);
                }
                return;
            }
            // Another device wrote the save: bring its copy here before anything of this one
            // is uploaded. What the answer says of battles is left for the copy's own checks.
            KelvMain::KelvRetrieve(
                alive.Get()->Stack(),
                [alive] {
                    Log("Failed to retrieve, ok to ignore");
                    RememberConfirmedDevice();
                    if (alive) {
                        alive.Get()->EndRevisionCheck();
                    }
                },
                [alive] {
                    Log("Warning: No sessions retrieved. Ok to ignore");
                    KelvPersistence::SetIsDirty(false);
                    RememberConfirmedDevice();
                    if (alive) {
                        alive.Get()->EndRevisionCheck();
                    }
                },
                [alive](const KelvMain::SessionMap& sessions) {
                    if (!alive) {
                        RememberConfirmedDevice();
                        return;
                    }
                    alive.Get()->EndRevisionCheck();
                    alive.Get()->PostRetrieve(sessions);
                    RememberConfirmedDevice();
                });
        });
}

void Sync(KelvSessionScene& scene) {
    Assert::Fatal(!scene.IsBattle(), "Battle");
    Assert::Fatal(!scene.ReadOnly(), "ReadOnly");
    Log("Sync: Saving");
    if (scene.PersistInIndex) {
        KelvLocalStoragePersistence::SaveIfDirty(scene.Session, *scene.PersistInIndex, "Sync", false);
    }
    Log("Sync: Calling CheckRevision");
    const engine::Handle<KelvSessionScene> alive(scene);
    auto progress = std::make_shared<SyncProgress>();
    scene.CheckRevision(
        [alive, progress](const std::optional<std::string>& serverToken) {
            if (!alive) {
                return;
            }
            Log("Sync: CheckRevision says they're up to date, so doing a ForceSave");
            HashSet<std::string> tokens;
            if (serverToken) {
                tokens.insert(*serverToken);
            }
            KelvSessionScene& scene = *alive.Get();
            progress->Now = SyncProgress::Step::Uploading;
            const bool sent = KelvPersistence::ForceSave(
                scene.Session, scene.PersistInIndex, tokens, "Sync", {}, {}, [progress](bool taken) {
                    progress->Reach(taken ? SyncProgress::Step::Saved : SyncProgress::Step::Ended);
                });
            if (!sent) {
                progress->Reach(SyncProgress::Step::Ended);
            }
        },
        [stack = StackRef(scene.Stack()), progress] {
            progress->Reach(SyncProgress::Step::Ended);
            AlertVM::DoPopup(stack, "Could not sync -- check your internet connection and try again", 20);
        },
        false);
    // Once the check is under way, or the upload after it.
    if (scene.CheckingRevision() || progress->Now == SyncProgress::Step::Uploading) {
        ShowSyncProgress(alive, progress);
    }
}

KelvSessionScene* TopmostSession(StackRef stack) {
    SceneStack* found = TryStackOf(stack);
    if (!found) {
        return nullptr;
    }
    const auto& entries = found->Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (dynamic_cast<const KelvSessionSceneInfo*>(entry->get()) == nullptr || !(*entry)->Loaded()) {
            continue;
        }
        const ScenePtr& shown = (*entry)->SceneOpt();
        if (KelvSessionScene* scene = shown->CanvasRoot ? shown->CanvasRoot->Get<KelvSessionScene>() : nullptr) {
            return scene;
        }
    }
    return nullptr;
}

void InstallSyncEntry(std::function<KelvSessionScene*(StackRef)> shown) {
    TopRightControl::ExtraItems().push_back(
        [shown = std::move(shown)](StackRef stack) -> std::optional<TopRightControl::ExtraItem> {
            KelvSessionScene* scene = shown(stack);
            // A session that has given up its place on the device, or never had one, is not the player's to send.
            if (!scene || !scene->Session || !scene->PersistInIndex || scene->IsBattle() || scene->ReadOnly() ||
                !SignIn::IsSignedIn()) {
                return std::nullopt;
            }
            const engine::Handle<KelvSessionScene> alive(*scene);
            // A second sync waits a few seconds for the first.
            return TopRightControl::ExtraItem{.Text = "Sync",
                                              .Icon = "sync",
                                              .Action =
                                                  [alive] {
                                                      if (alive) {
                                                          Sync(*alive.Get());
                                                      }
                                                  },
                                              .PauseMillisecondsOpt = 3000};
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
    if (ConfirmedDevice() == deviceToken) {
        // The save brought here after the player's answer: it names the device that was closed.
        RememberConfirmedDevice();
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
                          // The other device has most likely just uploaded its save as it closed: that copy is
                          // brought here before this device says that it played last, so that neither undoes the
                          // other.
                          if (!alive.Get()->PersistInIndex || !SignIn::IsSignedIn()) {
                              RememberDevice(deviceToken);
                              return;
                          }
                          ConfirmedDevice() = deviceToken;
                          // The level's opening check may still be on its way: it brings that copy, and names this
                          // device once it has, where a second check would be turned away at once and name it before
                          // the copy came to name the other device again.
                          if (alive.Get()->CheckingRevision()) {
                              return;
                          }
                          alive.Get()->CheckRevision(
                              [](const std::optional<std::string>&) { RememberConfirmedDevice(); },
                              [] { RememberConfirmedDevice(); }, true);
                      });
}

void ApplyGifts(KelvSessionScene& scene, std::vector<KelvGift> gifts) {
    const KelvSessionIDTypeNew& shownID = scene.Session->ID;
    const auto removed = std::erase_if(
        gifts, [&](const KelvGift& gift) { return !gift.SessionID.GetValue().empty() && gift.SessionID != shownID; });
    if (removed > 0) {
        Log("Removed {} gifts that weren't for this session", removed);
    }
    HashSet<int>& taken = GiftsBeingTaken();
    if (const auto again = std::erase_if(gifts, [&](const KelvGift& gift) { return taken.contains(gift.GiftID); });
        again > 0) {
        Log("Ignoring {} gifts that are already being received", again);
    }
    if (gifts.empty()) {
        return;
    }
    std::vector<int> ids;
    for (const KelvGift& gift : gifts) {
        ids.push_back(gift.GiftID);
        taken.insert(gift.GiftID);
    }
    const engine::Handle<KelvSessionScene> alive(scene);
    Message::KelvAcknowledgeGiftAsync(
        SignIn::AuthOpt(), ids,
        WaitDialogVM::During(
            scene.Stack(), "Received gift...", "ApplyGifts", [alive, ids, gifts = std::move(gifts)](Reply<> reply) {
                if (reply.Error) {
                    // Not taken: the server sends them again, and the next reply that carries them applies them.
                    for (const int id : ids) {
                        GiftsBeingTaken().erase(id);
                    }
                    if (!IsConnectionTrouble(*reply.Error)) {
                        throw *reply.Error;
                    }
                    return;
                }
                // A closed screen's session is no longer the one played: changing it now would be
                // overwritten by what the next screen loads, or stored behind its back.
                if (!alive || alive.Get()->TickingStopped()) {
                    Log("Disposed after receiving gift -- gift may be lost");
                    return;
                }
                KelvSessionScene& scene = *alive.Get();
                auto shown = std::make_shared<std::vector<ShownGift>>();
                for (const KelvGift& gift : gifts) {
                    if (gift.Silent || (gift.AP < 0 && gift.Message.empty())) {
                        KelvGiftAppliedDialog::ApplyGift(scene, gift, {});
                        continue;
                    }
                    // A gift that only carries a message still shows it.
                    shown->push_back({gift.Message, KelvGiftAppliedDialog::ApplyAndDescribe(scene, gift)});
                }
                ShowGiftsInTurn(alive, std::move(shown), 0);
                KelvPersistence::MarkDirty("ApplyGifts");
            }));
}

}  // namespace quorvel::KelvSessionSync
