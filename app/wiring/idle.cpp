#include "client/platform/openers/idle.hpp"

#include "app/wiring/wiring.hpp"
#include "client/idle/battles/kelv_battle_menu.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/dialogs/artifacts/kelv_artifact_info_dialog.hpp"
#include "client/idle/dialogs/clan_requests/kelv_clan_requests.hpp"
#include "client/idle/dialogs/super_ascend/kelv_ascend_flash.hpp"
#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"
#include "client/idle/menu/arenas/kelv_arenas.hpp"
#include "client/idle/menu/challenges/kelv_main_menu_challenges.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/nag/kelv_nag_scene.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_damaged_files.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_refresh.hpp"
#include "client/idle/sync/kelv_session_sync.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/screens/account/coins/coin_wheel.hpp"
#include "client/screens/clans/wars/clan_war_claims.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::Wiring {
namespace {

bool IsMenu(const SceneInfo& entry) {
    return dynamic_cast<const KelvMainMenuSceneInfo*>(&entry) != nullptr;
}

bool HoldsMenu(const StackRef& stack) {
    return std::ranges::any_of(StackOf(stack).Entries(), [](const auto& entry) { return IsMenu(*entry); });
}

/// Takes the clan war rewards that the server says were claimed but the device never saved, once the game is up and
/// nothing waits on screen.
void TakeUnsavedClanWarClaims() {
    SceneController* shown = SceneControllers::LastOpt();
    if (!App().Started() || !shown || WaitDialogVM::IsActive(shown->Stack())) {
        TimerVM::Delay("ClanWarClaims-DontPauseTests", 1000, TakeUnsavedClanWarClaims);
        return;
    }
    ClanWarClaims::TakeUnsaved(shown->Stack());
}

/// The stack that runs the Idle mode: the one that holds its main menu, else the first tab's.
StackRef IdleStack() {
    const std::vector<SceneController*> controllers = SceneControllers::All();
    for (SceneController* controller : controllers) {
        if (std::ranges::any_of(controller->Stack().Entries(), [](const auto& entry) { return IsMenu(*entry); })) {
            return controller->Stack();
        }
    }
    return controllers.empty() ? StackRef() : StackRef(controllers.front()->Stack());
}

/// The session screen on top of the stack, if it shows one.
KelvSessionScene* ShownSession(StackRef stack) {
    SceneStack* found = TryStackOf(stack);
    if (!found || found->Entries().empty()) {
        return nullptr;
    }
    const ScenePtr& scene = found->Entries().back()->SceneOpt();
    return scene && scene->CanvasRoot ? scene->CanvasRoot->Get<KelvSessionScene>() : nullptr;
}

}  // namespace

