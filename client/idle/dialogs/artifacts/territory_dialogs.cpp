/*
 * Runs three dialogs: two that have the player tap a territory on the map and submit it, and one
 * that shows a dig site and starts the dig. Both pickers build their window and then hand
 * themselves to PickOnTheMap, which routes map taps to TerritoryClicked and the button to
 * SubmitClicked; the pick waits in _terrID until it is submitted to the callback. The dig dialog
 * settles its button's state while building, and leaves a Refresh function that keeps the button
 * and the notice in step with the player's money and current dig.
 */
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"

#include <algorithm>

#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr float kOddsColumnWidth = 150;
constexpr auto kNoneSelected = "Territory: (select a territory)";

std::string TerritoryLine(const KelvPanelHost& root, TerritoryIDType terrID) {
    return "Territory: " + root.Session().Map().Territory(terrID).Name;
}

/// Whether a territory was picked; if not, the player is told to pick one first.
bool Picked(const std::optional<TerritoryIDType>& terrID, StackRef stack) {
    if (!terrID) {
        AlertVM::DoPopup(stack, "Please select a territory first");
    }
    return terrID.has_value();
}

/// Makes a territory dialog a window that floats beside the map, blocking nothing and dragged out of the way at
/// will, which takes the map's taps while it is open and answers its submit button.
template <class TerritoryDialog>
void PickOnTheMap(TerritoryDialog& dialog, KelvPanelHost& root, TerritoryPicker picker) {
    dialog.IsModal = false;
    dialog.MakeDraggable();
    root.PickerOpened(dialog);
    root.PlaceBesideTheMap(dialog);
    // SubmitBtn is filled in when the window is built, so a dialog has to call DialogWindow before
    // it comes here.
    dialog.SubmitBtn->Clicked.Add(dialog, [&dialog] { dialog.SubmitClicked(); });
    root.RouteTerritoryTaps(picker, [self = Handle<TerritoryDialog>(dialog)](TerritoryIDType terrID) {
        // The route holds a handle and not a reference, so a tap that comes after the dialog has
        // gone finds it empty and answers false instead of reaching a destroyed object.
        if (!self) {
            return false;
        }
        self->TerritoryClicked(terrID);
        return true;
    });
    // A picker of the other kind keeps its taps.
    dialog.OnClose.Add(dialog, [&root, picker] { root.RouteTerritoryTaps(picker, {}); });
}

}  // namespace

// ---- Select territory ---------------------------------------------------------------------------------------------

SelectTerritoryDialog::SelectTerritoryDialog(StackRef stack, std::string header, std::string mainLabel,
                                             KelvPanelHost& root, std::function<bool(TerritoryIDType)> cont)
    : Dialog(stack), _header(std::move(header)), _main(std::move(mainLabel)), _root(root), _cont(std::move(cont)) {
    // Set here as well as in PickOnTheMap, so that it already holds before Build runs.
    IsModal = false;
}

void SelectTerritoryDialog::Build() {
    DialogWindow(_header, Paragraph(MainLabel, _main), Line(SelectedTerritoryLabel, kNoneSelected),
                 Actions(CancelButton(), PrimaryButton(SubmitBtn, "Submit")))
        .Width(Theme::kDialogWidth);
    PickOnTheMap(*this, _root, TerritoryPicker::SelectTerritory);
}

void SelectTerritoryDialog::TerritoryClicked(TerritoryIDType terrID) {
    // A later tap replaces the earlier pick; nothing reaches the callback before the submit button
    // is pressed.
    _terrID = terrID;
    SelectedTerritoryLabel->SetText(TerritoryLine(_root, terrID));
}

void SelectTerritoryDialog::SubmitClicked() {
    if (!Picked(_terrID, Stack())) {
        return;
    }
    // When the callback refuses, the pick is kept and the taps still come here, so the player can
    // tap another territory and submit again.
    if (_cont(*_terrID)) {
        CloseDialog();
    }
}

// ---- Field hospital -----------------------------------------------------------------------------------------------

FieldHospitalDialog::FieldHospitalDialog(StackRef stack, KelvPanelHost& root, std::function<void(TerritoryIDType)> cont)
    : Dialog(stack), _root(root), _cont(std::move(cont)) {
    IsModal = false;
}

void FieldHospitalDialog::Build() {
    DialogWindow("Field Hospital",
                 Paragraph("Select a territory you own to deploy a field hospital on.  You may drag this window out "
                           "of the way if needed."),
                 Line(SelectedTerritoryLabel, kNoneSelected),
                 Actions(CancelButton(), PrimaryButton(SubmitBtn, "Submit")))
        .Width(Theme::kDialogWidth);
    PickOnTheMap(*this, _root, TerritoryPicker::FieldHospital);
}

void FieldHospitalDialog::TerritoryClicked(TerritoryIDType terrID) {
    _terrID = terrID;
    SelectedTerritoryLabel->SetText(TerritoryLine(_root, terrID));
}

void FieldHospitalDialog::SubmitClicked() {
    if (!Picked(_terrID, Stack())) {
        return;
    }
    // Ownership is tested on submit and not on the tap, so any tapped territory shows in the
    // label, and one that was lost after the tap is still refused. The callback returns nothing,
    // so this refusal has to happen before it is called.
    if (!_root.SessionPlayer().Owns(*_terrID)) {
        AlertVM::DoPopup(Stack(), "You may only deploy a field hospital on a territory you own");
        return;
    }
    _cont(*_terrID);
    CloseDialog();
}

