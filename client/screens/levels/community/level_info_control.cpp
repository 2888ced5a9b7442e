/*
 * Shows one level as a list row and lets the player start it or open its details. Build lays out
 * all the parts first, then fills them from the LevelInfo and hides those that have no data. Both
 * buttons go through RequireAccountForCommunityLevels, the account check that the community list's
 * own buttons use too.
 */
#include "client/screens/levels/community/level_info_control.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The play and info buttons share the width of the wider with its icon, so that they stand as one column.
constexpr float kActionsWidth = 104;

}  // namespace

// Runs the action at once, within this call, for a player who is signed in with a name. For others
// it runs later from the prompt's callback, or not at all, so callers must not count on it having
// run when this returns.
void RequireAccountForCommunityLevels(StackRef stack, const std::string& forAnalytics, std::function<void()> then) {
    if (!SignIn::SignedOutOrSignedInNameless()) {
        then();
        return;
    }
    SignInUtility::PromptForName(stack, forAnalytics, "Community levels require creating a free account",
                                 [then = std::move(then)] {
                                     // Checked again because the callback alone does not prove
                                     // that the player now has a name; without one the action is
                                     // dropped.
                                     if (!SignIn::SignedOutOrSignedInNameless()) {
                                         then();
                                     }
                                 });
}

LevelInfoControl::LevelInfoControl(SceneStack& stack, LevelInfo level, bool showWinsAttemptsAndLikes)
    : _stack(stack), _level(std::move(level)), _showWinsAttemptsAndLikes(showWinsAttemptsAndLikes) {}

// A level that nobody has tried has no win rate yet; it reads 0% rather than dividing by nothing.
std::string LevelInfoControl::WinPercentage(int wins, int attempts) {
    if (attempts <= 0) {
        return "0%";
    }
    // The 100.0 keeps the division in floating point: 6 wins in 13 attempts give 46.15 and read
    // 46%, where whole numbers divided first would give 0. lround takes halves away from zero, so
    // 1 in 8, or 12.5, reads 13%, and 199 in 200 already reads 100%.
    return fmt::format("{}%", static_cast<long long>(std::lround(100.0 * wins / attempts)));
}

std::string LevelInfoControl::InTurns(int turns) {
    // The leading space lets callers append the text straight after a player's name.
    return fmt::format(" in {} turn{}", turns, turns == 1 ? "" : "s");
}

void LevelInfoControl::Build() {
    const GameTemplateInfo& level = _level.Template;
    Content(ListRow(
        Picture(MapThumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
        Column(
            // Two lines for the name, which beside the thumbnail and the buttons of a phone's row would otherwise
            // show only its first word or two.
            Paragraph({GameNameLabel, RichTextUtility::Literal(level.Name)}).Tint(Theme::kStrongText).MaxLines(2),
            Row().As(CreatorContainer), Row().As(RecordHolderContainer),
            Row(Glyph("check_circle").Tint(Theme::kSuccess).As(CheckImage), Caption({CompletedInTurnsLabel, ""}),
                Caption("turns"))
                .Gap(Theme::kTightGap),
            Wrap(
                Row(Glyph("thumb_up", Theme::kSwatchSize), Caption({NumLikesLabel, ""})).Gap(Theme::kTightGap),
                Row(Glyph("emoji_events", Theme::kSwatchSize), Caption({WinPercentageLabel, ""})).Gap(Theme::kTightGap))
                .Gap(Theme::kItemGap)
                .As(StatsContainer),
            Wrap().As(SettingsIconsContainer))
            .Gap(Theme::kTightGap)
            .Grow(),
        Column(PrimaryButton(PlayBtn, "Play").Small().WithIcon("play_arrow"),
               SecondaryButton(InfoBtn, "Info").Small().WithIcon("info"))
            .Gap(Theme::kItemGap)
            .Width(kActionsWidth)));
    ShowFogMapImage(*MapThumbnail, level.MapID, level.MapRevision);

    const MiniProfile::LineOptions line{
        .IncludeTag = true, .IncludeLevel = false, .FontSize = 12, .AllowWrapping = true};
    // This line needs both the owner's ID and the owner's info; if either is missing it is hidden.
    CreatorContainer->SetActive(level.OwnerInfoOpt && level.Owner);
    if (level.OwnerInfoOpt && level.Owner) {
        // A copy, so that the creator's prefix does not carry over into the record holder's line.
        MiniProfile::LineOptions creator = line;
        creator.Prefix = "Created by ";
        MiniProfile::AddAll(_stack, *level.Owner, level.OwnerInfoOpt.get(), *CreatorContainer, creator);
    }
    // Unlike the creator, a record holder is shown with the ID alone; missing player info is
    // passed on as a null pointer.
    RecordHolderContainer->SetActive(_level.RecordHolder.has_value());
    if (_level.RecordHolder) {
        MiniProfile::LineOptions holder = line;
        holder.Prefix = "Record holder: ";
        holder.Suffix = InTurns(_level.RecordHolderTurns.value_or(0));
        MiniProfile::AddAll(_stack, *_level.RecordHolder, _level.RecordHolderOpt ? &*_level.RecordHolderOpt : nullptr,
                            *RecordHolderContainer, holder);
    }
    const bool won = _level.YourResultsOpt && _level.YourResultsOpt->WinCount > 0;
    // The parent is the row that holds the check mark, the number and the word "turns", so one
    // call hides all three. A player who has tried the level but never won it sees none of them.
    CheckImage->Parent()->SetActive(won);
    if (won) {
        CompletedInTurnsLabel->SetText(SharedUtility::ToCommaString(_level.YourResultsOpt->WonInTurns));
    }
    // Hides likes and win rate together. Their labels are filled either way, so no later step has
    // to test the flag.
    StatsContainer->SetActive(_showWinsAttemptsAndLikes);
    NumLikesLabel->SetText(SharedUtility::ToCommaString(_level.NumLikes));
    WinPercentageLabel->SetText(WinPercentage(_level.NumWins, _level.NumAttempts));
    Utility::SetTooltip(NumLikesLabel->Owner(), "Likes");
    Utility::SetTooltip(WinPercentageLabel->Owner(), "Share of attempts that were won");

    SettingsIcons::AddIcons(_stack, *SettingsIconsContainer, SettingsIcons::IconsOf(level, true), true);
    PlayBtn->Clicked.Add(*this, [this] { PlayClicked(); });
    InfoBtn->Clicked.Add(*this, [this] { InfoClicked(); });
}

// The level's ID and the stack are captured instead of this row, since a reload of the list
// destroys its rows and may do so before the continuation runs.
void LevelInfoControl::PlayClicked() {
    RequireAccountForCommunityLevels(
        _stack, "LevelInfo.PlayClicked",
        [stack = StackRef(_stack), id = _level.Template.ID] { SPEManager::StartLevel(stack, id); });
}

void LevelInfoControl::InfoClicked() {
    RequireAccountForCommunityLevels(
        _stack, "LevelInfo.InfoClicked",
        [stack = StackRef(_stack), id = _level.Template.ID] { Open::LevelDetails(stack, id); });
}

}  // namespace quorvel
