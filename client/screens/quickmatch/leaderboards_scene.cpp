#include "client/screens/quickmatch/leaderboards_scene.hpp"

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Wide enough for a rank of five digits, so that every row's name starts in one column.
constexpr float kRankWidth = 56;
constexpr std::string_view kCountryPrefix = "Country ";

using BoardReply = Reply<std::optional<QuickmatchLeaderboard>>;

}  // namespace

LeaderboardsScene::LeaderboardsScene(StackRef stack, QuickmatchPlayerSettings settings,
                                     const std::vector<GameTemplateInfo>& templates, QuickmatchLeaderboard first)
    : Screen(stack, "Leaderboards"), _settings(std::move(settings)), _first(std::move(first)) {
    for (const GameTemplateInfo& info : templates) {
        _templates[info.ID] = info;
    }
}

void LeaderboardsScene::Open(StackRef stack, QuickmatchPlayerSettings settings,
                             std::vector<GameTemplateInfo> templates) {
    Message::GetQuickmatchLeaderboardsAsync(
        std::string(QuickmatchRatingCategory::Global), 0, NumPerPage,
        WaitDialogVM::During(
            stack, "Getting leaderboards...", "GetQuickmatchLeaderboards",
            [stack, settings = std::move(settings), templates = std::move(templates)](BoardReply reply) {
                PushScreen<LeaderboardsScene>(stack, settings, templates, std::move(reply.Require()));
            }));
}

std::string LeaderboardsScene::HeaderRating(double rating) {
    return ZkUtility::FormatFloat(rating, 1);
}

std::string LeaderboardsScene::RowRating(double rating) {
    return ZkUtility::FormatFloat(rating, 1, false, true);
}

std::string LeaderboardsScene::TemplateName(TemplateIDType templateID) const {
    const auto found = _templates.find(templateID);
    return found == _templates.end() ? fmt::format("Template {}", templateID) : found->second.Name;
}

std::vector<std::string> LeaderboardsScene::Categories() const {
    std::vector<std::string> categories;
    for (const auto& [category, rating] : _settings.RatingsDict()) {
        if (QuickmatchRatingCategory::IsTemplateRating(category)) {
            const std::optional<int> id =
                SharedUtility::TryParseInt(category.substr(std::string_view("Template ").size()));
            if (!id || !_templates.contains(TemplateIDType(*id))) {
                continue;
            }
        }
        categories.push_back(category);
    }
    return categories;
}

void LeaderboardsScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(Row(Subheading({HeaderLabel, ""}).Grow(), SecondaryButton(CategoryBtn, "Global").WithIcon("filter_list"))
                   .Gap(Theme::kItemGap),
               List().As(PlayersContainer), Embed(PagingContainer))
            .Gap(Theme::kGroupGap));
    CategoryBtn->Clicked.Add(*this, [this] { CategoryClicked(); });
    Show(_category, _first);
}

void LeaderboardsScene::Refresh(const std::string& category, int offset) {
    // The button names the category shown, which changes only once its page is in.
    Message::GetQuickmatchLeaderboardsAsync(
        category, offset, NumPerPage,
        WaitDialogVM::During(Stack(), "Getting leaderboards...", "GetQuickmatchLeaderboards",
                             Bind([this, category](BoardReply reply) { Show(category, reply.Require()); })));
}

void LeaderboardsScene::Show(const std::string& category, const QuickmatchLeaderboard& board) {
    const bool newCategory = category != _category || !_pagerShown;
    _category = category;
    CategoryBtn->SetText(
        QuickmatchRatingCategory::ReadableString(category, [this](TemplateIDType id) { return TemplateName(id); }));
    const auto ratings = _settings.RatingsDict();
    const auto mine = ratings.find(category);
    HeaderLabel->SetText("Your rating: " +
                         (mine == ratings.end() ? std::string("0") : HeaderRating(mine->second.Rating)));
    if (newCategory) {
        _pagerShown = true;
        PagingContainer->Init(Stack(), "Players", board.Offset, board.TotalRecords, NumPerPage,
                              Bind([this](int offset) { Refresh(_category, offset); }), false);
    }
    PlayersContainer->DestroyChildren();
    if (board.Players.empty()) {
        EmptyState("leaderboard", "Nobody is ranked here yet", "Win quickmatch games to climb the leaderboard.")
            .AddTo(*PlayersContainer);
    }
    int rank = board.Offset;
    for (const QuickmatchLeaderboardPlayer& player : board.Players) {
        ObjectRef profile;
        ListRow(Line(fmt::format("{}", ++rank)).Bold().Width(kRankWidth).Named("RankLabel"),
                Row().As(profile).Named("PlayerContainer").Grow(),
                Line(RowRating(player.Rating)).Tint(Theme::kPrize).Named("RatingLabel"))
            .Named("LeaderboardsScenePlayer")
            .AddTo(*PlayersContainer);
        MiniProfile::AddAll(Stack(), player.PlayerID, &player.Info, *profile,
                            {.IncludeTag = true, .GenericContainerOpt = &GenericContainer(), .AllowWrapping = true});
    }
}

void LeaderboardsScene::CategoryClicked() {
    std::vector<Node> options;
    for (const std::string& category : Categories()) {
        const Color color = QuickmatchRatingCategory::IsTemplateRating(category) ? Theme::kAccent
                            : category.starts_with(kCountryPrefix)               ? Theme::kDanger
                                                                                 : Theme::kSuccess;
        options.push_back(PromptFromList::CreateButton(
            QuickmatchRatingCategory::ReadableString(category, [this](TemplateIDType id) { return TemplateName(id); }),
            std::nullopt, Bind([this, category] {
                // The pager is made anew for the new category's total; until its page is in, the old one pages on.
                _pagerShown = false;
                Refresh(category, 0);
            }),
            color));
    }
    PromptFromList::Create(GenericContainer(), Stack(), true).Init("Select Quickmatch Category", std::move(options));
}

}  // namespace quorvel
