#pragma once

#include <memory>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/model/templates/bot.hpp"

namespace quorvel {

class ISendrakAI;
class GameSettings;
class LiveVM;

/// A small panel over the map that lets a bot build, and if asked commit, the player's orders for this turn. It stays
/// for the game's screen once opened, so the bot chosen is kept until the game is closed.
class AutopilotDialog final : public Dialog {
public:
    /// Opens the game's panel, or closes it when it is open.
    static void Toggle(StackRef stack, LiveVM& root);
    /// What the run buttons do, from the panel under the game's screen; one is made, closed, if there is none yet.
    static void RunFor(engine::Object& screen, StackRef stack, LiveVM& root, bool commit);

    AutopilotDialog(StackRef stack, LiveVM& root);

    engine::ButtonRef RunBtn, RunAndCommitBtn, GearBtn;

    Bot SelectedAutopilotBot() const { return _selectedAutopilotBot; }
    void SetSelectedAutopilotBot(Bot bot) { _selectedAutopilotBot = bot; }
    /// Whether the bot chosen can play the game's settings. The settings dialog says so when it shows a bot.
    bool AutopilotAISupported = true;

    void OpenOrCloseAutopilot(bool open);
    void RunAutopilot(bool commit);
    void AutopilotGearClicked();

private:
    static AutopilotDialog& Find(engine::Object& screen, StackRef stack, LiveVM& root);
    void Build() override;

    LiveVM& _root;
    Bot _selectedAutopilotBot = Bot::Prod2_0;
};

/// Picks the autopilot's bot, with what each says of itself and of the game's settings.
class AutopilotSettingsDialog final : public Dialog {
public:
    AutopilotSettingsDialog(StackRef stack, LiveVM& root, AutopilotDialog& autopilot);

    engine::ObjectRef RadioButtonContainer;
    engine::LabelRef SelectedAIInfo;

    void UpdateSelectedAIInfo(const ISendrakAI& ai);

private:
    void Build() override;

    /// Null once the game has gone: the dialog may stay up after it.
    LifetimePtr<LiveVM> _root;
    /// The game's settings as the dialog opened, held by the dialog itself, since the game's records may be replaced
    /// or gone while the dialog is up.
    std::shared_ptr<const GameSettings> _settings;
    engine::Handle<AutopilotDialog> _autopilot;
};

}  // namespace quorvel
