/*
 * Lets the player choose between no teams, a number of fixed teams and random teams of a given
 * size. Build shows the stored choice, ToggleChanged opens the count row of the selected kind, and
 * OkayClicked checks the count and writes it. The choice is stored as two numbers, of which
 * OkayClicked leaves at most one above zero. The settings are written only on OK, and the finished
 * callback runs after that.
 */
#include "client/screens/create/teams/configure_teams_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/settings/game_template.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Enough for every sensible game; the box takes more.
constexpr int kMostTeamsOnSlider = 12;
constexpr int kLargestTeamOnSlider = 10;

// The slider starts at 2, the smallest count OkayClicked accepts for either kind. The left padding
// sets the row under the radio button it belongs to.
Node CountRow(SliderRef& slider, InputFieldRef& box, int max, int value, std::string caption) {
    return Column(Caption(std::move(caption)),
                  Row(SliderBar(slider, 2, max, value).Grow(), NumberField(box)).Gap(Theme::kItemGap))
        .Gap(Theme::kTightGap)
        .Padding(Insets{.Left = Theme::kSectionGap});
}

}  // namespace

// The settings are held by reference and must outlive the dialog. A reason that is present means
// fixed teams are refused, and its text is what the player is shown; the finished callback may be
// empty.
ConfigureTeamsDialog::ConfigureTeamsDialog(StackRef stack, GameTemplate& settings, bool canUseRandomTeams,
                                           std::optional<std::string> cantUseFixedTeamsReasonOpt,
                                           std::function<void()> finished)
    : Dialog(std::move(stack)),
      _settings(settings),
      _canUseRandomTeams(canUseRandomTeams),
      _cantUseFixedTeamsReasonOpt(std::move(cantUseFixedTeamsReasonOpt)),
      _finished(std::move(finished)) {}

void ConfigureTeamsDialog::Build() {
    TeamConfiguration shown = _settings.TeamGame();
    // A stored kind that is not allowed here is shown as no teams. Only the local copy changes, so
    // cancelling keeps the stored kind.
    if ((shown == TeamConfiguration::RandomTeams && !_canUseRandomTeams) ||
        (shown == TeamConfiguration::FixedTeams && _cantUseFixedTeamsReasonOpt)) {
        shown = TeamConfiguration::NoTeams;
    }
    // The count of a kind not in use starts at 2, since its stored number is normally 0. With 4
    // fixed teams stored, fixed is 4 and random is 2.
    const int fixed = shown == TeamConfiguration::FixedTeams ? _settings.NumberOfFixedTeams : 2;
    const int random = shown == TeamConfiguration::RandomTeams ? _settings.AtStartDivideIntoTeamsOf : 2;

    DialogWindow(
        "Teams",
        RadioGroup(
            RadioButton(NoTeamsToggle, "No teams", "Every player for themselves"),
            RadioButton(FixedTeamsToggle, "Fixed teams", "Each player is put on a team as invited"),
            CountRow(FixedSlider, FixedBox, kMostTeamsOnSlider, std::min(fixed, kMostTeamsOnSlider), "Number of teams")
                .As(FixedTeamsDetails),
            RadioButton(RandomTeamsToggle, "Random teams", "Players are shuffled into teams at the start")
                .Hidden(!_canUseRandomTeams),
            CountRow(RandomSlider, RandomBox, kLargestTeamOnSlider, std::min(random, kLargestTeamOnSlider),
                     "Players per team")
                .As(RandomTeamsDetails))
            .Gap(Theme::kItemGap),
        Actions(GhostButton(WikiBtn, "Wiki").WithIcon("menu_book"), Spacer(),
                GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(OkayBtn, "OK").Default()));

    // The boxes get the full numbers while the sliders were capped: 20 stored teams put the slider
    // at 12 and 20 in the box. OkayClicked reads the boxes, not the sliders.
    FixedBox->SetText(std::to_string(fixed));
    RandomBox->SetText(std::to_string(random));
    Utility::LinkSliderAndTextBox(*FixedSlider, *FixedBox);
    Utility::LinkSliderAndTextBox(*RandomSlider, *RandomBox);
    // The link rounds what it writes back, so the boxes are set again to show the stored numbers beyond the sliders.
    FixedBox->SetTextSilently(std::to_string(fixed));
    RandomBox->SetTextSilently(std::to_string(random));

    // Set silently and before the handlers are added, so that opening the dialog raises no alert.
    // The direct call of ToggleChanged below then brings the count rows into line.
    NoTeamsToggle->SetIsOnSilently(shown == TeamConfiguration::NoTeams);
    FixedTeamsToggle->SetIsOnSilently(shown == TeamConfiguration::FixedTeams);
    RandomTeamsToggle->SetIsOnSilently(shown == TeamConfiguration::RandomTeams);
    // One handler serves all three, because ToggleChanged reads the state from the toggles
    // themselves. It can run twice for one click, once for the button going off and once for the
    // one coming on.
    for (const ToggleRef& toggle : {NoTeamsToggle, FixedTeamsToggle, RandomTeamsToggle}) {
        toggle->ValueChanged.Add([this](bool) { ToggleChanged(); });
    }
    ToggleChanged();

    Utility::MakeLink(*WikiBtn, Stack(), ZkUtility::WikiURL("Teams", ""));
    CancelBtn->Clicked.Add([this] { Close(); });
    OkayBtn->Clicked.Add([this] { OkayClicked(); });
}

