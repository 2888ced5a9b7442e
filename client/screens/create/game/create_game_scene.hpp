#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/games/lobby_records.hpp"

namespace quorvel {

enum class CreateMode;
enum class CreateSettingInfoCategory;
class CreateVM;
class CustomizeSettingsScreenVM;
class MainScreenVM;
class PureSkillSettingVM;
class GameTemplate;
struct GameTemplateInfo;
struct CustomScenario;
struct MapDetails;

/// The screen on which a new game is set up: a summary of each category of settings, the players and the start.
class CreateGame final : public Screen {
public:
    /// Fetches the map of the settings, then shows the screen. No template means the built-in default.
    static void Open(StackRef stack, CreateMode mode, const GameTemplate* initialTemplateOpt,
                     bool initialTemplateHasBeenCustomized, bool editTemplateMode);

    CreateGame(StackRef stack, CreateMode mode, std::shared_ptr<GameTemplate> settings,
               std::shared_ptr<const MapDetails> map, bool customized, bool editTemplateMode, bool fromTemplate);
    ~CreateGame() override;

    /// What every page of this screen edits in place.
    std::shared_ptr<GameTemplate> BuildingSettings;
    const CreateMode Mode;

    engine::LabelRef HeaderLabel;
    /// Empty while a template is edited, which starts nothing.
    engine::ButtonRef CreateGameBtn;
    engine::ObjectRef TopSectionContainer;
    engine::InputFieldRef GameNameBox;
    engine::InputFieldRef PersonalMessageBox;
    /// Under the message: that it goes to the players invited by e-mail, while there are any.
    engine::LabelRef PersonalMessageHeaderLabel;
    engine::ObjectRef CoinsSection;
    /// The free game's switch and its labels, hidden for a mega game.
    engine::ObjectRef FreeToggleContainer;
    engine::ToggleRef FreeToggle;
    engine::ObjectRef EntryFeeContainer;
    engine::SliderRef EntryFeeSlider;
    engine::InputFieldRef EntryFeeBox;
    engine::SliderRef ExtraCoinsSlider;
    engine::InputFieldRef ExtraCoinsBox;
    engine::LabelRef CoinStatusLabel;
    engine::LabelRef PlayersHeaderText;
    engine::ObjectRef MainScreenPlayers;
    engine::ButtonRef TeamsBtn;
    engine::ButtonRef ChangePlayersBtn;
    engine::ButtonRef ChangeAITypeBtn;
    /// How the players of a multi-player game are chosen: invited directly, by a code, or as a mega game.
    enum class PlayersMode { Invite, Code, Mega };
    engine::ObjectRef InviteModeSwitchContainer;
    engine::ToggleRef PlayersModeInvite, PlayersModeCode, PlayersModeMegaGame;
    engine::ObjectRef PlayersModeInviteContainer, PlayersModeCodeContainer, PlayersModeMegaContainer;
    engine::LabelRef PlayersCodeBox, PlayersCodeMaxPlayersLabel;
    engine::ButtonRef PlayersCodeTeamBtn;
    engine::InputFieldRef MegaGamePlayersBox;
    engine::SliderRef MegaGamePlayersSlider;
    engine::ButtonRef MegaGameTeamBtn, MegaGamesWikiBtn;
    engine::ObjectRef TemplatesContainer;
    engine::LabelRef TemplatesHeader;
    engine::ButtonRef LoadTemplateBtn;
    engine::ButtonRef SaveTemplateBtn;
    engine::ButtonRef RenameTemplateBtn;
    engine::ButtonRef DeleteTemplateBtn;
    engine::ObjectRef TemplateUrlContainer;
    /// Read-only: selecting it copies the address.
    engine::InputFieldRef TemplateUrl;
    engine::ImageRef MapThumbnail;
    engine::LabelRef MapNameLabel;
    engine::ButtonRef ViewMapBtn;
    engine::ButtonRef ChangeMapBtn;
    engine::LabelRef InitialDistributionLabel;
    engine::ButtonRef ChangeInitialDistributionBtn;
    engine::ButtonRef ChangeArmyBtn;
    engine::ButtonRef ChangeBootSurrenderBtn;
    engine::ButtonRef ChangePrereqsBtn;
    engine::ButtonRef ChangeCardsBtn;
    engine::ButtonRef ChangeModsBtn;
    /// Under each row, the icons of its unusual settings.
    engine::ObjectRef InitialDistributionIcons, ArmyIcons, BootSurrenderIcons, PrereqIcons, CardIcons, ModIcons,
        PlayerIcons;
    engine::LabelRef ArmyLabel;
    engine::ObjectRef BootSurrenderContainer;
    engine::LabelRef BootSurrenderLabel;
    engine::ObjectRef PrereqsContainer;
    engine::LabelRef PrereqsLabel;
    engine::LabelRef CardsLabel;
    engine::ObjectRef ModsContainer;
    engine::LabelRef ModsLabel;
    engine::LabelRef PureSkillLabel;
    engine::ButtonRef MakePureSkillBtn;

