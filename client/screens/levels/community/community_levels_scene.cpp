/*
 * Lists community levels on two screens that page in different ways: one asks the server for each
 * page, the other gets its whole list in one reply and pages it locally. Both open alike, running
 * Refresh first and pushing the screen from its continuation. On the first screen _sort and Offset
 * say what Refresh requests, and _pagerBuilt whether the reply sets up the pager; a sort change
 * resets the last two. The buttons that lead to random, liked, played or own levels first pass the
 * account check.
 */
#include "client/screens/levels/community/community_levels_scene.hpp"

#include "client/screens/levels/community/level_info_control.hpp"
#include "client/screens/levels/mine/my_levels_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Replaces the rows for both screens. Clearing first also removes an empty-list message that an
// earlier load left in the container.
void AddRows(SceneStack& stack, Object& container, std::span<const LevelInfo> levels) {
    container.DestroyChildren();
    for (const LevelInfo& level : levels) {
        Node(CreateView<LevelInfoControl>(nullptr, stack, level, true)).AddTo(container);
    }
}

}  // namespace

CommunityLevelsScene::CommunityLevelsScene(StackRef stack) : Screen(stack, "Community Levels") {}

void CommunityLevelsScene::Open(StackRef stack) {
    CommunityLevelsScene& screen = MakeScreen<CommunityLevelsScene>(stack);
    screen.Refresh(screen.Bind([&screen] { screen.Push(); }));
}

void CommunityLevelsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Subheader(Wrap(SecondaryButton(SortBtn, "Sort").Small().WithIcon("sort"),
                              SecondaryButton(RandomLevelBtn, "Random level").Small().WithIcon("casino"),
                              SecondaryButton(LikedLevelsBtn, "Liked").Small().WithIcon("thumb_up"),
                              SecondaryButton(PlayedLevelsBtn, "Played").Small().WithIcon("history"),
                              PrimaryButton(MyLevelsBtn, "My levels").Small().WithIcon("edit"))),
               Column(List().As(GamesContainer), Embed(PagingContainer)).Gap(Theme::kGroupGap));
    SortBtn->Clicked.Add(*this, [this] { SortClicked(); });
    RandomLevelBtn->Clicked.Add(*this, [this] {
        RequireAccountForCommunityLevels(Stack(), "CommunityLevels.RandomLevel",
                                         Bind([this] { RandomLevelsClicked(); }));
    });
    // The continuation may run only after a sign-in prompt, so it holds its own stack reference
    // and uses nothing of this screen.
    LikedLevelsBtn->Clicked.Add(*this, [this] {
        RequireAccountForCommunityLevels(Stack(), "CommunityLevels.LikedLevelsClicked",
                                         [stack = StackRef(Stack())] { CommunityLevelsSubScene::Open(stack, true); });
    });
    PlayedLevelsBtn->Clicked.Add(*this, [this] {
        RequireAccountForCommunityLevels(Stack(), "CommunityLevels.PlayedLevelsClicked",
                                         [stack = StackRef(Stack())] { CommunityLevelsSubScene::Open(stack, false); });
    });
    MyLevelsBtn->Clicked.Add(*this, [this] {
        RequireAccountForCommunityLevels(Stack(), "CommunityLevels.MyLevels",
                                         [stack = StackRef(Stack())] { MyLevelsScene::Open(stack); });
    });
}

// Requests the page at Offset in the current order. The offset is a member rather than a
// parameter, so that a reload on return to the screen asks for the page the player was on.
void CommunityLevelsScene::Refresh(std::function<void()> contOpt) {
    Message::GetLevelsAsync(
        SignIn::AuthOpt(), _sort, Offset, NumPerPage,
        WaitDialogVM::During(Stack(), "Getting levels...", "GetLevels",
                             Bind([this, contOpt = std::move(contOpt)](Reply<std::optional<LevelInfos>> reply) {
                                 const LevelInfos& levels = reply.Require();
                                 if (!std::exchange(_pagerBuilt, true)) {
                                     PagingContainer->Init(Stack(), "Levels", 0, levels.TotalLevels, NumPerPage,
                                                           Bind([this](int offset) {
                                                               // Stored before the call because Refresh reads it:
                                                               // with 25 to a page, offset 25 asks for the second
                                                               // 25 levels.
                                                               Offset = offset;
                                                               Refresh({});
                                                           }));
                                 }
                                 AddRows(Stack(), *GamesContainer, levels.Levels);
                                 // Has to follow AddRows, which empties the container and would
                                 // take the message away again.
                                 if (levels.Levels.empty()) {
                                     EmptyState("extension", "No levels here yet",
                                                "Levels that players publish are listed here.")
                                         .Named("NoneLabel")
                                         .AddTo(*GamesContainer);
                                 }
                                 // Only Open passes a continuation. It runs last, so the screen is
                                 // pushed with its rows in place.
                                 if (contOpt) {
                                     contOpt();
                                 }
                             })));
}

