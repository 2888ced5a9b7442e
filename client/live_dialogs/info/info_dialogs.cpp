/*
 * Builds three small windows over a live game: the make-up of a player's income, the move order,
 * and the vote to end the game. The first two gather their text before Build runs, in the
 * constructor or in Open, so Build only lays out finished strings and nothing changes while they
 * are open. The vote window instead holds a view model, which writes the status and the button's
 * label through callbacks and refreshes with the game. In each Build the window comes first,
 * because that fills the member references the later steps write to.
 */
#include "client/live_dialogs/info/info_dialogs.hpp"

#include <algorithm>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/income/player_income.hpp"
#include "shared/viewmodels/live/live_texts.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/vote_to_end_vm.hpp"

namespace quorvel {

using namespace engine;

// Player and standing are read only during construction and not stored, so the window keeps just
// text. The income calculation reports each factor through the callback, and the lines stay in the
// order it reports them.
IncomeBreakdownDialog::IncomeBreakdownDialog(StackRef stack, const GamePlayer& player, const GameStanding& standing,
                                             int armiesFromReinforcementCards, std::string instruction)
    : Dialog(stack), _instruction(std::move(instruction)) {
    const PlayerIncome income =
        player.IncomeWithExplanation(armiesFromReinforcementCards, standing, false, false,
                                     [this](const std::string& label, const std::string& value) {
                                         _lines.push_back({label, value, false});
                                     });
    // The total comes from the income itself, as the lines hold text that cannot be summed. It is
    // added last, so it stands at the bottom, and it is the one bold entry.
    _lines.push_back({"Total Income", std::to_string(income.Total()), true});
}

void IncomeBreakdownDialog::Build() {
    // The instruction may name the player, whose name is shown as it is.
    DialogWindow("Income", Paragraph(InstructionLabel, _instruction).Plain(), List().As(RowsContainer),
                 Actions(PrimaryButton("Close", [this] { Close(); })));
    // RowsContainer is set by the layout above, so the rows can only be added now.
    for (const Entry& line : _lines) {
        // The message takes the width left over and the total has a fixed one, so the figures line
        // up in a column whatever the length of the messages.
        Node message = Line(line.Message).Plain().Grow();
        Node total = Line(line.Total).RightAligned().Width(Theme::kFigureWidth);
        if (line.Bold) {
            message = message.Bold();
            total = total.Bold();
        }
        Row(message, total).Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown).AddTo(*RowsContainer);
    }
}

void ShowCycleDialog::Open(StackRef stack, LiveVM& root) {
    // A missing cycle becomes an empty string, which Build replaces with a sentence saying that
    // the order is not set yet.
    ShowDialog<ShowCycleDialog>(GenericContainerOf(stack), stack, CycleIndicatorFullList(root.Links).value_or(""),
                                FirstTurnDetails(root));
}

std::vector<ShowCycleDialog::Detail> ShowCycleDialog::FirstTurnDetails(const LiveVM& root) {
    // These point into the game's own player map, so they must not outlive this call; the details
    // returned are copies of text.
    std::vector<const GamePlayer*> players;
    for (const auto& [id, player] : root.Links.GameDetails().Players) {
        // Both times are optional, and everything below dereferences them without a test, so this
        // filter must stay ahead of it.
        if (player.BegunFirstTurn && player.EndedFirstTurn) {
            players.push_back(&player);
        }
    }
    auto took = [](const GamePlayer* player) { return *player->EndedFirstTurn - *player->BegunFirstTurn; };
    // Players who took equally long keep their order from the game's map. With times of 90, 30 and
    // 90 seconds, the second player comes first, then the first, then the third.
    std::ranges::stable_sort(players, [&took](const GamePlayer* a, const GamePlayer* b) { return took(a) < took(b); });
    std::vector<Detail> details;
    for (const GamePlayer* player : players) {
        details.push_back({player->DisplayName(),
                           player->DisplayName() + " in " +
                               SharedUtility::TurnForFriendlyStringWithSeconds(took(player), false, true),
                           "They started their first turn on " + ToString(*player->BegunFirstTurn) +
                               " and ended it on " + ToString(*player->EndedFirstTurn)});
    }
    return details;
}

