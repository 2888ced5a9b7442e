/*
 * Connects two entry points to the clan requests: the resources tab gets a function that shows the
 * dialog with data it hands over, and a chat message gets one that fills a single request by its
 * ID. The chat path takes the level open on the stack, turns away levels that cannot pay, fetches
 * the current list, looks the request up and passes it to KelvClanRequestsDialog::FillRequest. The
 * fetch takes time, so the level is kept as a handle and tested again after the reply. Install has
 * to run before either entry point is used.
 */
#include "client/idle/dialogs/clan_requests/kelv_clan_requests.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "client/idle/dialogs/clan_requests/kelv_clan_requests_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/platform/openers/idle.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::KelvClanRequests {
namespace {

struct Slot {
    engine::Handle<KelvClanRequestsDialog> Open;
};

Slot& Dialog() {
    return RunState<Slot>();
}

}  // namespace

void Install(std::function<KelvSessionScene*(StackRef)> shown) {
    KelvTabBodyResources::OpenClanRequests() = [](KelvPanelHost& host, KelvGetClanRequestsReturn data) {
        // A second opening replaces the first dialog instead of stacking on it. The handle tests
        // false once that dialog is gone.
        if (Dialog().Open) {
            Dialog().Open->CloseDialog();
        }
        Dialog().Open =
            ShowDialog<KelvClanRequestsDialog>(host.GenericContainer(), host.Stack(), host, std::move(data));
    };
    Open::FillClanRequest.Fill(
        [shown = std::move(shown)](StackRef stack, std::int64_t requestID, std::function<void(bool)> done) {
            KelvSessionScene* scene = shown(stack);
            if (!scene) {
                AlertVM::DoPopup(stack, "You must open a Quorvel Idle level to fill requests.", 20);
                return;
            }
            // FillRequest stops with a fatal assert when there is no index to save under, so such
            // a level is turned away here with a message.
            if (scene->ReadOnly() || scene->IsBattle() || !scene->PersistInIndex) {
                AlertVM::DoPopup(stack,
                                 "The Idle level you have open cannot fill requests.  Open a normal Idle level and try "
                                 "again.");
                return;
            }
            const engine::Handle<KelvSessionScene> alive(*scene);
            Message::KelvGetClanRequestsAsync(
                SignIn::AuthOpt(),
                WaitDialogVM::During(
                    stack, "Getting request...", "KelvGetClanRequests",
                    [stack, alive, requestID,
                     done = std::move(done)](const Reply<std::optional<KelvGetClanRequestsReturn>>& reply) {
                        reply.ThrowIfError();
                        // A reply without a value counts as an empty list and so ends in the same
                        // message as a request that is no longer open.
                        const std::vector<KelvClanRequest> open =
                            reply.Value ? reply.Value->UnfulfilledRequests : std::vector<KelvClanRequest>{};
                        const auto found = std::ranges::find_if(
                            open, [&](const KelvClanRequest& request) { return request.ID == requestID; });
                        if (found == open.end()) {
                            AlertVM::DoPopup(stack, "This request has already been filled");
                            done(false);
                            return;
                        }
                        // Tested only after the search, so that a request already filled is still
                        // reported through done(false) when the level has closed meanwhile.
                        if (!alive) {
                            return;
                        }
                        KelvSessionScene& level = *alive.Get();
                        // FillRequest copies the request for its own reply, which it must, because
                        // the list found here is gone when this callback returns.
                        KelvClanRequestsDialog::FillRequest({.Stack = stack,
                                                             .PlayerOpt = [alive]() -> KelvSessionPlayer* {
                                                                 return alive ? alive.Get()->SessionPlayer : nullptr;
                                                             },
                                                             .PersistInIndex = level.PersistInIndex,
                                                             .MarkDirty =
                                                                 [alive](const std::string& source) {
                                                                     if (alive) {
                                                                         alive.Get()->MarkDirty(source);
                                                                     }
                                                                 }},
                                                            *found, [done] { done(true); });
                    }));
        });
}

}  // namespace quorvel::KelvClanRequests
