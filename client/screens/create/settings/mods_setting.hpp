#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/screens/create/settings/setting_controls.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"

namespace quorvel {

class LuaScriptHost;
class ModsSettingVM;
class ModUI;
class ModInfoDialog;
class GameTemplate;

/// One mod of the mods page: its switch, its details button and, once switched on, the configuration interface
/// that the mod builds itself.
class ModRow final : public engine::View {
public:
    ModRow(StackRef stack, ModInfo modInfo, std::optional<ModGame> initialSettingsOpt, bool singlePlayer,
           engine::Object& genericContainer);
    ~ModRow() override;

    engine::ToggleRef Toggle;
    engine::ButtonRef InfoBtn;
    engine::LabelRef NameLabel;
    engine::Handle<PanelSlideAnimation> SettingsSlide;
    engine::LabelRef ModDescriptionLabel;
    engine::ObjectRef SettingsContainer;

    struct Submitted {
        bool Valid = true;
        std::optional<ModGame> Game;
    };
    /// Asks the mod's interface for its settings. Invalid when the mod alerts, or its script fails.
    Submitted ValidateAndSubmit(bool showAlerts);

    const ModInfo& Info() const { return _modInfo; }
    bool PresentedUI() const { return _presentedUI; }

private:
    void Build() override;
    void ToggleChanged(bool startup);
    void Download(std::function<void()> then);
    void PresentUI(const Mod& mod);
    void InfoClicked();
    void SwitchOff();

    StackRef _stack;
    ModInfo _modInfo;
    std::shared_ptr<const Mod> _modOpt;
    std::optional<ModGame> _initialSettingsOpt;
    bool _singlePlayer;
    engine::ObjectRef _genericContainer;
    std::shared_ptr<LuaScriptHost> _lua;
    std::unique_ptr<ModUI> _script;
    bool _presentedUI = false;
    engine::Handle<ModInfoDialog> _infoDialogOpt;
};

/// The setting "Mods": the mods that the player may use, in groups, with a tag filter. Its check is asynchronous.
class ModsSetting final : public SettingControl {
public:
    ModsSetting(StackRef stack, ModsSettingVM& vm, bool singlePlayer, engine::Object& genericContainer);

    engine::LabelRef InstructionsLabel;
    engine::InputFieldRef AdminBox;
    engine::ButtonRef FilterBtn;
    engine::ObjectRef GroupsContainer;
    ModsSettingVM& VM;

    void Populate(const GameTemplate& settings);
    void ValidateAndSubmit(GameTemplate& settings, bool showAlerts, const std::function<void(bool)>& cont);
    void FilterClicked();
    std::vector<ModRow*> Rows() const;

    static constexpr auto kInstructions =
        "Mods are a way of modifying/expanding the Quorvel core gameplay beyond what is possible using the built-in "
        "configuration options.\n\nMods are easy to use! When joining a game with mods, Quorvel automatically "
        "downloads the mod. No installation is required. Simply join or create a game that has mods enabled and it "
        "will just work for all players.";

private:
    void Build() override;
    void RefreshListOfMods();
    void ChooseFilter(const std::vector<std::string>& tags);
    void AdminFetch(const std::string& text);
    engine::Object& AddGroup(const std::string& header, const std::vector<ModInfo>& mods);
    ModRow& AddRow(engine::Object& rows, const ModInfo& mod);

    bool _singlePlayer;
    engine::ObjectRef _genericContainer;
    std::optional<std::string> _filter;
    /// The mods of the template last populated, which the rows start from.
    std::optional<Dictionary<ModIDType, ModGame>> _lastPopulatedMods;
    std::vector<ModInfo> _mods;
    std::vector<engine::ObjectRef> _groupRows;
};

}  // namespace quorvel
