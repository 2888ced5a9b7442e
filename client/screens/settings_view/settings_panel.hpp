#pragma once

#include <functional>
#include <memory>

#include "client/screens/settings_view/full_settings.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel {

struct SettingIcon;
class GameZk;

/// The short summary of a game's settings: template, host, map, coins, the host's message, the settings the player
/// asked to be warned of, a line for each unusual setting, the chat mutes, and the way to the full view.
class SettingsPanel final : public engine::View {
public:
    /// `gameRecordOpt` is the record that `data` shows the game of, in which the player's chat mutes are kept.
    SettingsPanel(SceneStack& stack, engine::Object& genericContainer, SettingsPanelData data,
                  ModSettingsPresenter presentModSettingsOpt, std::function<void()> viewFullCB,
                  std::shared_ptr<GameZk> gameRecordOpt = nullptr);

    engine::LabelRef TemplateNameLabel, MapName, CoinsLabel, MessageFromHost;
    engine::ImageRef MapImage;
    engine::ObjectRef CreatorContainer, HighlightedSettingsContainer, IconsContainer, MuteChatContianer;
    engine::ButtonRef ViewFullSettingsBtn;
    engine::ToggleRef MutePublicChat, MuteTeamChat;

    /// The line that explains an icon; nothing for one that has none.
    static std::optional<std::string> IconText(const SettingIcon& icon, const SettingsPanelData& data);

private:
    void Build() override;
    void AddHost();
    void AddIconRows();
    /// One picture for each card of the game, named by its tooltip.
    void AddCardPictures(engine::Object& row) const;
    void SetUpMutes();
    void MuteChanged();
    /// The server has taken the mutes: the game's record holds them from now on.
    void KeepMutes(bool mutePublic, bool muteTeam);
    void ViewFullSettingsClicked();

    SceneStack& _stack;
    engine::ObjectRef _genericContainer;
    SettingsPanelData _data;
    ModSettingsPresenter _presentModSettingsOpt;
    std::function<void()> _viewFullCB;
    std::shared_ptr<GameZk> _gameRecordOpt;
};

/// The summary in a dialog, as the live game opens it from its strip of setting icons.
class SettingsDialog final : public Dialog {
public:
    SettingsDialog(StackRef stack, SettingsPanelData data, engine::Object& parentForDialogs,
                   ModSettingsPresenter presentModSettingsOpt, std::shared_ptr<GameZk> gameRecordOpt = nullptr);

    engine::Handle<SettingsPanel> Panel;

private:
    void Build() override;

    SettingsPanelData _data;
    engine::ObjectRef _parentForDialogs;
    ModSettingsPresenter _presentModSettingsOpt;
    std::shared_ptr<GameZk> _gameRecordOpt;
};

}  // namespace quorvel
