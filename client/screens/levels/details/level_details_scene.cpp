/*
 * Shows one level in full, with the player's own results, and lets the player start or like it.
 * Open chains two requests, details and then results, and pushes the screen only when both have
 * answered, so Build works from stored data and loads nothing itself. The panels on versions,
 * saves, plays and wins appear only if the reply carries CreatorOpt, and PopulateCreatorInfo fills
 * them. _liked starts from the reply and changes only after the server has accepted a like or
 * un-like.
 */
#include "client/screens/levels/details/level_details_scene.hpp"

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/games.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/levels/community/level_info_control.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/ai/bot.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Room for the longest "N turns: count" caption, so that the bars start in one column.
constexpr float kTurnsCaptionWidth = 100;

// Only 1 goes without the "s", so 0 gives "0 wins". The word must be one that forms its plural
// with a plain "s".
std::string Plural(int count, const char* word) {
    return fmt::format("{} {}{}", count, word, count == 1 ? "" : "s");
}

/// The panels of the creator's section, each with its list.
Node CreatorPanel(std::string title, ObjectRef& panel, ObjectRef& container) {
    // The inner reference is the card that rows are added to, the outer one the whole section, so
    // hiding the panel hides its title too.
    return Section(std::move(title), CardPanel().As(container)).As(panel);
}

}  // namespace

SaveControl::SaveControl(SceneStack& stack, SavedGameInfo save, Object& genericContainer)
    : _stack(stack), _save(std::move(save)), _genericContainer(genericContainer) {}

void SaveControl::Build() {
    Content(Row(Row().As(PlayerContainer).Grow(), SecondaryButton(ViewBtn, "View").Small()).Gap(Theme::kItemGap));
    // The prefix and suffix frame the player's name: a win in 12 turns reads "12 turn win by",
    // then the name, then "on" and the date.
    MiniProfile::AddAll(_stack, _save.PlayerID, _save.Player ? &*_save.Player : nullptr, *PlayerContainer,
                        {.IncludeTag = true,
                         .GenericContainerOpt = _genericContainer.Get(),
                         .Prefix = fmt::format("{} turn {} by ", _save.NumTurns, _save.IsWin ? "win" : "loss"),
                         .Suffix = " on " + ToString(_save.Date),
                         .AllowWrapping = true});
    ViewBtn->Clicked.Add(*this, [this] { SendrakSceneController::StartServerSavedGame(_stack, _save.SavedGameID); });
}

LevelDetailsScene::LevelDetailsScene(StackRef stack, TemplateIDType levelID, LevelDetails details,
                                     std::optional<LevelResults> yours)
    : Screen(stack, "Level: " + details.Level->Name),
      _levelID(levelID),
      _details(std::move(details)),
      _yours(std::move(yours)),
      _liked(_details.HasLiked) {}

void LevelDetailsScene::Open(StackRef stack, TemplateIDType levelID) {
    Message::GetLevelDetailsAsync(
        SignIn::AuthOpt(), levelID,
        WaitDialogVM::During(stack, "Getting level details...", "GetLevelDetails",
                             [stack, levelID](Reply<std::optional<LevelDetails>> reply) {
                                 // Moved out of the reply because the details are needed again in
                                 // the second callback, after this one has returned.
                                 LevelDetails details = std::move(reply.Require());
                                 SPEManager::GetLevelResult(
                                     stack, levelID,
                                     [stack, levelID, details = std::move(details)](std::optional<LevelResults> yours) {
                                         // The lambda is not mutable, so its captured details are
                                         // const and are copied here, while the results parameter
                                         // can be moved. Empty results are passed on and read as
                                         // zeros by Build.
                                         PushScreen<LevelDetailsScene>(stack, levelID, details, std::move(yours));
                                     });
                             }));
}

