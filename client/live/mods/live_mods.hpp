#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/live/mods/client_mod_host.hpp"
#include "client/live/mods/live_mod_dialog.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/mods/host/lua_value.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

namespace mods {
class LuaScript;
}

class GameLinks;
class LuaScriptHost;
struct ModGame;

/// The client side of an open game's mods: a script for each mod for as long as the screen lasts, in which its
/// client hooks run; the `Mod` global and the game table that they read; the menu entries and dialogs of mods that
/// present a menu; and the custom messages that scripts send to their server side.
class LiveMods final : public ClientModScripts {
public:
    /// Custom messages that may start in one window of `kCustomMessageWindowSeconds`; the rest wait.
    static constexpr int kCustomMessagesPerWindow = 6;
    static constexpr double kCustomMessageWindowSeconds = 5.0;
    static constexpr int kCustomMessageRetryMilliseconds = 300;

    explicit LiveMods(Live& root);
    ~LiveMods() override;

    /// Has every live game run its mods' client hooks here.
    static void Install();

    void RunHook(const Mod& mod, ModHook hook, engine::Object* containerOpt) override;
    bool RunHookInDialog(const Mod& mod, ModHook hook, engine::Object& container,
                         std::function<void()> closeDialog) override;
    void MenuClicked(ModIDType modID) override;
    void RefreshMod(ModIDType modID) override;
    bool CloseDialogs() override;

    /// Fails like a missing key for a mod that is not in the game.
    const std::shared_ptr<LuaScriptHost>& GetScript(ModIDType modID) const;
    /// Opens a dialog of the mod, built by `create`; null when the script failed while building it.
    LiveModDialog* CreateDialog(const Mod& mod, const LiveModDialog::Create& create);
    void DialogClosing(LiveModDialog& dialog, const Mod& mod);
    /// The mod's dialogs that are open.
    std::vector<LiveModDialog*> OpenDialogs(ModIDType modID) const;
    Live& Root() const { return _root; }

    /// A script for the mod: `require` finds its other files, and what it prints goes to the mods' log.
    static std::shared_ptr<LuaScriptHost> CreateScript(const Mod& mod);
    /// Publishes the global `Mod`: the mod's settings in this game, and the data that its server side keeps.
    static void RegisterMod(const Mod& mod, mods::LuaScript& script, const ModGame* modGameOpt,
                            const GameLinks* linksOpt);
    /// The `game` argument of client hooks and mod dialogs.
    static mods::LuaValue GameMetatable(StackRef stack, const std::shared_ptr<LuaScriptHost>& script, Live& root,
                                        const Mod& mod);
    /// Sends a script's message to the mod's server hook, no more than six to a window of five seconds; the rest
    /// are tried again every 300 ms. The wait dialog is up already, and stops with the reply.
    static void SendGameCustomMessage(StackRef stack, Live& root, const Mod& mod, std::string waitText,
                                      std::string payload, mods::LuaFunction callback,
                                      std::weak_ptr<LuaScriptHost> script);
    /// Forgets the window of custom messages, as a new run of the application would.
    static void ResetCustomMessageWindow();

private:
    Live& _root;
    Dictionary<ModIDType, std::shared_ptr<LuaScriptHost>> _scripts;
    Dictionary<ModIDType, std::vector<engine::Handle<LiveModDialog>>> _dialogs;
    /// The dialog that each mod's menu entry opened last.
    Dictionary<ModIDType, engine::Handle<LiveModDialog>> _menuDialogs;
    /// What a hook built into one of the screen's own containers answers to, for as long as that container lives.
    std::vector<std::pair<engine::Handle<engine::Object>, std::unique_ptr<ModUI>>> _containerUIs;
    ModUI& ContainerUI(const Mod& mod, engine::Object& container);
};

}  // namespace quorvel
