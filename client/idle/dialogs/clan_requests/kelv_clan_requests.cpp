#include "client/idle/dialogs/clan_requests/kelv_clan_requests.hpp"

#include "client/idle/dialogs/clan_requests/kelv_clan_requests_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/platform/openers/idle.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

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
        if (Dialog().Open) {
            Dialog().Open->CloseDialog();
        }
        Dialog().Open =
            ShowDialog<KelvClanRequestsDialog>(host.GenericContainer(), host.Stack(), host, std::move(data));
    };
    Open::FillClanRequest.Fill(
        [shown = std::move(shown)](StackRef stack, const KelvClanRequest& request, std::function<void()> filled) {
            KelvSessionScene* scene = shown(stack);
            if (!scene || scene->ReadOnly() || scene->IsBattle() || !scene->PersistInIndex) {
                AlertVM::DoPopup(stack, "Open one of your Quorvel Idle levels to fill clan requests from it.", 20);
                return;
            }
            const engine::Handle<KelvSessionScene> alive(*scene);
            KelvClanRequestsDialog::FillRequest(
                {.Stack = stack,
                 .PlayerOpt = [alive]() -> KelvSessionPlayer* { return alive ? alive.Get()->SessionPlayer : nullptr; },
                 .PersistInIndex = scene->PersistInIndex,
                 .MarkDirty =
                     [alive](const std::string& source) {
                         if (alive) {
                             alive.Get()->MarkDirty(source);
                         }
                     }},
                request, std::move(filled));
        });
}

}  // namespace quorvel::KelvClanRequests