// Scales a count so that the largest one fills kBarWidth: a count of 3 against a maximum of 6 gets
// half of it. The division is done in double, since whole numbers would give 0 for every count
// below the maximum.
int LevelDetailsScene::BarWidth(int count, int max) {
    if (count <= 0 || max <= 0) {
        return 0;
    }
    const int width = static_cast<int>(static_cast<double>(count) / max * kBarWidth);
    // A small share can truncate to 0, so any positive count gets at least 1 and stays apart from
    // a count of none.
    return std::max(width, 1);
}

std::string LevelDetailsScene::AttemptsWins(int attempts, int wins) {
    return Plural(attempts, "attempt") + " " + Plural(wins, "win");
}

void LevelDetailsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Split(Column(Picture(MapImage).Aspect(Theme::kThumbnailAspect).Radius(Theme::kControlRadius),
                            Paragraph({DescriptionLabel, ""}))
                         .Gap(Theme::kGroupGap),
                     Summary()),
               CreatorPanels());
    const GameTemplate& level = *_details.Level;
    ShowBigMapImage(*MapImage, level.MapID, level.MapRevision);
    LevelNameLabel->SetText(RichTextUtility::Literal(level.TemplateName));
    // A level without single-player data falls back to a default-constructed record, so the lines
    // on AI and state below need no check of their own.
    const SinglePlayerLevelData data = level.SinglePlayerLevelData.value_or(SinglePlayerLevelData());
    // The bot is constructed only to read its name and is gone at the end of the statement.
    AITypeLabel->SetText("AI: " + BotFactory::Construct(data.AIType)->Name());
    AttemptsLabel->SetText("Attempts: " + SharedUtility::ToCommaString(_details.NumAttempts));
    WinsLabel->SetText("Wins: " + SharedUtility::ToCommaString(_details.NumWins));
    LikesLabel->SetText("Likes: " + SharedUtility::ToCommaString(_details.NumLikes));
    // Without a stored result the player's attempts and wins both read 0.
    YourAttemptsLabel->SetText("Your attempts: " + SharedUtility::ToCommaString(_yours ? _yours->AttemptCount : 0));
    YourWinsLabel->SetText("Your wins: " + SharedUtility::ToCommaString(_yours ? _yours->WinCount : 0));
    DescriptionLabel->SetText(RichTextUtility::Literal(level.PersonalMessage));
    DescriptionLabel->Owner().SetActive(!level.PersonalMessage.empty());

    const auto me = SignIn::PlayerIDOrNull();
    const bool likeable = data.State == SinglePlayerLevelState::Public || data.State == SinglePlayerLevelState::OnPath;
    // Liking needs a signed-in player who does not own the level, and a level that is Public or
    // OnPath. In any other case the button is hidden.
    LikeBtn->Owner().SetActive(me && level.TemplateOwner != me && likeable);
    LikeBtn->SetText(_liked ? "Un-like" : "Like");
    StateLabel->SetText(data.State == SinglePlayerLevelState::Public
                            ? "Went public on " + (data.DateWentPublic ? ToShortDateString(*data.DateWentPublic) : "")
                            : "State: " + EnumName(data.State));

    const MiniProfile::LineOptions line{
        .IncludeTag = true, .GenericContainerOpt = &GenericContainer(), .AllowWrapping = true};
    CreatorContainer->SetActive(_details.CreatorInfoOpt && level.TemplateOwner);
    if (_details.CreatorInfoOpt && level.TemplateOwner) {
        MiniProfile::LineOptions creator = line;
        creator.Prefix = "Created by ";
        MiniProfile::AddAll(Stack(), *level.TemplateOwner, &*_details.CreatorInfoOpt, *CreatorContainer, creator);
    }
    // The ID alone is enough for this line: missing player info goes in as null, and a missing
    // turn count reads as 0 turns.
    RecordHolderContainer->SetActive(_details.RecordHolder.has_value());
    if (_details.RecordHolder) {
        MiniProfile::LineOptions holder = line;
        holder.Prefix = "Record holder: ";
        holder.Suffix = LevelInfoControl::InTurns(_details.RecordHolderNumTurns.value_or(0));
        MiniProfile::AddAll(Stack(), *_details.RecordHolder,
                            _details.RecordHolderInfo ? &*_details.RecordHolderInfo : nullptr, *RecordHolderContainer,
                            holder);
    }
    // Must come before PopulateCreatorInfo, which hides the win-frequency panel again if there are
    // no wins to chart. In the reverse order this loop would bring the empty panel back.
    for (Object* panel : {OtherVersionsPanel.Get(), SavesPanel.Get(), PlayLogPanel.Get(), WinFrequencyPanel.Get()}) {
        panel->SetActive(_details.CreatorOpt.has_value());
    }
    if (_details.CreatorOpt) {
        PopulateCreatorInfo(*_details.CreatorOpt);
    }
    PlayBtn->Clicked.Add(*this, [this] { SPEManager::StartLevel(Stack(), _levelID); });
    LikeBtn->Clicked.Add(*this, [this] { LikeClicked(); });
}

