/*
 * Builds the small windows that interrupt turn entry and wires their buttons to callbacks handed
 * in by the opener. The two questions are started first and then placed with PlaceBeside, which
 * has to measure a laid-out dialog. The refusal about deployed armies goes through its own Open,
 * which places it by the button before starting it. Cancel and OK only close, without running a
 * callback.
 */
#include "client/live/dialogs/turn_dialogs.hpp"

#include "client/ui/screen_kit.hpp"
#include "engine/layout/layout_pass.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kWidth = 380;
constexpr float kTurnGap = 12;

}  // namespace

void PlaceBeside(Dialog& dialog, Vector2 screenPoint) {
    // Above the point where there is room for the whole dialog, and below it where there is not, so that the
    // territory it asks about stays in sight; sideways the dialog keeps itself on the screen.
    ForceLayoutPass();
    // The owner must already have a parent, which is dereferenced unchecked; the layout pass above
    // makes the sizes read below current.
    const Object& parent = *dialog.Owner().Parent();
    const Rect area = parent.RectTransform().ScreenRect();
    // Screen units per layout unit: a parent 1000 wide that covers 2000 on screen gives 2, so the
    // gap of 12 becomes 24. The lower bound of 1 avoids dividing by a zero width.
    const float scale = area.Width / std::max(1.f, parent.RectTransform().Width());
    const float height = MeasureOf(dialog.Owner(), kVertical).Preferred * scale;
    const float gap = kTurnGap * scale;
    // Y grows upwards here. With the top at 1000, a height of 300 and a gap of 24, a point at 600
    // needs 924 and the dialog goes above; a point at 700 needs 1024, so it hangs below with its
    // top corner at the point.
    if (screenPoint.y + gap + height <= area.YMax()) {
        dialog.PlaceAt({screenPoint.x + gap, screenPoint.y + gap}, {0.f, 0.f});
    } else {
        dialog.PlaceAt({screenPoint.x + gap, screenPoint.y - gap}, {0.f, 1.f});
    }
}

AttackTeammatesDialog::AttackTeammatesDialog(StackRef stack, std::string targetName,
                                             std::function<void(AttackTransferDialogVMTeamAttack)> launch)
    : Dialog(std::move(stack)), _targetName(std::move(targetName)), _launch(std::move(launch)) {
    // The opener places this dialog with PlaceBeside once it has started.
    SetPosition = false;
}

void AttackTeammatesDialog::Build() {
    DialogWindow(
        "Your teammate's territory",
        Paragraph(HeaderText, RichTextUtility::Literal(_targetName) +
                                  " is owned by your teammate.  Do you want to attack your teammate or "
                                  "transfer to them?"),
        Actions(SecondaryButton(CancelBtn, "Cancel"), SecondaryButton(AttackBtn, "Attack").WithIcon("whatshot"),
                PrimaryButton(TransferBtn, "Transfer").WithIcon("swap_horiz")))
        .Width(kWidth)
        .Named("AttackTeammatesDialog");
    const auto answer = [this](AttackTransferDialogVMTeamAttack mode) {
        // Copied to a local before closing, so the call below does not depend on this dialog's
        // member once CloseDialog has run. An empty function means the answer just closes the
        // dialog.
        const auto launch = _launch;
        CloseDialog();
        if (launch) {
            launch(mode);
        }
    };
    AttackBtn->Clicked.Add([answer] { answer(AttackTransferDialogVMTeamAttack::Yes); });
    TransferBtn->Clicked.Add([answer] { answer(AttackTransferDialogVMTeamAttack::No); });
    CancelBtn->Clicked.Add([this] { CloseDialog(); });
}

DiplomacyDialog::DiplomacyDialog(StackRef stack, std::string header, std::function<void()> continueWithAttack)
    : Dialog(std::move(stack)), _header(std::move(header)), _continue(std::move(continueWithAttack)) {
    SetPosition = false;
}

std::string DiplomacyDialog::HeaderFor(const std::string& playedBy, const std::string& otherName, int untilTurn) {
    // The names are made literal here because Build passes the finished header to its paragraph
    // unchanged.
    return fmt::format(
        "Due to the diplomacy card that was played by {}, you cannot attack {} until turn {}.  You can "
        "issue the attack anyway, but it won't happen unless someone else, that you can attack, "
        "captures this territory before your attack takes place.",
        RichTextUtility::Literal(playedBy), RichTextUtility::Literal(otherName), untilTurn);
}

void DiplomacyDialog::Build() {
    DialogWindow("Diplomacy", Row(IconTile("gavel", Tone::Warning), Paragraph(Header, _header).Share()),
                 Actions(SecondaryButton(CancelBtn, "Cancel"), PrimaryButton(AttackBtn, "Attack anyway")))
        .Width(kWidth)
        .Named("DiplomacyDialog");
    AttackBtn->Clicked.Add([this] {
        if (_continue) {
            _continue();
        }
        CloseDialog();
    });
    CancelBtn->Clicked.Add([this] { CloseDialog(); });
}

Handle<NotFullyDeployedDialog> NotFullyDeployedDialog::Open(StackRef stack, Object& deployButton, bool overDeployed) {
    NotFullyDeployedDialog& dialog = MakeDialog<NotFullyDeployedDialog>(GenericContainerOf(stack), stack, overDeployed);
    const Rect button = deployButton.RectTransform().ScreenRect();
    // An empty rectangle gives nothing to point at, so placing is skipped. Otherwise the dialog's
    // bottom centre goes over the button's middle: a left edge of 100 and a width of 80 give 140.
    if (!button.IsEmpty()) {
        dialog.PlaceAt({button.X + button.Width / 2, button.YMax() + kTurnGap}, {0.5f, 0.f});
    }
    dialog.StartDialog();
    return dialog;
}

NotFullyDeployedDialog::NotFullyDeployedDialog(StackRef stack, bool overDeployed)
    : Dialog(std::move(stack)), _overDeployed(overDeployed) {
    IsModal = false;
    SetPosition = false;
}

void NotFullyDeployedDialog::Build() {
    // One flag picks title, icon and text, so the three agree.
    DialogWindow(_overDeployed ? "Too many armies deployed" : "Armies left to deploy",
                 Row(IconTile(_overDeployed ? "remove_circle" : "add_circle", Tone::Warning),
                     Paragraph(Label, std::string(_overDeployed ? kOverDeployed : kNotFullyDeployed)).Share()),
                 Actions(PrimaryButton(OkayBtn, "OK")))
        .Width(kWidth)
        .Named("NotFullyDeployedDialog");
    OkayBtn->Clicked.Add([this] { CloseDialog(); });
}

}  // namespace quorvel
