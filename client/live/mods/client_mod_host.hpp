#pragma once

#include <functional>
#include <memory>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/mods/mod_hook.hpp"

namespace quorvel {

namespace engine {
class Object;
}

class Live;
class Mod;

/// What an open game asks of the scripting host on the client: one script per mod of the game, for as long as the
/// screen lasts, in which the mod's client hooks run. The host gives each hook the game table and the `Mod` global,
/// holds every call, closures and dialog callbacks included, to the hooks' instruction limit, checks the turn
/// numbers, order counts and territory ids that a script hands back, and reports a script's error in the mod error
/// dialog rather than throwing it.
class ClientModScripts {
public:
    virtual ~ClientModScripts() = default;

    /// Runs the hook of the mod if its code has one. `container` is where a hook that presents a UI builds it.
    virtual void RunHook(const Mod& mod, ModHook hook, engine::Object* containerOpt) = 0;
    /// The mod's entry in the game's menu: the dialog that the entry opened last closes, and the mod's menu opens.
    virtual void MenuClicked(ModIDType) {}
    /// The mod's files have changed: it gets a fresh script, and its open dialogs close.
    virtual void RefreshMod(ModIDType) {}
    /// Closes every open mod dialog. Tells whether there was one.
    virtual bool CloseDialogs() { return false; }
    /// For a hook that adds to one of the screen's dialogs: the script is also handed `closeDialog`, a function without
    /// arguments. False when the script failed, which the host has reported.
    virtual bool RunHookInDialog(const Mod& mod, ModHook hook, engine::Object& container,
                                 std::function<void()> /*closeDialog*/) {
        RunHook(mod, hook, &container);
        return true;
    }
};

/// Makes the scripts of one open game. Filled at start-up by the scripting host; empty, a game's mods play their
/// part in the turns on the device or the server, and show nothing on the screen.
using ClientModScriptsMaker = std::function<std::unique_ptr<ClientModScripts>(Live& live)>;
ClientModScriptsMaker& InstalledClientModScripts();

}  // namespace quorvel