Node LevelDetailsScene::Summary() {
    return CardPanel(Heading({LevelNameLabel, ""}), Caption({StateLabel, ""}), Row().As(CreatorContainer),
                     Paragraph({AITypeLabel, ""}),
                     Split(Column(Line({AttemptsLabel, ""}), Line({WinsLabel, ""}), Line({LikesLabel, ""}))
                               .Gap(Theme::kTightGap),
                           Column(Line({YourAttemptsLabel, ""}), Line({YourWinsLabel, ""})).Gap(Theme::kTightGap)),
                     Row().As(RecordHolderContainer),
                     Wrap(PrimaryButton(PlayBtn, "Play").WithIcon("play_arrow"),
                          SecondaryButton(LikeBtn, "Like").WithIcon("thumb_up")))
        .Gap(Theme::kItemGap);
}

Node LevelDetailsScene::CreatorPanels() {
    return Column(CreatorPanel("Other versions", OtherVersionsPanel, OtherVersionsContainer),
                  CreatorPanel("Saved games", SavesPanel, SavesContainer),
                  CreatorPanel("Who played it", PlayLogPanel, PlayLogContainer),
                  CreatorPanel("Turns taken by the wins", WinFrequencyPanel, WinFrequencyContainer))
        .Gap(Theme::kGroupGap);
}

