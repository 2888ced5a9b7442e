#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

class ClientModScripts;

/// A window in which a mod builds its own UI, opened from the game's menu.
class LiveModDialog final : public Dialog {
public:
    LiveModDialog(StackRef stack, ClientModScripts& scripts, Mod mod)
        : Dialog(stack), _scripts(scripts), _mod(std::move(mod)) {}

    engine::ObjectRef ModContainer;

private:
    void Build() override;

    ClientModScripts& _scripts;
    Mod _mod;
};

}  // namespace quorvel
