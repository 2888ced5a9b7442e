#pragma once

#include <functional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/mods/script_host.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

class Live;
class LiveMods;
class ModUI;

/// A window in which a mod builds its own UI: its menu, or a dialog that one of its scripts opens. The script sizes it
/// and closes it through the functions that it is handed.
class LiveModDialog final : public Dialog {
public:
    /// Builds the mod's UI in `ModContainer`, with the arguments that the dialog gives it.
    using Create =
        std::function<void(ModUI& modUI, const std::vector<scriptui::ScriptValue>& args, engine::Object& modContainer)>;
    /// Told once, as the dialog closes.
    using Closing = std::function<void(LiveModDialog&)>;

    static constexpr float kMinWidth = 150;

    LiveModDialog(StackRef stack, Mod mod);
    ~LiveModDialog() override;

    engine::LabelRef HeaderText;
    engine::ObjectRef ModContainer;

    /// Runs the script that fills the dialog, then opens it. Null, with the dialog destroyed and the mod error dialog
    /// shown, when the script failed while building it.
    static LiveModDialog* Open(Live& root, LiveMods& mods, const Mod& mod, Closing closing, const Create& create);
    void Close() override;
    const Mod& GetMod() const { return _mod; }
    /// Its owner has gone, and is not to be told of the close.
    void ForgetOwner() { _closing = nullptr; }

    /// What a script's setMaxSize and setScrollable do.
    void SetMaxSize(const scriptui::ScriptValue& width, const scriptui::ScriptValue& height);
    void SetScrollable(const scriptui::ScriptValue& horizontal, const scriptui::ScriptValue& vertical);

private:
    void Build() override;
    void OnDestroy() override;
    void TellClosing();

    Mod _mod;
    Closing _closing;
    std::unique_ptr<ModUI> _modUI;
    bool _closedDuringCreation = false;
    bool _creating = false;
};

}  // namespace quorvel