// Fills the four creator lists. It adds rows without clearing old ones, so it relies on Build
// calling it once; a second call would list everything twice.
void LevelDetailsScene::PopulateCreatorInfo(const LevelDetailsForCreator& info) {
    const auto none = [](Object& container) { Caption("None").Named("NoneLabel").AddTo(container); };
    Wrap().AddTo(*OtherVersionsContainer);
    // The wrap was added just above and is therefore the last child. The version buttons go into
    // it so that they can flow over several lines, while "None" goes into the container itself.
    Object& versions = *OtherVersionsContainer->Children().back();
    for (const TemplateIDType version : info.OtherVersions) {
        SecondaryButton(std::to_string(version.GetValue()),
                        [stack = StackRef(Stack()), version] { LevelDetailsScene::Open(stack, version); })
            .Small()
            .AddTo(versions);
    }
    if (info.OtherVersions.empty()) {
        none(*OtherVersionsContainer);
    }
    for (const SavedGameInfo& save : info.Saves) {
        CreateView<SaveControl>(SavesContainer.Get(), Stack(), save, GenericContainer());
    }
    if (info.Saves.empty()) {
        none(*SavesContainer);
    }
    // Shows at most kPlayLogsShown logs at first; the rest wait behind the button below.
    for (std::size_t i = 0; i < info.PlayLogs.size() && i < kPlayLogsShown; ++i) {
        CreatePlayLog(info.PlayLogs[i]);
    }
    // Strictly more than the limit, so the button never offers 0 more: five logs over it read
    // "Show 5 more".
    if (info.PlayLogs.size() > kPlayLogsShown) {
        ButtonRef more;
        LinkButton(more, fmt::format("Show {} more", info.PlayLogs.size() - kPlayLogsShown)).AddTo(*PlayLogContainer);
        // The list is captured by value, because the click comes after this method has returned
        // and info is only a reference.
        more->Clicked.Add(*this, [this, more, logs = info.PlayLogs] {
            more->Owner().Destroy();
            // Continues at the index where the first loop stopped, so no log is skipped or shown
            // twice.
            for (std::size_t i = kPlayLogsShown; i < logs.size(); ++i) {
                CreatePlayLog(logs[i]);
            }
        });
    }
    if (info.PlayLogs.empty()) {
        none(*PlayLogContainer);
    }
    // Overrides what Build has just set: even the creator does not see this panel while there are
    // no wins.
    WinFrequencyPanel->SetActive(!info.WinFrequency.empty());
    const int max = info.MaxWinFrequencyValue();
    const std::vector<int> bars = info.WinFrequencyBars();
    // The index stands for one turn less than the caption says: bars[0] holds the wins in 1 turn.
    // A count of 0 still gets its row, with a bar of width 0, so the turn numbers run on without
    // gaps.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const int count = bars[i];
        const int width = BarWidth(count, max);
        Row(Caption(fmt::format("{} turns: {}", i + 1, count)).Width(kTurnsCaptionWidth),
            Overlay(Blank("Bar")
                        .Width(static_cast<float>(width))
                        .Background(Theme::kDangerFill)
                        .Radius(Theme::kSmallRadius)
                        .Hug())
                .Width(kBarWidth)
                .Height(Theme::kSwatchSize)
                .Named("BarContainer"))
            .Gap(Theme::kItemGap)
            .Named("Row")
            .AddTo(*WinFrequencyContainer);
    }
}

// Adds one row to the end of the play log, both for the first logs and for those behind the "Show
// more" button. The row is added to the container first, and its reference then takes the player's
// name and the captions.
void LevelDetailsScene::CreatePlayLog(const PlayLog& log) {
    ObjectRef row;
    Row().Gap(Theme::kItemGap).As(row).Named("PlayLog").AddTo(*PlayLogContainer);
    // A log without results falls back to a default record, so the lines below can read its fields
    // without a check.
    const LevelResults results = log.Results.value_or(LevelResults());
    MiniProfile::AddAll(Stack(), results.PlayerID, log.PlayerInfo ? &*log.PlayerInfo : nullptr, *row,
                        {.IncludeTag = true, .GenericContainerOpt = &GenericContainer(), .FontSize = 12});
    Caption(AttemptsWins(results.AttemptCount, results.WinCount)).Named("AttemptsWins").AddTo(*row);
    if (results.Like) {
        Caption("Like!").Tint(Theme::kSuccess).Named("Like").AddTo(*row);
    }
}

void LevelDetailsScene::LikeClicked() {
    // The wanted state is fixed at the click and captured, so the reply applies exactly the value
    // that was sent.
    const bool like = !_liked;
    Message::LikeLevelAsync(
        SignIn::AuthOpt(), _levelID, like,
        WaitDialogVM::During(Stack(), _liked ? "Unliking..." : "Liking...", "LikeLevel",
                             Bind([this, like](const Reply<void>& reply) {
                                 // This error has its own message, so it must be tested before
                                 // ThrowIfError, which would otherwise raise it like any other.
                                 if (reply.Is(ErrorTypes::CannotSaveLevelResultsOnNonPublicTemplate)) {
                                     AlertVM::DoPopup(Stack(), "Sorry, you can only Like a public template");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 // Reached only when the server has accepted the change; after an
                                 // error the flag and the caption keep their former state.
                                 _liked = like;
                                 LikeBtn->SetText(_liked ? "Un-like" : "Like");
                             })));
}

}  // namespace quorvel