    CreateVM& Create() const { return *_createVM; }
    /// Whether the settings differ from their template's. The view-model holds it, since the create's own checks
    /// may revert settings as they go.
    bool TemplateCustomized() const;
    void RefreshAll();
    /// Lists the invites by team, once the names of the players are known.
    void RefreshPlayers();
    void PopulatePlayers();
    void ShowPersonalMessageHeader(const std::optional<std::string>& header);
    void SetDirty(bool dirty);
    /// Writes the coin boxes, then runs every check of the create before the game is started or sent.
    void CreateGameClicked();
    /// Checks the coin boxes and writes them into the settings; false stops the create.
    bool CommitCoins();
    void RefreshCoins(bool markDirtyIfNotUpdating);
    /// Opens the scenario editor on the map of the settings, its bonuses at their values in them.
    void LaunchCustomScenarioEditor(bool isAutomaticDistribution, bool isLevel,
                                    std::shared_ptr<const CustomScenario> initialScenario,
                                    std::function<void(const CustomScenario&)> setCustomScenario);

private:
    void Build() override;
    engine::Node NameAndMessageSection();
    engine::Node CoinSection();
    engine::Node PlayersSection();
    engine::Node TemplateSection();
    engine::Node SettingsSection();
    void ListenToNameAndMessage();
    void ListenToPlayers();
    void ListenToTemplates();
    void ListenToSettingsRows();
    void InitCoins();
    void FreeToggleChanged();
    void NewTemplateLoaded();
    /// Takes the template the screen was opened with as a loaded one: fitted to the mode and checked.
    void StartFromTemplate();
    void RefreshMods();
    void RefreshPureSkill();
    /// Lists what it takes to make the game pure skill, and makes it so once the player agrees.
    void MakePureSkillClicked();
    void RefreshHeaderRowIcons();
    void RefreshMap();
    void TeamsClicked(std::optional<std::string> randomOnlyReason = std::nullopt);
    void SetPlayersMode(PlayersMode mode);
    /// Puts the invited players on the fixed teams, or on none.
    void AssignFixedTeams();
    void GameNameChanged(const std::string& text);
    void PersonalMessageChanged(const std::string& text);
    /// Gives the create's view-model the hooks of this screen.
    void BindMainScreen();
    void LoadTemplateClicked();
    void SaveTemplateClicked();
    void RenameTemplateClicked();
    void DeleteTemplateClicked();
    /// Whether the settings are a template that the signed-in player saved.
    bool WeOwnTemplate() const;
    void ChangeMapClicked();
    void SceneActivated(SceneAnimation animation) override;
    void OpenSettingsPage(CreateSettingInfoCategory category);
    void PushSettingsPage(CreateSettingInfoCategory category);
    /// Shows what the page wrote, whether it was submitted or cancelled after refusing a value.
    void SettingsPageClosed();
    void MapChosen(MapIDType mapID);
    void ApplyTemplate(const GameTemplate& chosen, std::function<void()> closeScreen);
    void GetMyTemplates(std::function<void(const std::vector<GameTemplateInfo>&)> cont);

    /// What the settings pages edit through: it shares `BuildingSettings`.
    std::unique_ptr<CreateVM> _createVM;
    /// Runs the create: the rules, the compliance of the settings, the teams and invites, then the start.
    std::unique_ptr<MainScreenVM> _mainVM;
    std::shared_ptr<const MapDetails> _map;
    /// Holds the view-model that works out what would make the settings pure skill.
    std::unique_ptr<CustomizeSettingsScreenVM> _pureSkillPage;
    PureSkillSettingVM* _pureSkill = nullptr;
    /// The settings page open above this screen, and the settings as they were when it opened.
    struct OpenPage {
        CreateSettingInfoCategory Category;
        std::shared_ptr<const GameTemplate> SettingsBefore;
    };
    std::optional<OpenPage> _openPage;
    bool _editTemplateMode;
    /// Opened with a template rather than the built-in default.
    bool _fromTemplate;
    bool _entryFeeBeenUncheckedBefore = false;
    /// While a loaded template is copied into the coin boxes, which must not count as a change.
    bool _updatingCoins = false;
};

}  // namespace quorvel
