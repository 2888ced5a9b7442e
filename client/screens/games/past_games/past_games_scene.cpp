/*
 * Loads the player's games from the server one page at a time and lists them, with a prompt that
 * changes their order. Open makes the screen, runs Refresh at offset 0 and pushes the screen from
 * the continuation, once the first reply has filled the list. Page turns come back through the
 * pager's callback, which calls Refresh with the new offset. _sort is read by each request, and
 * _footerBuilt decides whether a reply also sets up the pager and the header.
 */
#include "client/screens/games/past_games/past_games_scene.hpp"

#include <fmt/format.h>

#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/games/list_captions.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The sorts that the prompt offers, in its order.
constexpr MyGamesSort kPromptSorts[] = {MyGamesSort::EndedDate, MyGamesSort::CreatedDate, MyGamesSort::GameName};

}  // namespace

PastGamesScene::PastGamesScene(StackRef stack) : Screen(stack, "Past Games") {}

void PastGamesScene::Open(StackRef stack) {
    PastGamesScene& screen = MakeScreen<PastGamesScene>(stack);
    screen.Refresh(0, screen.Bind([&screen] { screen.Push(); }));
}

std::string PastGamesScene::HeaderText(int total) {
    return total == 1 ? "1 Past Game" : fmt::format("{} Past Games", total);
}

void PastGamesScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Subheader(Row(Heading({Header, ""}).Grow(), SecondaryButton(SortBtn, "Sort").Small().WithIcon("sort"))),
               Column(List().As(GamesContainer), Embed(PagingContainer)).Gap(Theme::kGroupGap));
    SortBtn->Clicked.Add(*this, [this] { SortClicked(); });
}

void PastGamesScene::Refresh(int offset, std::function<void()> contOpt) {
    // Set before the request goes out, so the button already names the order being asked for while
    // the old rows are still on screen.
    SortBtn->SetText("Sort: " + ZkUtility::ToFriendlyStringSortType(_sort));
    const MyGamesFilters filters{.Filter = MyGamesFilterType::All, .NumberPerPage = kGamesPerPage, .Sort = _sort};
    Message::GetMyGamesAsync(
        SignIn::AuthOpt(), filters, false, offset, false, false,
        WaitDialogVM::During(Stack(), "Getting past games...", "RefreshPastGames",
                             Bind([this, contOpt = std::move(contOpt)](Reply<std::optional<MyGamesReturn>> reply) {
                                 const MyGamesReturn& games = reply.Require();
                                 // std::exchange hands back the old flag and sets it in one step,
                                 // so only the first reply after opening or a sort change enters.
                                 // Replies to page turns leave the pager and the header as they
                                 // are.
                                 if (!std::exchange(_footerBuilt, true)) {
                                     PagingContainer->Init(Stack(), "Games", 0, games.NumResults, kGamesPerPage,
                                                           Bind([this](int newOffset) { Refresh(newOffset, {}); }));
                                     Header->SetText(HeaderText(games.NumResults));
                                 }
                                 GamesContainer->DestroyChildren();
                                 // Taken by value because the reply is const here: the copy can
                                 // drop its settings and then be moved into the row.
                                 for (GameInfo game : games.Games) {
                                     game.SettingsOpt.reset();
                                     Node(CreateView<MyGamesGame>(nullptr, Stack(), std::move(game),
                                                                  MyGamesGameVMMode::MultiPlayerGame, false))
                                         .AddTo(*GamesContainer);
                                 }
                                 if (games.Games.empty()) {
                                     EmptyState("history", "No games yet", "The games you play will be listed here.")
                                         .Named("NoGamesMsg")
                                         .AddTo(*GamesContainer);
                                 }
                                 // Page turns and sort changes pass an empty function, and calling
                                 // one would throw std::bad_function_call.
                                 if (contOpt) {
                                     contOpt();
                                 }
                             })));
}

void PastGamesScene::SortClicked() {
    std::vector<std::string> buttons;
    for (const MyGamesSort sort : kPromptSorts) {
        buttons.push_back(ZkUtility::ToFriendlyStringSortType(sort));
    }
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(Stack(), "Select sorting method", buttons, Bind([this](int chosen) {
                          // The choice is read as an index into the buttons, which were added in
                          // the order of kPromptSorts. With three sorts, 0 to 2 are valid and
                          // "Cancel", added last, is 3.
                          if (chosen < 0 || chosen >= static_cast<int>(std::size(kPromptSorts))) {
                              return;
                          }
                          // Must be cleared before Refresh, so that the reply sets up the pager
                          // from offset 0 again, to match the first page of the new order.
                          _footerBuilt = false;
                          _sort = kPromptSorts[chosen];
                          Refresh(0, {});
                      }));
}

}  // namespace quorvel
