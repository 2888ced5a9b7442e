/*
 * Puts two choices to the player, a colour or a team, and hands the answer to a callback received
 * at construction. One click on a colour is the whole answer, while a team is first selected and
 * then confirmed with OK. Either dialog closes before its callback runs, and Cancel closes it
 * without running the callback.
 */
#include "client/screens/games/lobby/lobby_prompts.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/viewmodels/lobby/lobby_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Room for the longest colour's name beside its swatch, so that the wrapped choices line up in columns.
constexpr float kColorChoiceWidth = 150;

}  // namespace

PromptForColor::PromptForColor(StackRef stack, std::vector<GameColor> colors, std::string header,
                               std::function<void(GameColor)> chosen)
    : Dialog(stack), _colors(std::move(colors)), _header(std::move(header)), _chosen(std::move(chosen)) {}

void PromptForColor::Build() {
    DialogWindow("Choose your color", Paragraph({HeaderLabel, _header}), Wrap().As(ColorsContainer),
                 Actions(SecondaryButton(CancelBtn, "Cancel")))
        .Width(Theme::kMediumDialogWidth);
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    for (const GameColor color : _colors) {
        PanelRef swatch;
        ButtonRef button;
        Row(PlayerSwatch(swatch, color), Line(color.Name()).Grow())
            .Gap(Theme::kItemGap)
            .Padding(Theme::kControlPadding / 2, Theme::kTightGap)
            .Background(Theme::kRaised)
            .Border(Theme::kBorder)
            .Radius(Theme::kControlRadius)
            .MinWidth(kColorChoiceWidth)
            .Height(Theme::kCompactControlHeight)
            .Clickable(button)
            .Named("Color_" + color.Name())
            .AddTo(*ColorsContainer);
        // The colour is captured by value, since the loop variable is gone by the time of the
        // click. The callback is copied out of the dialog first, so that calling it after Close
        // doesn't read a member.
        button->Clicked.Add(*this, [this, color] {
            const std::function<void(GameColor)> chosen = _chosen;
            Close();
            chosen(color);
        });
    }
}

// Starts with NoTeam, which OkayClicked takes to mean that nothing has been chosen yet.
PromptForTeam::PromptForTeam(StackRef stack, std::vector<TeamIDType> teams, std::function<void(TeamIDType)> chosen)
    : Dialog(stack), _teams(std::move(teams)), _chosen(std::move(chosen)), _selectedTeam(PlayerInvite::NoTeam) {}

void PromptForTeam::Build() {
    DialogWindow("Choose your team", Paragraph({HeaderLabel, LobbyVM::TeamSelectorIntroText}),
                 RadioGroup().As(TeamsContainer),
                 Actions(SecondaryButton(CancelBtn, "Cancel"), PrimaryButton(OkayBtn, "OK")))
        .Width(Theme::kDialogWidth);
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    OkayBtn->Clicked.Add(*this, [this] { OkayClicked(); });
    for (const TeamIDType team : _teams) {
        ToggleRef radio;
        RadioButton(radio, GamePlayer::TeamName(team))
            .Named("Team_" + GamePlayer::TeamName(team))
            .AddTo(*TeamsContainer);
        radio->ValueChanged.Add(*this, [this, team](bool on) {
            // Changing the choice also turns the former radio off. Ignoring that event keeps it
            // from disturbing the selection, whichever of the two events comes first.
            if (on) {
                _selectedTeam = team;
            }
        });
    }
}

void PromptForTeam::OkayClicked() {
    if (_selectedTeam == PlayerInvite::NoTeam) {
        AlertVM::DoPopup(Stack(), LobbyVM::TeamSelectorErrorText);
        return;
    }
    // Both values are copied before CloseDialog, so the answer no longer depends on the dialog's
    // members.
    const std::function<void(TeamIDType)> chosen = _chosen;
    const TeamIDType team = _selectedTeam;
    CloseDialog();
    chosen(team);
}

}  // namespace quorvel