void ConfigureTeamsDialog::ToggleChanged() {
    if (FixedTeamsToggle->IsOn() && _cantUseFixedTeamsReasonOpt) {
        // Not silent, unlike in Build: the change is reported, so ToggleChanged runs again for the
        // new state and sets the count rows. This run can therefore stop after the alert.
        NoTeamsToggle->SetIsOn(true);
        AlertVM::DoPopup(Stack(), *_cantUseFixedTeamsReasonOpt);
        return;
    }
    FixedTeamsDetails->SetActive(FixedTeamsToggle->IsOn());
    RandomTeamsDetails->SetActive(RandomTeamsToggle->IsOn());
}

// Each refusal returns before anything is written and leaves the dialog open, so the player can
// correct the number.
void ConfigureTeamsDialog::OkayClicked() {
    if (FixedTeamsToggle->IsOn()) {
        // A box that holds no number reads as 0 and so gets the alert about too few teams.
        const int teams = SharedUtility::ParseOrZero(FixedBox->Text());
        if (teams < 2) {
            AlertVM::DoPopup(Stack(), "You must have at least two teams.");
            return;
        }
        if (teams > Constants::MaxPlayersInAGame) {
            AlertVM::DoPopup(Stack(), "There's no reason to have more than " +
                                          std::to_string(Constants::MaxPlayersInAGame) + " teams");
            return;
        }
        // Choosing one kind clears the number of the other, so that a count left from an earlier
        // choice does not remain beside the new one.
        _settings.AtStartDivideIntoTeamsOf = 0;
        _settings.NumberOfFixedTeams = teams;
    } else if (RandomTeamsToggle->IsOn()) {
        const int size = SharedUtility::ParseOrZero(RandomBox->Text());
        if (size < 2) {
            AlertVM::DoPopup(Stack(), "You must have at least two players per team.");
            return;
        }
        _settings.AtStartDivideIntoTeamsOf = size;
        _settings.NumberOfFixedTeams = 0;
    } else if (NoTeamsToggle->IsOn()) {
        _settings.AtStartDivideIntoTeamsOf = 0;
        _settings.NumberOfFixedTeams = 0;
    } else {
        Assert::Fail("Nothing on");
    }
    CloseDialog();
    // Reached only when the settings have been written; Cancel and the refusals above do not call
    // it.
    if (_finished) {
        _finished();
    }
}

}  // namespace quorvel