ShowCycleDialog::ShowCycleDialog(StackRef stack, std::string cycle, std::vector<Detail> details)
    : Dialog(stack), _cycle(std::move(cycle)), _details(std::move(details)) {}

namespace {

/// A seat's time over the first turn, bright as a name is but wrapping, so that a narrow window shows it whole.
constexpr TextKind kFirstTurnTimeText{Theme::kBodyType, Theme::kStrongText};

}  // namespace

void ShowCycleDialog::Build() {
    // Until the first turn is over there is no cycle yet, which an empty line would leave unsaid.
    DialogWindow(
        "Move order",
        Paragraph(Label, _cycle.empty() ? "The move order is set once the first turn is over." : _cycle).Plain(),
        Section("Time taken over the first turn", List().As(DetailsContainer)),
        Actions(IconButton(HelpBtn, "help_outline"), PrimaryButton("Close", [this] { Close(); })));
    // The button gets its action from the link component put on its object, so no Clicked handler
    // is added here.
    HelpBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Move Order"));
    for (const Detail& detail : _details) {
        // The tooltip text is written out as a caption under the time, not shown on hover.
        Column(kFirstTurnTimeText(detail.Text).Plain(), Caption(detail.Tooltip).Plain())
            .Gap(Theme::kTightGap)
            .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
            .Named(detail.Name)
            .AddTo(*DetailsContainer);
    }
    // An empty list would leave the section's heading with nothing under it.
    if (_details.empty()) {
        Column(Caption("Nobody has finished a first turn yet."))
            .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
            .AddTo(*DetailsContainer);
    }
}

void VoteToEndDialog::Open(StackRef stack, LiveVM& root) {
    // One vote dialog at a time: opening it again replaces the one that is open.
    ShowSoleDialog<VoteToEndDialog>(GenericContainerOf(stack), stack, root);
}

VoteToEndDialog::VoteToEndDialog(StackRef stack, LiveVM& root) : Dialog(stack), _root(root) {}

// Defaulted here rather than in the header, where VoteToEndVM is only declared: the unique_ptr
// needs the complete type to delete it.
VoteToEndDialog::~VoteToEndDialog() = default;

void VoteToEndDialog::Build() {
    DialogWindow("Vote to end", Paragraph(MainLabel).Plain(),
                 Actions(PrimaryButton(VoteToEndButton, "Vote to End")).As(VoteToEndButtonContainer));
    // Made after the window, since its callbacks write to the label and the button that the layout
    // creates.
    _vm = std::make_unique<VoteToEndVM>(
        _root, [this](const std::string& label) { SetStatusLabel(label); },
        [this](const std::optional<std::string>& label) { SetVoteButtonLabel(label); });
    VoteToEndButton->Clicked.Add([this] { _vm->VoteClicked(); });
    // The subscription is tied to both this window and the game, so the handler does not run once
    // either is gone. It uses _vm, which therefore has to be set first.
    _root.Refreshed.Add(Both(_lifetime, _root), [this] { _vm->Refresh(); });
}

// The explanation is written again with every status, because SetText replaces the whole text of
// the label.
void VoteToEndDialog::SetStatusLabel(const std::string& label) {
    MainLabel->SetText(
        "If all players agree, you can end the game without declaring any of the remaining players as "
        "winners or losers.\n\n" +
        label);
}

// No label means that there is no vote to offer, so the button's whole container hides. The button
// then keeps its former text, which does no harm as the next label replaces it when it shows
// again.
void VoteToEndDialog::SetVoteButtonLabel(const std::optional<std::string>& label) {
    VoteToEndButtonContainer->SetActive(label.has_value());
    if (label) {
        VoteToEndButton->SetText(*label);
    }
}

}  // namespace quorvel
