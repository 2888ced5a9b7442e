/*
 * Runs the history panel's two prompts and carries out what is chosen in them. A click builds the
 * options, and each option calls ViewPicks or SwitchPerspective, which test whether the choice
 * still applies before they touch the history state. The perspective prompt and the digit keys
 * both take their teams from PerspectiveTeams, so a digit matches the order of the list. The
 * choice itself lives in the history state, and the button texts follow it.
 */
#include "client/live/panels/history_choosers.hpp"

#include <algorithm>

#include "client/live/panels/history_status.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/model/game/game_enums.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"

namespace quorvel::HistoryChoosers {

using namespace engine;

namespace {

constexpr std::string_view kLog = "HistoryImplementation";

/// A choice that arrives once it no longer applies is dropped with a line that says why.
bool CanChoose(const LiveVM& root, const ButtonRef& button, std::string_view notInHistory,
               std::string_view notVisible) {
    if (!root.IsIn(LiveStateKind::History)) {
        LoggingVM::Log(kLog, notInHistory);
        return false;
    }
    // The state can still be History while the button is hidden, because the panel turns each
    // chooser on and off by position. A hidden button therefore means that the choice does not
    // apply where the history stands now.
    if (!button || !button->Owner().IsActiveSelf()) {
        LoggingVM::Log(kLog, notVisible);
        return false;
    }
    return true;
}

Node ClearButton(std::string text, Action onClick) {
    return PromptFromList::CreateButton(std::move(text), std::nullopt, std::move(onClick))
        .Height(PromptFromList::kOptionHeight);
}

}  // namespace

std::vector<std::vector<const GamePlayer*>> PerspectiveTeams(const LiveVM& root) {
    std::vector<std::vector<const GamePlayer*>> teams;
    // Each team is taken by value, so the filter below shortens only this copy.
    for (std::vector<const GamePlayer*> team : root.Links.GameDetails().GetTeams()) {
        std::erase_if(team, [](const GamePlayer* player) { return ZkUtility::RemovedAtLobby(player->State); });
        // A team left empty by the filter is dropped, so callers can take front() of a team
        // without testing it.
        if (!team.empty()) {
            teams.push_back(std::move(team));
        }
    }
    // A viewer who is not a player, or who was filtered out above, leaves the order as it is.
    if (const GamePlayer* us = root.Links.Us()) {
        const auto ours = std::ranges::find_if(teams, [us](const auto& team) {
            return std::ranges::any_of(team, [us](const GamePlayer* player) { return player->ID() == us->ID(); });
        });
        if (ours != teams.end()) {
            // Moves the viewer's team to the front and keeps the others in order: with teams A, B,
            // C and the viewer in C, the result is C, A, B.
            std::rotate(teams.begin(), ours, ours + 1);
        }
    }
    return teams;
}

void ViewPicksClicked(HistoryCurrentStatus& panel, LiveVM& root) {
    std::vector<Node> options;
    for (const GamePlayer* player : root.History().PlayersWhosePicksWeCanAccess()) {
        options.push_back(PromptFromList::CreatePlayerButton(
            *player, [&panel, &root, id = player->ID()] { ViewPicks(panel, root, id); }));
    }
    options.push_back(ClearButton("Clear all", [&panel, &root] { ViewPicks(panel, root, std::nullopt); }));
    PromptFromList::Create(GenericContainerOf(root.Stack), root.Stack, true)
        .Init("Please select the player you'd like to view the territory picks of:", std::move(options));
}

void ViewPicks(HistoryCurrentStatus& panel, LiveVM& root, std::optional<PlayerIDType> playerOpt) {
    if (!CanChoose(root, panel.ViewPicksButton, "Ignoring ViewPicks since we're not in history state",
                   "Ignoring ViewPicks since ViewPicksButton is not visible")) {
        return;
    }
    if (!playerOpt) {
        root.History().DisplayNoPicks();
        // With no picks on show there is no player to name, so the button goes back to its general
        // text.
        panel.ViewPicksButton->SetText("View picks");
        return;
    }
    // The button names whose picks are on show, so it changes only once they are: a player who picked nothing
    // leaves the view, and the button, as they were.
    root.History().ShowPlayersPicks(*playerOpt, panel.Bind([&panel, &root, player = *playerOpt] {
        panel.ViewPicksButton->SetText(
            RichTextUtility::Literal("Showing " + root.Links.PlayerName(player) + "'s picks"));
    }));
}

void ViewPerspectiveClicked(HistoryCurrentStatus& panel, LiveVM& root) {
    std::vector<Node> options{
        ClearButton("View All", [&panel, &root] { SwitchPerspective(panel, root, std::nullopt); })};
    for (const auto& team : PerspectiveTeams(root)) {
        // SwitchPerspective takes a player, so a team is stood for by its first remaining player.
        // RefreshPerspectiveLabel later turns that ID back into the team's name.
        const PlayerIDType first = team.front()->ID();
        const Action choose = [&panel, &root, first] { SwitchPerspective(panel, root, first); };
        options.push_back(team.size() == 1 ? PromptFromList::CreatePlayerButton(*team.front(), choose)
                                           : PromptFromList::CreateButton(GamePlayer::TeamName(team.front()->Team),
                                                                          std::nullopt, choose));
    }
    PromptFromList::Create(GenericContainerOf(root.Stack), root.Stack, true)
        .Init("Please select the player you'd like to view:", std::move(options));
}

void SwitchPerspective(HistoryCurrentStatus& panel, LiveVM& root, std::optional<PlayerIDType> playerOpt) {
    if (!CanChoose(root, panel.ViewPerspectiveButton, "Ignoring SwitchPerspective since we're not in history state",
                   "Ignoring SwitchPerspective since ViewPerspectiveButton is not visible")) {
        return;
    }
    root.History().SwitchPerspective(playerOpt);
    RefreshPerspectiveLabel(panel, root);
}

void SwitchPerspectiveByHotkey(HistoryCurrentStatus& panel, LiveVM& root, int digit) {
    // The panel shows this button only at the start and the turns of a finished game, so the keys
    // do nothing at other positions.
    if (!panel.ViewPerspectiveButton->Owner().IsActiveSelf()) {
        return;
    }
    if (digit == 0) {
        root.History().SwitchPerspective(std::nullopt);
    } else {
        const auto teams = PerspectiveTeams(root);
        // With two teams, digit 2 picks index 1, and digit 3 is ignored without changing the view
        // or the label.
        if (digit > static_cast<int>(teams.size())) {
            return;
        }
        root.History().SwitchPerspective(teams[static_cast<std::size_t>(digit - 1)].front()->ID());
    }
    RefreshPerspectiveLabel(panel, root);
}

void RefreshPerspectiveLabel(HistoryCurrentStatus& panel, const LiveVM& root) {
    // The label is read back from the history state, not from what was asked for, so it tells the
    // perspective in force.
    const std::optional<PlayerIDType> perspective = root.History().CurrentPerspective();
    std::string text = "Perspective: All";
    if (perspective) {
        // A player in a team is shown under the team's name. A player without a team, or an ID not
        // found among the game's players, falls back to PlayerName.
        const GamePlayer* player = SharedUtility::GetValueOrNull(root.Links.GameDetails().Players, *perspective);
        text = player && player->Team != NoTeam ? "Perspective: " + GamePlayer::TeamName(player->Team)
                                                : "Perspective: " + root.Links.PlayerName(*perspective);
    }
    panel.ViewPerspectiveButton->SetText(RichTextUtility::Literal(text));
}

}  // namespace quorvel::HistoryChoosers
