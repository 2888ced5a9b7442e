/*
 * Turns one tournament record into a clickable list row. The text methods work from the record
 * passed to them, and the start text also reads the server clock; an empty string means there is
 * nothing to say. Build gathers those strings, decides which captions to hide, lays out the row,
 * and then fills in the icons and the map picture. A click opens the tournament by its ID.
 */
#include "client/screens/tournaments/tournament_info_control.hpp"

#include <fmt/format.h>

#include "client/platform/openers/tournaments.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The creator's name stands greyed after the tournament's own, and unread chat in the pale gold of the lists of
/// games, so that a row tells its news as a game's row does.
constexpr Color kCreatorColor = Theme::kCreatorText;
constexpr Color kUnreadChatColor = Theme::kUnreadTournamentChat;

}  // namespace

TournamentInfoControl::TournamentInfoControl(SceneStack& stack, TournamentInfo tournament, bool isOpen)
    : _stack(stack), _tournament(std::move(tournament)), _isOpen(isOpen) {}

std::string TournamentInfoControl::NameText(const TournamentInfo& tournament) {
    // The result is rich text, so both names pass through Literal before they are joined with the
    // colour markup. Without a creator, the name stands alone.
    std::string text = RichTextUtility::Literal(tournament.Name);
    if (tournament.CreatedByInfoOpt) {
        text += Utility::InTone(kCreatorColor, " by " + RichTextUtility::Literal(tournament.CreatedByInfoOpt->Name));
    }
    return text;
}

std::string TournamentInfoControl::MakeInfoLine(const TournamentInfo& tournament, bool isOpen) {
    // A round robin returns here, so its line never tells the size, the state or whether the
    // player has joined.
    if (tournament.Type == TournamentType::RoundRobin) {
        return "Round robin tournament";
    }
    std::string line =
        fmt::format("{}-player {} tournament.", tournament.DESESize(),
                    tournament.Type == TournamentType::DoubleElimination ? "double elimination" : "single elimination");
    if (tournament.State == TournamentState::Cancelled) {
        line += " (cancelled)";
    } else if (tournament.State == TournamentState::WaitingForPlayers) {
        // Only exactly one space takes the singular: an eight-player single elimination with one
        // left reads "8-player single elimination tournament. (1 space left)", while none left
        // reads "(0 spaces left)".
        const int left = tournament.DESESpacesLeft();
        line += left == 1 ? " (1 space left)" : fmt::format(" ({} spaces left)", left);
    }
    if (isOpen && tournament.PlayerState == TournamentPlayerState::Playing) {
        line += " You have joined this tournament.";
    }
    return line;
}

std::string TournamentInfoControl::StartsLabelText(const TournamentInfo& tournament) {
    // This check must come first, since the subtraction below dereferences the date and reads the
    // server clock.
    if (!tournament.RTStartDate || !ServerTimeVM::Available()) {
        return {};
    }
    const TimeSpan left = *tournament.RTStartDate - ServerTimeVM::Now();
    // The start time can pass while the tournament still waits for players. Exactly zero is not
    // below zero, so it still takes the "Starts in" wording.
    if (left < TimeSpan::Zero) {
        return "Starting very soon";
    }
    return "Starts in " + SharedUtility::TurnForFriendlyString(left, false, true, false);
}

std::string TournamentInfoControl::YourTurnLabelRichText(const TournamentInfo& tournament) {
    std::string text;
    // An invitation counts only until the tournament leaves the waiting state.
    if (tournament.PlayerState == TournamentPlayerState::Invited &&
        tournament.State == TournamentState::WaitingForPlayers) {
        text += "<color=red>Waiting for you to join or decline.</color> ";
    }
    if (tournament.ChatWaiting) {
        // The line break is added only when the invitation notice precedes it, so unread chat
        // alone starts on the first line.
        if (!text.empty()) {
            text += "\n";
        }
        text += Utility::InTone(kUnreadChatColor, "Unread public chat messages.") + " ";
    }
    return text;
}

void TournamentInfoControl::Build() {
    const TournamentInfo& t = _tournament;
    std::string coins;
    // The coin terms are dereferenced only behind this test, and the same test hides the caption,
    // so other tournaments keep an empty string.
    if (t.IsCoin()) {
        const TournamentCoinStructure& terms = *t.CoinStructureOpt;
        coins = TournamentCoinStructure::ToText(t.State, terms.CreationCost, terms.EntryFee, terms.Prizes, false, false,
                                                false);
    }
    const bool starts = t.RTStartDate && t.State == TournamentState::WaitingForPlayers;
    const std::string yourTurn = YourTurnLabelRichText(t);
    // A zero direct boot time gives an empty caption, which is not hidden like the others.
    const std::string boot =
        t.DirectBoot == TimeSpan::Zero ? "" : SharedUtility::BootTimeFriendlyString(t.DirectBoot, true, true, false);

    Content(ListRow(Picture(MapThumbnail)
                        .Width(Theme::kThumbnailWidth)
                        .Aspect(Theme::kThumbnailAspect)
                        .Radius(Theme::kControlRadius),
                    Column(Paragraph({TournamentNameLabel, NameText(t)}).Tint(Theme::kStrongText),
                           Caption({InfoLabel, MakeInfoLine(t, _isOpen)}),
                           Caption({CoinsLabel, coins}).Tint(Theme::kWarning).Hidden(!t.IsCoin()),
                           Wrap().Gap(Theme::kTightGap).As(SettingsIconsContainer),
                           Caption({StartsLabel, starts ? StartsLabelText(t) : ""}).Hidden(!starts),
                           Caption({YourTurnLabel, yourTurn}).Hidden(yourTurn.empty()))
                        .Gap(Theme::kTightGap)
                        .Grow(),
                    Caption({BootTimeLabel, boot}).Tint(t.RealTime ? Theme::kDanger : Theme::kSuccess))
                .OnClick([this] { Open::Tournament(_stack, _tournament.TournamentID); }));
    // The icons and the map picture come after Content because they dereference the container and
    // thumbnail that the layout above binds.
    SettingsIcons::AddIcons(_stack, *SettingsIconsContainer, SettingsIcons::IconsOf(t), false);
    ShowFogMapImage(*MapThumbnail, t.MapID, t.MapRev);
}

}  // namespace quorvel
