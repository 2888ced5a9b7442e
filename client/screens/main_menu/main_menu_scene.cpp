#include "client/screens/main_menu/main_menu_scene.hpp"

#include "client/platform/openers/idle.hpp"
#include "client/screens/levels/single_player_tab.hpp"
#include "client/screens/main_menu/community_tab.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/screens/rating/rating_ask_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/widgets/sliding_tabs.hpp"
#include "shared/viewmodels/storage/set_aside_values.hpp"

namespace quorvel {

using namespace engine;

MainMenuScene::MainMenuScene(StackRef stack) : Screen(stack, "Main Menu") {}

void MainMenuScene::Build() {
    SceneStack& stack = Stack();
    FixedPage("Quorvel", {},
              HeaderTools(SecondaryButton(KelvBtn, "Idle").Small().WithIcon("hourglass_top").As(KelvContainer),
                          TopRightControlPlaceholder()),
              Subheader(TabRow({TabButton(SinglePlayerBtn, "Single-player"), TabButton(MultiPlayerBtn, "Multi-player"),
                                TabButton(CommunityBtn, "Community")})),
              Blank("MainContainer").GrowHeight().Clipped().With<HorizontalSlidingTabs2>().As(MainContainer).Get());
    // The menu spreads over a wide window rather than standing in a narrow column in its middle.
    SetPageWidth(Theme::kWidePageWidth);
    Object& pager = MainContainer->Owner();
    Embed(SinglePlayerContents, stack).Stretched().AddTo(pager);
    Embed(MultiPlayerContents, stack).Stretched().AddTo(pager);
    Embed(CommunityContents, stack).Stretched().AddTo(pager);

    MultiPlayerContents->Init(Bind([this] { Loaded(); }));
}

void MainMenuScene::Loaded() {
    SinglePlayerBtn->Clicked.Add(*this, [this] { SetActive(SinglePlayerContents->Owner()); });
    MultiPlayerBtn->Clicked.Add(*this, [this] { SetActive(MultiPlayerContents->Owner()); });
    CommunityBtn->Clicked.Add(*this, [this] { SetActive(CommunityContents->Owner()); });

    const bool multiPlayer = MultiPlayerContents->InAnyGames;
    if (!multiPlayer) {
        SinglePlayerContents->Refresh();
    }
    MainContainer->Init(multiPlayer ? 1 : 0);
    RefreshSelected(multiPlayer ? MultiPlayerContents->Owner() : SinglePlayerContents->Owner());

    KelvBtn->Clicked.Add(*this, [this] { Open::Kelv(Stack()); });
    SetAsideValues::Tell(Stack());
    Refresh();
}

void MainMenuScene::SetActive(Object& contents) {
    if (&contents == &CommunityContents->Owner()) {
        CommunityContents->CheckInit();
    }
    MainContainer->SetChild(contents, true);
    RefreshSelected(contents);
}

void MainMenuScene::RefreshSelected(const Object& contents) {
    SinglePlayerBtn->SetSelected(&contents == &SinglePlayerContents->Owner());
    MultiPlayerBtn->SetSelected(&contents == &MultiPlayerContents->Owner());
    CommunityBtn->SetSelected(&contents == &CommunityContents->Owner());
}

void MainMenuScene::SceneActivated(SceneAnimation animation) {
    if (animation == SceneAnimation::FromLeft) {
        MultiPlayerContents->Refresh(MainContainer->TabIsActive(MultiPlayerContents->Owner()), true);
        if (MainContainer->TabIsActive(SinglePlayerContents->Owner())) {
            SinglePlayerContents->Refresh();
        }
    }
    RatingAskDialog::CheckLaunch(Stack(), false);
    SetAsideValues::Tell(Stack());
    Refresh();
}

void MainMenuScene::Refresh() {
    KelvContainer->SetActive(true);
}

}  // namespace quorvel