void CommunityLevelsScene::SortClicked() {
    // The order must match the captions in the prompt below, because the chosen index is used for
    // both.
    static constexpr LevelsSort kSorts[] = {LevelsSort::Newest, LevelsSort::MostLiked, LevelsSort::MostDifficult};
    AlertVM::DoPrompt(Stack(), "Please choose how you would like to sort the levels",
                      {"Newest", "Most liked", "Most difficult", "Cancel"}, Bind([this](int chosen) {
                          // "Cancel" is the fourth button, index 3, and so falls outside the three
                          // sorts; a negative index is turned away too.
                          if (chosen < 0 || chosen >= static_cast<int>(std::size(kSorts))) {
                              return;
                          }
                          _sort = kSorts[chosen];
                          // The flag and the offset are reset together. The pager is set up again
                          // from 0, so an Offset left at 50 would show the third page of the new
                          // order under a pager that starts at the first.
                          _pagerBuilt = false;
                          Offset = 0;
                          Refresh({});
                      }));
}

void CommunityLevelsScene::RandomLevelsClicked() {
    Message::GetRandomLevelAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(Stack(), "Getting random level...", "GetRandomLevel",
                                                Bind([this](Reply<std::optional<TemplateIDType>> reply) {
                                                    // Errors are dealt with first, so that an empty
                                                    // value below can only mean a successful reply
                                                    // without a level, which is a normal outcome and
                                                    // gets a popup.
                                                    reply.ThrowIfError();
                                                    if (const std::optional<TemplateIDType>& level = reply.Value) {
                                                        SPEManager::StartLevel(Stack(), *level);
                                                    } else {
                                                        AlertVM::DoPopup(Stack(), "Sorry, no levels are available!");
                                                    }
                                                })));
}

// The player comes back from a level, its page or another list: the page may have changed meanwhile.
void CommunityLevelsScene::SceneActivated(SceneAnimation) {
    // The first activation comes when Open pushes the screen, just after the list was loaded, so a
    // second request is skipped. Later ones reload the page at Offset and leave the pager alone.
    if (std::exchange(_firstActivation, false)) {
        return;
    }
    Refresh({});
}

CommunityLevelsSubScene::CommunityLevelsSubScene(StackRef stack, bool likedLevels)
    : Screen(stack, likedLevels ? "Liked Community Levels" : "Recently Played Community Levels"),
      _likedLevels(likedLevels) {}

void CommunityLevelsSubScene::Open(StackRef stack, bool likedLevels) {
    CommunityLevelsSubScene& screen = MakeScreen<CommunityLevelsSubScene>(stack, likedLevels);
    screen.Refresh(screen.Bind([&screen] { screen.Push(); }));
}

void CommunityLevelsSubScene::Build() {
    ScreenPage(HeaderTools(IconButton(RefreshBtn, "refresh"), TopRightControlPlaceholder()),
               Column(List().As(GamesContainer), Embed(PagingContainer)).Gap(Theme::kGroupGap));
    RefreshBtn->Clicked.Add(*this, [this] { Refresh({}); });
}

// Both lists arrive in the same reply type, so one handler is built first and then moved into
// whichever request _likedLevels selects.
void CommunityLevelsSubScene::Refresh(std::function<void()> contOpt) {
    auto shown = Bind([this, contOpt = std::move(contOpt)](Reply<std::optional<std::vector<LevelInfo>>> reply) {
        _levels = std::move(reply.Require());
        // An empty list hides the pager and leaves it uninitialised. A later refresh that finds
        // levels shows it again.
        PagingContainer->Owner().SetActive(!_levels.empty());
        if (_levels.empty()) {
            // AddRows does not run in this branch, so rows from an earlier load must be cleared
            // here.
            GamesContainer->DestroyChildren();
            EmptyState(_likedLevels ? "thumb_up" : "history", _likedLevels
                                                                  ? "You have not liked any levels"
                                                                  : "You have not played any community levels recently")
                .Named("NoneLabel")
                .AddTo(*GamesContainer);
        } else {
            // Takes the whole list and draws a page through the callback, without a new request.
            // No flag guards it: every non-empty reply hands the pager the new list.
            PagingContainer->Init<LevelInfo>(
                Stack(), "Levels", _levels, CommunityLevelsScene::NumPerPage,
                [this](std::span<const LevelInfo> page) { AddRows(Stack(), *GamesContainer, page); });
        }
        if (contOpt) {
            contOpt();
        }
    });
    auto during = WaitDialogVM::During(Stack(), "Getting levels...", "GetLevels", std::move(shown));
    if (_likedLevels) {
        Message::GetLikedLevelsAsync(SignIn::AuthOpt(), std::move(during));
    } else {
        Message::GetRecentlyPlayedLevelsAsync(SignIn::AuthOpt(), std::move(during));
    }
}

}  // namespace quorvel
