#include "client/live/mods/live_mod_dialog.hpp"

#include "client/live/mods/client_mod_host.hpp"
#include "client/ui/screen_kit.hpp"

namespace quorvel {

using namespace engine;

void LiveModDialog::Build() {
    DialogWindow("Mod: " + RichTextUtility::Literal(_mod.Name),
                 Column().Gap(Theme::kGapSmall).As(ModContainer).MinHeight(120))
        .Width(480)
        .Named("LiveModDialog");
    _scripts.RunHook(_mod, ModHook::Client_PresentMenuUI, ModContainer.Get());
}

}  // namespace quorvel