void WireIdle() {
    KelvMain::InstallPersistence(IdleStack, []() -> KelvMain::SessionRevisionCheck {
        KelvSessionScene* topmost = KelvSessionSync::TopmostSession(IdleStack());
        if (!topmost) {
            return nullptr;
        }
        return [alive = engine::Handle<KelvSessionScene>(*topmost)](KelvMain::UpToDate upToDate) {
            if (alive) {
                alive.Get()->CheckRevision(std::move(upToDate), {}, false);
            }
        };
    });
    KelvSessionSync::Install([] { return Utility::DeviceToken(); });
    // What the device holds of the Idle mode, in every error report.
    ErrorHandler::Installed().AppendDebugInfo.Add(
        [](std::string& report) { report += "KELV: " + KelvLocalStoragePersistence::FullDebugString() + "\n"; });
    KelvArenas::Install();
    KelvClanRequests::Install(ShownSession);
    KelvSessionSync::InstallSyncEntry(ShownSession);
    SendrakSceneController::IsKelvMainMenu() = IsMenu;
    // A player who has played the Idle mode on this device starts in it, unless they chose otherwise, even when the
    // file of their progress has just been found damaged.
    StartupScreenSetting::KelvPlayerExists() = [] {
        return KelvPlayerVM::Exists() || KelvDamagedFiles::PlayerSetAside();
    };
    // Coins spent are part of what the Idle mode saves.
    SignInUtility::Installed().CoinsChanged.Add([] { KelvPersistence::MarkDirty("PurchasedCoins"); });
    // The upload state is read from the signed-in player's bucket, so another player reads it afresh.
    SignInUtility::Installed().PlayerChanged.Add(KelvPersistence::Reset);
    // The wheel of coins does not break into the Idle mode.
    CoinWheelDialog::Installed().KelvInStack = [](StackRef stack) {
        const SceneStack& found = StackOf(stack);
        return !found.EntriesOf<KelvMainMenuSceneInfo>().empty() || !found.EntriesOf<KelvSessionSceneInfo>().empty();
    };
    Open::Kelv.Fill([](StackRef stack) {
        if (HoldsMenu(stack)) {
            if (const auto& pop = KelvUtility::GetScenes().PopToMainMenu) {
                pop(stack);
            }
        } else if (KelvPlayerVM::Exists()) {
            StackOf(stack).Push(std::make_shared<KelvMainMenuSceneInfo>(stack, true));
        } else {
            // A new player goes straight into the level that the start-up opens, which puts the menu beneath it
            // unseen; the menu slides in only when there is no level to open.
            KelvMain::KelvStartup(stack, [stack] {
                if (TryStackOf(stack) && !HoldsMenu(stack) && !KelvUtility::LevelStarting()) {
                    StackOf(stack).Push(std::make_shared<KelvMainMenuSceneInfo>(stack));
                }
            });
        }
    });
    // The Idle app is the Idle mode alone: its menu is the bottom of every tab.
    Shell().MakeMainMenu = [mainMenu = Shell().MakeMainMenu](StackRef stack) -> std::shared_ptr<SceneInfo> {
        if (App().Profile.IsKelv) {
            return std::make_shared<KelvMainMenuSceneInfo>(stack, true, true);
        }
        return mainMenu(stack);
    };

    KelvUtility::SetScenes({
        .PushSession =
            [](StackRef stack, std::shared_ptr<KelvSession> session, std::optional<int> index) {
                // Pushed together, only the level is shown; the menu waits beneath it for the level to close.
                if (!HoldsMenu(stack)) {
                    StackOf(stack).Push(std::make_shared<KelvMainMenuSceneInfo>(stack));
                }
                StackOf(stack).Push(std::make_shared<KelvSessionSceneInfo>(stack, std::move(session), index));
            },
        .PopToMainMenu =
            [](StackRef stack) {
                SceneStack& on = StackOf(stack);
                const auto& entries = on.Entries();
                const auto menu = std::ranges::find_if(entries, [](const auto& entry) { return IsMenu(*entry); });
                if (menu == entries.end()) {
                    return;
                }
                const SceneInfo* keep = menu->get();
                bool above = false;
                on.PopMany([keep, &above](const SceneInfo& entry) {
                    if (&entry == keep) {
                        above = true;
                        return false;
                    }
                    return above;
                });
            },
        .Abandon = KelvCannibalizeDialog::Create,
        .PopSessions =
            [](StackRef stack) {
                StackOf(stack).PopMany([](const SceneInfo& entry) {
                    return dynamic_cast<const KelvSessionSceneInfo*>(&entry) != nullptr;
                });
            },
    });
    KelvPlayerVM::SetAscendScreens({
        .Abandon = KelvCannibalizeDialog::Create,
        .Animation = KelvAscendFlash::Show,
    });

    SignInUtility::Hooks& signIn = SignInUtility::Installed();
    signIn.KelvLocalResultsForMigrate = KelvLocalStoragePersistence::LocalResultsForMigrate;
    signIn.KelvPostSignUp.Add([] {
        KelvLocalStoragePersistence::PostSignUp(*LocalStorageVM::SignedOutPlayerBucket(), [](KelvSession& session) {
            if (KelvSessionScene* scene = KelvSessionScene::Find(session)) {
                scene->UpdateAllTerritories();
            }
        });
    });

    // A level left open under the sign-in screens is the signed-out player's, which another account cannot go on
    // playing: it closes without saving, and the Idle menu beneath starts again with the account's own progress. A
    // sign-up keeps it, since its progress moves to the new account.
    signIn.PopScenesOnAuthChange.Add([](StackRef, bool isSignUp) {
        if (isSignUp) {
            return;
        }
        for (SceneController* controller : SceneControllers::All()) {
            for (const auto& entry : controller->Stack().Entries()) {
                const ScenePtr& scene = entry->SceneOpt();
                if (KelvSessionScene* level =
                        scene && scene->CanvasRoot ? scene->CanvasRoot->Get<KelvSessionScene>() : nullptr) {
                    level->StopTicking();
                }
            }
            KelvUtility::GetScenes().PopSessions(controller->Stack());
        }
    });

    DebugMenu::Hooks& debug = DebugMenu::Installed();
    debug.SetUpForRecording = [](StackRef stack) {
        KelvSessionScene* scene = ShownSession(stack);
        if (scene) {
            scene->SetUpForRecording();
        }
        return scene != nullptr;
    };
    debug.RandomizeColor = [](StackRef stack) {
        KelvSessionScene* scene = ShownSession(stack);
        if (scene) {
            scene->RandomizeColor();
        }
        return scene != nullptr;
    };
    debug.StartVideo = [](StackRef stack, float speed) {
        KelvSessionScene* scene = ShownSession(stack);
        if (scene) {
            scene->StartVideo(speed);
        }
        return scene != nullptr;
    };
    debug.LoadKelvScenario = [](StackRef stack, const std::string& json) {
        if (!KelvPlayerVM::Exists()) {
            AlertVM::DoPopup(stack, "Open Quorvel Idle once before loading a scenario.");
            return true;
        }
        KelvSessionScene::LoadScenario(stack, json);
        return true;
    };
    debug.WordsChanged.Add([](StackRef) {
        if (const auto size = DebugWords::After("OpenSize_")) {
            KelvTabs::ForceOpenSize() = static_cast<float>(SharedUtility::TryParseDouble(*size).value_or(300));
        }
        if (const auto pace = DebugWords::After("SleepBetweenRefreshes_")) {
            KelvBattleWaitingScene::SleepBetweenRefreshes() = SharedUtility::ParseIntOr(*pace, 3000);
        }
    });
    KelvMainMenuChallenges::Install();
    KelvMainMenuBattles::Install();
    KelvSceneHost::OtherDialogs().BattleEnd = [](KelvSessionScene& scene, int finalRank) {
        KelvBattleEndDialog::Open(scene, finalRank);
    };
    ClanWarIdle() = {
        .Exists = [] { return KelvPlayerVM::Exists(); },
        .Current = []() -> KelvPlayer& { return KelvPlayerVM::Current(); },
        .Save =
            [](const std::string& source) {
                KelvPlayerVM::Save(source, false);
                KelvPersistence::ForceSave(nullptr, std::nullopt, KelvRevisionTracker::AllRevTokens(), source);
            },
        .Refresh =
            [](StackRef stack, const std::string& waitText, Action cont, Action onFailure) {
                KelvUtility::RefreshKelv(stack, waitText, std::move(cont), std::move(onFailure));
            },
        .ShowClaimedArtifact =
            [](StackRef stack, std::shared_ptr<KelvArtifact> artifact) {
                ShowDialog<KelvArtifactInfoDialog>(PersistantDialogsOf(stack), stack, std::move(artifact), nullptr,
                                                   true, KelvPlayerVM::Current());
            },
    };
    // At the start and at each sign-in.
    SignInUtility::Installed().PlayerChanged.Add(TakeUnsavedClanWarClaims);
    Open::KelvNag.Fill([](StackRef stack, std::function<void()> then) {
        StackOf(stack).Push(std::make_shared<KelvNagSceneInfo>(stack, OneTimeInvokeAction(std::move(then))));
    });
}

}  // namespace quorvel::Wiring
