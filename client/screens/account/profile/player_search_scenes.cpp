#include "client/screens/account/profile/player_search_scenes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/players/player_summaries.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

CommonGamesScene::CommonGamesScene(StackRef stack, CommonGamesReturn games)
    : Screen(stack, "Common Games"), _games(std::move(games.CommonGames)) {
    std::ranges::stable_sort(_games, std::greater<>(), &CommonGame::GameID);
}

void CommonGamesScene::Open(StackRef stack, PlayerIDType otherID) {
    Message::GetCommonGamesAsync(
        SignIn::AuthOpt(), otherID,
        WaitDialogVM::During(
            stack, "Getting common games...", "GetCommonGames", [stack](Reply<std::optional<CommonGamesReturn>> reply) {
                const std::pair<ErrorTypes, const char*> explained[] = {
                    {ErrorTypes::ServerPlayerKeyNotFound, "This player was not found.  They may have been deleted."},
                    {ErrorTypes::CommonGamesWithSelf, "Cannot view common games with yourself"},
                    {ErrorTypes::NotSignedUp,
                     "This player has not yet signed up, and has therefore never played a game"},
                };
                for (const auto& [type, text] : explained) {
                    if (reply.Is(type)) {
                        AlertVM::DoPopup(stack, text);
                        return;
                    }
                }
                PushScreen<CommonGamesScene>(stack, std::move(reply.Require()));
            }));
}

std::optional<std::string> CommonGamesScene::SummaryText(const std::vector<CommonGame>& games) {
    int played = 0;
    int won = 0;
    for (const CommonGame& game : games) {
        if (game.TeamMakeup() == "1v1") {
            ++played;
            won += game.YourState == GamePlayerState::Won ? 1 : 0;
        }
    }
    if (played == 0) {
        return std::nullopt;
    }
    return fmt::format("Won {} / {} 1v1 games ({}%)", won, played, ZkUtility::FormatFloat(100.0 * won / played, 0));
}

void CommonGamesScene::Build() {
    Handle<Paging> paging;
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Heading({SummaryLabel, ""}), List().As(GamesContainer), Embed(paging).As(PagingContainer))
                   .Gap(Theme::kGroupGap));
    const auto summary = SummaryText(_games);
    SummaryLabel->Owner().SetActive(summary.has_value());
    SummaryLabel->SetText(summary.value_or(""));
    // The pager draws its first page at once, so the empty state goes with the page it replaces.
    paging->Init<CommonGame>(Stack(), "Games", _games, kPageSize, [this](std::span<const CommonGame> page) {
        GamesContainer->DestroyChildren();
        for (const CommonGame& game : page) {
            CreateRow(game);
        }
        if (_games.empty()) {
            EmptyState("groups", "No games in common", "Games you both play will show here.").AddTo(*GamesContainer);
        }
    });
    // The notice says it all; a footer counting no games under it would only repeat it.
    PagingContainer->SetActive(!_games.empty());
}

void CommonGamesScene::CreateRow(const CommonGame& game) {
    ListRow(SecondaryButton("View", [stack = StackRef(Stack()),
                                     id = game.GameID] { Open::MultiPlayerGame(stack, id, "CommonGame", false); })
                .Small(),
            Titled(RichTextUtility::Literal(game.GameName),
                   fmt::format("{} · {} · {}", ToString(game.DateCreated), game.TeamMakeup(), game.YourStateFriendly()))
                .Grow())
        .Named(fmt::format("Game_{}", game.GameID))
        .AddTo(*GamesContainer);
}

PlayerSearchScene::PlayerSearchScene(StackRef stack) : Screen(stack, "Player Search") {}

void PlayerSearchScene::Open(StackRef stack) {
    if (SignIn::IsSignedIn()) {
        PushScreen<PlayerSearchScene>(stack);
        return;
    }
    // A link can lead here while nobody is signed in.
    Open::SignInScreen(stack, [stack] {
        if (SignIn::IsSignedIn()) {
            PushScreen<PlayerSearchScene>(stack);
        }
    });
}

void PlayerSearchScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Subheader(Row(SearchField(NameBox, "A player's name").Grow(),
                             PrimaryButton(SearchBtn, "Search").WithIcon("search"))),
               Column(Caption({ResultsLabel, ""}), List().As(ResultsContainer)).Gap(Theme::kItemGap));
    ResultsLabel->Owner().SetActive(false);
    SearchBtn->Clicked.Add(*this, [this] { SearchClicked(); });
    NameBox->Submitted.Add(*this, [this](const std::string&) { SearchClicked(); });
}

void PlayerSearchScene::SearchClicked() {
    Message::PlayerSearchAsync(
        SignIn::AuthOpt(), Trim(NameBox->Text()),
        WaitDialogVM::During(
            Stack(), "Searching...", "PlayerSearch", Bind([this](Reply<std::optional<PlayerSearchReturn>> reply) {
                if (reply.Is(ErrorTypes::StringTooLong)) {
                    AlertVM::DoPopup(Stack(),
                                     "That string is too long.  Please enter a shorter "
                                     "search string");
                    return;
                }
                const auto& results = reply.Require().Results;
                ResultsLabel->Owner().SetActive(true);
                ResultsLabel->SetText(
                    fmt::format("Returned {} player{}", results.size(), results.size() == 1 ? "" : "s"));
                ResultsContainer->DestroyChildren();
                for (const PlayerSearchResult& result : results) {
                    ObjectRef row;
                    // The whole line leads to the player's profile; its inspect button opens the small card.
                    ListRow()
                        .As(row)
                        .Named("PlayerRow")
                        .OnClick([stack = StackRef(Stack()), id = result.PlayerID] { Open::FullProfile(stack, id); })
                        .AddTo(*ResultsContainer);
                    const PlayerInfo2 info = RowInfo(result);
                    MiniProfile::AddAll(
                        Stack(), result.PlayerID, &info, *row,
                        {.IncludeTag = true, .GenericContainerOpt = &GenericContainer(), .AllowWrapping = true});
                }
            })));
}

}  // namespace quorvel
