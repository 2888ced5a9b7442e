/*
 * Lets a bot build the viewer's orders from a panel over the map, with a second dialog to pick the
 * bot. Toggling the panel and running it directly both go through one lookup, so they reach the
 * same panel and its chosen bot. The settings dialog writes the bot, and whether it can play the
 * game's settings, back into the panel; a run checks that flag before it hands the bot to
 * AutopilotVM. The panel's run and settings buttons are tied to the lifetime of both dialog and
 * game.
 */
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/ai/bot.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/autopilot/autopilot_vm.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"

namespace quorvel {

using namespace engine;

// Looks only at the screen's direct children, so the panel must sit right under the screen to be
// found again.
AutopilotDialog& AutopilotDialog::Find(Object& screen, StackRef stack, LiveVM& root) {
    for (const Object* child : screen.Children()) {
        if (AutopilotDialog* found = child->Get<AutopilotDialog>()) {
            return *found;
        }
    }
    AutopilotDialog& made = MakeDialog<AutopilotDialog>(screen, stack, root);
    made.IsModal = false;
    // OpenOrCloseAutopilot places the panel itself each time it opens.
    made.SetPosition = false;
    // A closed panel must stay in place, or the next lookup would make a new one that has
    // forgotten the chosen bot.
    made.DestroyOnClose = false;
    return made;
}

void AutopilotDialog::Toggle(StackRef stack, LiveVM& root) {
    // Opened from the game's own screen, which is the one showing.
    AutopilotDialog& dialog = Find(GenericContainerOf(stack), stack, root);
    dialog.OpenOrCloseAutopilot(!dialog.IsOpenOrOpening());
}

void AutopilotDialog::RunFor(Object& screen, StackRef stack, LiveVM& root, bool commit) {
    Find(screen, stack, root).RunAutopilot(commit);
}

AutopilotDialog::AutopilotDialog(StackRef stack, LiveVM& root) : Dialog(stack), _root(root) {}

void AutopilotDialog::Build() {
    DialogWindow("Autopilot",
                 Caption("A bot builds your orders for this turn. Check them before you commit, or let it commit."),
                 Row(IconButton(GearBtn, "settings"), Spacer(),
                     SecondaryButton(RunBtn, "Run").WithIcon("smart_toy").Named("RunBtn"),
                     PrimaryButton(RunAndCommitBtn, "Run and commit").WithIcon("done_all").Named("RunAndCommitBtn"))
                     .Gap(Theme::kItemGap))
        .Width(Theme::kDialogWidth)
        .Named("AutopilotDialog");
    // Closing touches nothing of the game, so unlike the handlers below this one does not depend
    // on the game's lifetime.
    CloseBtn->Clicked.Add(*this, [this] { OpenOrCloseAutopilot(false); });
    RunBtn->Clicked.Add(Both(*this, _root), [this] { RunAutopilot(false); });
    RunAndCommitBtn->Clicked.Add(Both(*this, _root), [this] { RunAutopilot(true); });
    // The dialog may outlive its game; its settings read the game as they open.
    GearBtn->Clicked.Add(Both(*this, _root), [this] { AutopilotGearClicked(); });
}

void AutopilotDialog::OpenOrCloseAutopilot(bool open) {
    if (open) {
        StartDialog();
        // Along the top of the map, clear of the status panel at the bottom.
        const Rect area = GenericContainerOf(Stack()).RectTransform().ScreenRect();
        // The pivot is the middle of the panel's top edge, so the panel hangs from a point 72
        // below the top of the area. With X 0, Width 1000 and YMax 800 that point is (500, 728).
        PlaceAt({area.X + area.Width / 2, area.YMax() - 72}, {0.5f, 1.f});
    } else {
        CloseDialog();
    }
}

void AutopilotDialog::RunAutopilot(bool commit) {
    if (!_root.IsLoaded()) {
        return;
    }
    if (!AutopilotAISupported) {
        AlertVM::DoPopup(Stack(),
                         "Sorry, this AI does not support this game's settings.  Please select a different AI.");
        return;
    }
    const GameLinks& links = _root.Links;
    const GamePlayer* us = links.Us();
    // This has to come before the next check, which would turn the same finished game away without
    // skipping anything.
    if (commit && us && links.IsFinished() && _root.IsIn(LiveStateKind::WatchingLatestTurn)) {
        _root.WatchingLatestTurn().SkipToEndClick();
        return;
    }
    if (us && (links.IsFinished() || us->HasCommittedOrders)) {
        return;
    }
    AutopilotVM(_root).Play(Stack(), _selectedAutopilotBot, commit, false);
}

void AutopilotDialog::AutopilotGearClicked() {
    ShowSoleDialog<AutopilotSettingsDialog>(GenericContainerOf(Stack()), Stack(), _root, *this);
}

// The choice of bot.

AutopilotSettingsDialog::AutopilotSettingsDialog(StackRef stack, LiveVM& root, AutopilotDialog& autopilot)
    : Dialog(stack), _root(&root), _settings(root.Links.Settings), _autopilot(autopilot) {}

void AutopilotSettingsDialog::Build() {
    DialogWindow("Autopilot settings", Caption("Which bot plays for you:"),
                 RadioGroup().Gap(Theme::kTightGap).As(RadioButtonContainer),
                 CardPanel(Paragraph(SelectedAIInfo, "")).Named("SelectedAIInfo"),
                 Actions(PrimaryButton("Done", [this] { Close(); })))
        .Width(Theme::kDialogWidth)
        .Named("AutopilotSettingsDialog");
    // The window is already built here, so without a game or settings the dialog still opens, with
    // an empty list.
    if (!_root || !_settings) {
        return;
    }
    for (const Bot bot : AutopilotVM::AIs()) {
        const std::shared_ptr<ISendrakAI> ai = BotFactory::Construct(bot);
        std::string whyNot;
        const bool supported = ai->SupportsSettings(*_settings, whyNot);
        ToggleRef toggle;
        RadioButton(toggle, RichTextUtility::Literal(BotFactory::ChoiceName(bot)))
            .FontSize(Theme::kBadgeType.Size)
            .Tint(supported ? Theme::kStrongText : Theme::kDanger)
            .Named("AIRadioButton")
            .AddTo(*RadioButtonContainer);
        const bool selected = _autopilot && _autopilot->SelectedAutopilotBot() == bot;
        // Set silently and before the handler is added, so showing the current choice does not
        // count as making one; the description is filled in directly instead.
        toggle->SetIsOnSilently(selected);
        if (selected) {
            UpdateSelectedAIInfo(*ai);
        }
        // The dialog may stay up after its game has gone, and then a choice reaches nothing.
        toggle->ValueChanged.Add(Both(*this, *_root), [this, bot, ai](bool on) {
            // The handler is also told when a toggle goes off; only the one turned on sets the
            // bot.
            if (on && _autopilot) {
                _autopilot->SetSelectedAutopilotBot(bot);
                UpdateSelectedAIInfo(*ai);
            }
        });
    }
}

// The support flag written to the panel is that of the bot passed in, so callers pass the bot that
// the panel has selected. An unsupported bot can still be chosen: its reason shows in red here,
// and RunAutopilot later refuses to run it.
void AutopilotSettingsDialog::UpdateSelectedAIInfo(const ISendrakAI& ai) {
    if (!_settings || !SelectedAIInfo) {
        return;
    }
    std::string text = RichTextUtility::Literal(ai.Description()) + "\n";
    std::string whyNot;
    const bool supported = ai.SupportsSettings(*_settings, whyNot);
    if (_autopilot) {
        _autopilot->AutopilotAISupported = supported;
    }
    if (!supported) {
        text += "<color=red>" + RichTextUtility::Literal(whyNot) + "</color>\n";
    } else if (std::string advice; !ai.RecommendsSettings(*_settings, advice)) {
        text += RichTextUtility::Literal(advice) + "\n";
    }
    SelectedAIInfo->SetText(text);
}

}  // namespace quorvel
