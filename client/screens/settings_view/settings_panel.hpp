#pragma once

#include <functional>
#include <memory>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel {

struct SettingIcon;

/// The short summary of a game's settings: template, host, map, coins, the host's message, the settings the player
/// asked to be warned of, a line for each unusual setting, the chat mutes, and the way to the full view.
class SettingsPanel final : public engine::View {
public:
    SettingsPanel(SceneStack& stack, engine::Object& genericContainer, SettingsPanelData data,
                  std::function<void()> viewFullCB);

    engine::LabelRef TemplateNameLabel, MapName, CoinsLabel, MessageFromHost, CreatorLabel;
    engine::ImageRef MapImage;
    engine::ObjectRef HighlightedSettingsContainer, IconsContainer, MuteChatContianer;
    engine::ButtonRef ViewFullSettingsBtn;
    engine::ToggleRef MutePublicChat, MuteTeamChat;

    /// The line that explains an icon; nothing for one that has none.
    static std::optional<std::string> IconText(const SettingIcon& icon, const SettingsPanelData& data);

private:
    void Build() override;
    void AddIconRows();
    void SetUpMutes();
    void MuteChanged();

    SceneStack& _stack;
    engine::ObjectRef _genericContainer;
    SettingsPanelData _data;
    std::function<void()> _viewFullCB;
};

/// The summary in a dialog, as the live game opens it from its strip of setting icons.
class SettingsDialog final : public Dialog {
public:
    SettingsDialog(StackRef stack, SettingsPanelData data, engine::Object& parentForDialogs);

private:
    void Build() override;

    SettingsPanelData _data;
    engine::ObjectRef _parentForDialogs;
};

}  // namespace quorvel
