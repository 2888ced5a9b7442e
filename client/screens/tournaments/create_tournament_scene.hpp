#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/protocol/tournaments/tournament_enums.hpp"

namespace quorvel {

class CreateVM;
class HorizontalSlidingTabs;
class MainScreenVM;
class Paging;
class TournamentCoinSettingsScreenVM;
class TournamentPaceScreenVM;
class TournamentPublicOrPrivateScreenVM;
class TournamentSettingsScreenVM;
class TournamentTemplateScreenVM;

/// Creating a tournament one step at a time: public or private, pace, kind, its shape, coins for a public one, the
/// template of its games, boot time, start time, and a last look with its name. The steps slide side by side; each
/// is made the first time it is reached and keeps what was entered when the player goes back.
class CreateTournamentScene final : public Screen {
public:
    explicit CreateTournamentScene(StackRef stack);
    ~CreateTournamentScene() override;

    engine::ObjectRef StepContainer;

    // Public or private.
    engine::ButtonRef PrivateBtn, PublicBtn;
    // Pace.
    engine::ButtonRef MultiDayBtn, RealTimeBtn;
    // Kind.
    engine::ButtonRef SEButton, DEButton, RRButton;
    // Shape.
    engine::ObjectRef NumberOfRoundsRow, TeamSizeRow, SEGameSizeRow, RRMaxSizeRow, RRMaxGamesAtOnceRow, NumPlayersRow;
    engine::SliderRef NumberOfRoundsSlider, TeamSizeSlider, SEGameSizeSlider, RRMaxSizeSlider, RRMaxGamesAtOnceSlider;
    engine::InputFieldRef NumberOfRoundsBox, TeamSizeBox, SEGameSizeBox, RRMaxSizeBox, RRMaxGamesAtOnceBox;
    engine::ToggleRef TeamsToggle, CanForwardToggle;
    engine::LabelRef SEGameSizeLabel, NumPlayersLabel;
    engine::ButtonRef SettingsNextBtn;
    // Coins.
    engine::ToggleRef FreeToggle;
    engine::ObjectRef AlreadyFreeTournamentMessage, EntryFeeContainer;
    engine::SliderRef EntryFeeSlider, ExtraCoinsSlider;
    engine::InputFieldRef EntryFeeBox, ExtraCoinsBox;
    engine::LabelRef CoinStatusLabel;
    engine::ButtonRef CoinNextBtn;
    // Templates.
    engine::ButtonRef CategoryBtn;
    engine::LabelRef StepHeader;
    engine::ObjectRef TemplatesContainer, PagingContainer;
    // Boot time.
    engine::SliderRef DirectBootSlider, InitialBankSlider;
    engine::InputFieldRef DirectBootBox, InitialBankBox;
    engine::LabelRef BootMinutesOrDaysLabel, BootMinutesOrHoursLabel;
    engine::ButtonRef BootNextBtn;
    // Start time.
    engine::SliderRef StartSlider;
    engine::InputFieldRef StartBox;
    engine::LabelRef StartMinutesOrDaysLabel, MDText;
    engine::ButtonRef StartNextBtn;
    // Confirmation.
    engine::InputFieldRef NameBox, DescriptionBox;
    engine::LabelRef SummaryLabel;
    engine::ButtonRef CreateBtn;

    static void Init(StackRef stack);

    void LaunchPublicOrPrivateStep();
    void LaunchPaceStep();
    void LaunchTypeStep();
    void LaunchSettingsStep(TournamentType type);
    void LaunchCoinSettingsStep();
    void DropCoinStep();
    void LaunchTemplateStep();
    void LaunchBootTimeStep();
    void LaunchStartTimeStep();
    void LaunchConfirmationStep();
    /// One step back; at the first, the wizard closes.
    void BackButton();

    // What the settings step shows and checks.
    void SetType(TournamentType type);
    void RefreshTeams();
    void UpdateStats();
    void SettingsSubmit();
    // The coin step.
    void UpdateStatus();
    // The boot time step.
    void SetPace();
    void BootNextClicked();
    // The start time step.
    void RefreshStartTime();
    void StartNextClicked();
    // The template step.
    void RefreshCategoryBtnText();
    void CategoryClicked();
    void GetMyTemplates();
    void PopulateTemplates();
    // The last step.
    void Populate();
    void SetPersonalMessage(const std::optional<std::string>& headerOpt, const std::string& text);
    void ShowCreatedTournament(int tournamentID);
    void CreateClicked();

    /// "3 minutes" and the like, for the start time step's refusals.
    static std::string StartTimeCheck(double time, bool realTime, bool isPublic);

    CreateVM& VM() { return *_vm; }
    int ActiveStep() const;
    /// While one step slides in and the other out.
    bool IsSliding() const;

private:
    void Build() override;
    void Close() override;
    void SceneActivated(SceneAnimation animation) override;

    engine::Object& AddStep(engine::Node step);
    void ShowStep(engine::Object& step);
    engine::Node SliderPair(engine::Out<engine::Slider> slider, engine::Out<engine::InputField> box, int min, int max,
                            int value);

    bool IsPublic() const;
    bool RealTime() const;

    std::unique_ptr<CreateVM> _vm;
    std::unique_ptr<TournamentPaceScreenVM> _paceVM;
    std::unique_ptr<TournamentPublicOrPrivateScreenVM> _publicVM;
    std::unique_ptr<TournamentSettingsScreenVM> _settingsVM;
    std::unique_ptr<TournamentCoinSettingsScreenVM> _coinVM;
    std::unique_ptr<TournamentTemplateScreenVM> _templateVM;
    std::unique_ptr<MainScreenVM> _mainVM;
    engine::Handle<HorizontalSlidingTabs> _tabs;

    engine::Object* _publicStep = nullptr;
    engine::Object* _paceStep = nullptr;
    engine::Object* _typeStep = nullptr;
    engine::Object* _settingsStep = nullptr;
    engine::Object* _coinStep = nullptr;
    /// The pace whose least entry fee the coin step shows.
    bool _coinStepRealTime = false;
    engine::Object* _templateStep = nullptr;
    engine::Object* _bootStep = nullptr;
    engine::Object* _startStep = nullptr;
    engine::Object* _confirmStep = nullptr;

    TournamentType _type = TournamentType::SingleElimination;
    bool _showingMyTemplates = false;
    std::optional<std::vector<GameTemplateInfo>> _builtInTemplates, _myTemplates;
};

}  // namespace quorvel