// ---- Dig site -----------------------------------------------------------------------------------------------------

KelvDigSiteDialog::KelvDigSiteDialog(StackRef stack, KelvPanelHost& root, const KelvDigSite& digSite,
                                     std::string location)
    : Dialog(stack),
      _root(root),
      _digSite(std::make_shared<const KelvDigSite>(digSite)),
      _location(std::move(location)) {}

void KelvDigSiteDialog::CreateProbabilities(const Dictionary<KelvArtifactRarity, double>& probs, Object& parent) {
    // The entries are copied out so that they can be sorted by the rarity's enum value; the rows
    // then don't depend on the dictionary's own order.
    std::vector<std::pair<KelvArtifactRarity, double>> rows(probs.begin(), probs.end());
    std::ranges::stable_sort(rows, {}, &std::pair<KelvArtifactRarity, double>::first);
    // A dig draws by weight, and the shipped levels give their weights out of 100; each is shown as its share.
    double total = 0;
    for (const auto& [rarity, weight] : rows) {
        total += weight;
    }
    for (const auto& [rarity, weight] : rows) {
        // Weights need not add up to 100: 10 and 30 give a total of 40 and show as 25 and 75
        // percent. If the weights add up to nothing, the rows show 0 instead of dividing by zero.
        const double chance = total > 0 ? weight / total : 0;
        Node(Row(Line(RarityName(rarity))
                     .Bold()
                     .RightAligned()
                     .Tint(KelvPanelText::ArtifactTextColor(rarity))
                     .Width(kOddsColumnWidth),
                 Line(ZkUtility::FormatFloat(chance * 100, 2) + "% chance").Width(kOddsColumnWidth))
                 .Gap(Theme::kItemGap)
                 .Named("Odds"))
            .AddTo(parent);
    }
}

void KelvDigSiteDialog::Build() {
    DialogWindow(
        "Dig Site", Paragraph("Dig here to find an artifact. The chance of each rarity:"),
        Column().As(ProbabilitiesContainer).Gap(Theme::kTightGap).Align(Alignment::MiddleCenter),
        Line(DurationLabel).Centered(),
        Notice({AlreadyDiggingLabel, "You already have a dig in progress."}, Tone::Warning).As(AlreadyDiggingNotice),
        Actions(KelvPanelText::FigureButton(DigBtn, "Start dig").Named("DigBtn").Default()))
        .Width(Theme::kDialogWidth);
    // The rows are added to ProbabilitiesContainer, which exists once the window above has been
    // built.
    CreateProbabilities(_digSite->Probabilities, *ProbabilitiesContainer);
    DurationLabel->SetText(
        "Dig duration: " +
        SharedUtility::TurnForFriendlyString(_digSite->ActualDigDuration(_root.Player()), true, true, false, false));
    // The battle case comes before the others and returns early, so no click handler is attached.
    // The notice stays visible here and carries the battle text in place of its usual one.
    if (_root.IsBattle()) {
        // A battle plays on a copy of the lasting player that ends with it: a dig started here would be paid for with
        // the battle's money and never kept.
        DigBtn->SetText("(not in a battle)");
        DigBtn->SetInteractable(false);
        AlreadyDiggingLabel->SetText("Digs started in a battle end with it. Dig sites are dug in your own levels.");
        // The session screen calls Refresh after every tick, and calling an empty std::function
        // throws, so a state with nothing to update still needs a function that does nothing.
        Refresh = [] {};
        return;
    }
    if (_root.Session().DigsStarted.contains(_location)) {
        DigBtn->SetText("(already dug here)");
        DigBtn->SetInteractable(false);
        // Refresh does nothing in this state, so the notice about another dig has to be hidden
        // here or it would stay up.
        AlreadyDiggingNotice->SetActive(false);
        Refresh = [] {};
        return;
    }
    DigBtn->SetText("Start dig for " + KelvPanelText::MoneyRichText(_digSite->Cost));
    Refresh = [this] {
        // Money alone decides whether the button can be pressed. With another dig running it stays
        // pressable beside the warning, and StartDig then explains the refusal.
        DigBtn->SetInteractable(_root.SessionPlayer().Money >= _digSite->Cost);
        AlreadyDiggingNotice->SetActive(_root.Player().ActiveDigSiteOpt.has_value());
    };
    // Run once by hand so that the button and the notice are right before the first tick.
    Refresh();
    DigBtn->Clicked.Add(*this, [this] { StartDig(); });
}

void KelvDigSiteDialog::StartDig() {
    if (_root.Player().ActiveDigSiteOpt) {
        AlertVM::DoPopup(Stack(),
                         "You may only have one active dig at a time.  Check the status of your current dig "
                         "on the Advancements tab in the lower right");
        return;
    }
    // Checked again because a dig can have been started here after Build looked; Refresh doesn't
    // watch for that.
    if (_root.Session().DigsStarted.contains(_location)) {
        AlertVM::DoPopup(Stack(), "This site has already been dug");
        return;
    }
    _root.SessionPlayer().StartDig(_location, 0);
    // Saved after the dig is started, so that the save includes it.
    KelvPlayerVM::Save("StartDig", false);
    CloseDialog();
    Audio::Play("Audio_KelvDailyBonus");
    _root.DigStarted(_location);
}

}  // namespace quorvel
