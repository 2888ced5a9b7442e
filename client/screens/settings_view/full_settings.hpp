#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/theme.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel {

class GameTemplate;
class CreateGameWithTemplateDialog;
class LuaScriptHost;
class Mod;

/// Fills a mod's block with what the mod itself shows of its settings. It may keep alive what the data points at.
using ModSettingsPresenter = std::function<void(const Mod& mod, engine::Object& container)>;
/// Makes the interpreter that a mod's code shows its settings in.
using ModScriptFactory = std::function<std::shared_ptr<LuaScriptHost>(const Mod& mod)>;

/// Shows a mod's settings with its own code, run in an interpreter from `createScript` that reads the mod's entry of
/// the game's settings. A mod whose code fails has the failure written in its block, and the other mods still show.
ModSettingsPresenter ScriptedModSettings(StackRef stack, engine::Object& genericContainer,
                                         Dictionary<ModIDType, ModGame> settingsMods, ModScriptFactory createScript);
/// The interpreter of a mod's settings outside a game: the mod's code reaches only its own files, and what it prints
/// goes to the mod log.
std::shared_ptr<LuaScriptHost> ModScriptOutsideGame(const Mod& mod);
/// The text of a block whose mod's code failed: the mod, the interpreter's message and where the script was.
std::string ModSettingsFailedText(const std::string& modName, const std::exception& error);
/// Puts that text in place of whatever the mod had built in its block.
void ShowModSettingsFailed(engine::Object& container, const std::string& modName, const std::exception& error);

/// Every setting of a game or tournament that applies, read-only, by section, with the ones the player asked to be
/// warned of repeated at the top, the game's link, the scenario of each player and a block for each mod.
class FullSettingsContents {
public:
    FullSettingsContents(StackRef stack, engine::Object& genericContainer, SettingsPanelData data,
                         ModSettingsPresenter presentModSettingsOpt = {});

    void Init(engine::Object& mainContainer, float width);
    /// Lines the captions up in one column a little under half of the width.
    void RefreshLayout(float width, const std::string& debug);

    /// One setting's row: its caption, its help and its value, with a band when it is highlighted.
    static engine::Node MakeSettingControl(StackRef stack, const SettingsPanelData& data,
                                           const GameSettingInfo& setting, engine::Object& mainContainer,
                                           bool isHighlighted, bool isHighlightedSection,
                                           std::vector<engine::Handle<engine::LayoutElement>>& leftColumnLayouts,
                                           const std::function<void()>& templateClicked,
                                           engine::Object& genericContainer);

    /// The band behind a highlighted setting, in the colour that the full settings give it.
    static constexpr engine::Color kHighlightColor = engine::Theme::kSettingHighlight;

private:
    void AddHeader(const std::string& caption, std::optional<SettingsPanelCategory> category,
                   std::optional<std::string> wikiPage);
    void AddSection(SettingsPanelCategory category, const std::string& caption);
    void AddSetting(const GameSettingInfo& setting);
    void AddLink();
    void AddScenarios();
    void AddMods();
    void Spacer();
    void TemplateClicked();
    void OpenTemplateDialog(const GameTemplate* templateOpt, bool deleted);

    SceneStack& _stack;
    engine::ObjectRef _genericContainer;
    SettingsPanelData _data;
    ModSettingsPresenter _presentModSettingsOpt;
    engine::ObjectRef _mainContainer;
    engine::ObjectRef _highlightedPanel;
    std::vector<engine::Handle<engine::LayoutElement>> _leftColumnLayouts;
    engine::Handle<CreateGameWithTemplateDialog> _templateDialogOpt;
    Lifetime _lifetime;
};

/// The full settings in a dialog of their own.
class FullSettingsDialog final : public Dialog {
public:
    FullSettingsDialog(StackRef stack, SettingsPanelData data, ModSettingsPresenter presentModSettingsOpt = {});

    engine::ObjectRef MainContainer;

private:
    void Build() override;
    void OnResized() override;

    SettingsPanelData _data;
    ModSettingsPresenter _presentModSettingsOpt;
    std::unique_ptr<FullSettingsContents> _content;
};

/// Tells whether a game was made from a template that still exists unchanged, and starts a new game from either.
class CreateGameWithTemplateDialog final : public Dialog {
public:
    CreateGameWithTemplateDialog(StackRef stack, const SettingsPanelData& data, const GameTemplate* templateOpt,
                                 bool templateWasDeleted);
    ~CreateGameWithTemplateDialog() override;

    engine::LabelRef MainLabel;
    engine::ButtonRef CreateGameFromGameBtn, CreateGameFromTemplateBtn;

    static std::string Text(const GameTemplate* templateOpt, bool deleted, bool changed);

private:
    void Build() override;
    void Create(const GameTemplate& from);

    bool _singlePlayer;
    std::unique_ptr<GameTemplate> _fromGame;
    std::unique_ptr<GameTemplate> _fromServer;
    bool _deleted;
    bool _changed = false;
};

}  // namespace quorvel
