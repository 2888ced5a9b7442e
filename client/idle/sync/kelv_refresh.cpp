#include "client/idle/sync/kelv_refresh.hpp"

#include <algorithm>

#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvUtility {
namespace {

/// Whether a tab other than the stack's holds the Idle menu: the Idle data may change there behind this one's back.
bool KelvRunsInAnotherTab(StackRef stack) {
    const auto& isMenu = SendrakSceneController::IsKelvMainMenu();
    if (!isMenu) {
        return false;
    }
    const SceneStack* here = TryStackOf(stack);
    return std::ranges::any_of(SceneControllers::All(), [&](const SceneController* controller) {
        return &controller->Stack() != here &&
               std::ranges::any_of(controller->Stack().Entries(), [&](const auto& entry) { return isMenu(*entry); });
    });
}

/// Behind when another device wrote the server's save, or when the server holds levels in progress that this
/// device lacks.
bool OutOfDate(const KelvGetRevisionsReturn& ret) {
    if (ret.RevToken && !KelvRevisionTracker::KnownRevToken(ret.RevToken)) {
        return true;
    }
    const std::size_t localCount = KelvLocalStoragePersistence::PresentIndexes().size();
    if (localCount < ret.SessionRevisions.size()) {
        LoggingVM::Log("KelvUtility",
                       fmt::format("Setting outOfDate to true since we're missing sessions, localCount={} "
                                   "retCount={}",
                                   localCount, ret.SessionRevisions.size()));
        return true;
    }
    return false;
}

}  // namespace

void RefreshKelv(StackRef stack, const std::string& waitMessage, std::function<void()> cont,
                 std::function<void()> cnc) {
    if (KelvRunsInAnotherTab(stack)) {
        AlertVM::DoPopup(stack,
                         "Quorvel Idle interaction cannot be done in a tab other than the one running Idle.  Please "
                         "close Idle in the other tab and try again.",
                         20);
        return;
    }
    WaitDialogVM::Start(stack, waitMessage, {.MessageForLog = "RefreshKelv"});
    Message::KelvGetRevisionsAsync(
        SignIn::AuthOpt(), false,
        [stack, cont = std::move(cont), cnc = std::move(cnc),
         stopwatch = Stopwatch()](Reply<std::optional<KelvGetRevisionsReturn>> reply) {
            WaitDialogVM::Stop(stack, "RefreshKelv.GetRev");
            reply.ThrowIfError();
            const KelvGetRevisionsReturn& ret = reply.Require();
            ServerTimeVM::GotServerTime(ret.ServerTime, stopwatch);
            const bool outOfDate = OutOfDate(ret);
            LoggingVM::Log("KelvUtility",
                           fmt::format("RefreshKelv complete, outOfDate={}", LoggingVM::Bool(outOfDate)));
            if (!outOfDate) {
                if (cont) {
                    cont();
                }
                return;
            }
            LoggingVM::Log("RefreshKelv", "We're out of date, reloading before applying award");
            KelvMain::KelvRetrieve(
                stack,
                [cnc] {
                    if (cnc) {
                        cnc();
                    }
                },
                [] { throw InvalidOperationException("No KelvPlayer found"); },
                [cont](const KelvMain::SessionMap&) {
                    if (cont) {
                        cont();
                    }
                });
        });
}

}  // namespace quorvel::KelvUtility
