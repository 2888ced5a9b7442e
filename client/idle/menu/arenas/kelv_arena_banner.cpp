#include "client/idle/menu/arenas/kelv_arena_banner.hpp"

#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/platform/openers/games.hpp"
#include "client/ui/navigation/screen.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "shared/model/game/game_zk.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Clear of the bottom edge where the screen reserves nothing there.
constexpr float kArenaBannerLift = Theme::kControlHeight * 2;
/// The band of the menu that the banner takes: the bar and a gap above and below it.
constexpr float kArenaBannerRoomHeight = Theme::kControlHeight + 2 * Theme::kRowPaddingDown + 2 * Theme::kItemGap;

bool IsArenaBannerRoom(const Object* container) {
    return container && container->Name() == KelvMainMenu::kArenaBannerRoom;
}

}  // namespace

KelvArenaBanner::KelvArenaBanner(StackRef stack, std::shared_ptr<const GameZk> metadata)
    : _stack(std::move(stack)), _metadata(std::move(metadata)) {}

std::string KelvArenaBanner::StatusText(const GameZk& game) {
    return game.State == GameState::Finished ? "Arena game over" : "Arena game in progress";
}

void KelvArenaBanner::Build() {
    // Over whatever it is put on, outside its layout: the bar keeps to the bottom middle of it. In the menu's band it
    // opens the band, and so pushes the end of every page above itself.
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    Owner().RectTransform().Stretch();
    Object* container = Owner().Parent();
    const bool inRoom = IsArenaBannerRoom(container);
    if (inRoom) {
        Node(*container).Height(kArenaBannerRoomHeight);
        container->SetActive(true);
    }
    Append(Node(Owner()), {Row(Glyph("stadium").Tint(Theme::kAccent), Line(StatusLabel, StatusText(*_metadata)).Grow(),
                               PrimaryButton(ResumeBtn, "Resume").Small())
                               .Gap(Theme::kItemGap)
                               .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                               .Radius(Theme::kPanelRadius)
                               .Background(Theme::kRaised)
                               .Border(Theme::kAccent, Theme::kBorderWidth)
                               .Width(Theme::kCompactDialogWidth)
                               .Pinned(inRoom ? Vector2{0.5f, 0.5f} : Vector2{0.5f, 0})
                               .As(Bar)});
    ResumeBtn->Clicked.Add(*this, [this] { ResumeClicked(); });
    if (inRoom) {
        return;
    }
    // Over a level the bar keeps above what the screen reserves along its bottom: the tab buttons and the page of
    // them that is open, which grows and shrinks.
    if (Scene* scene = SceneUnder()) {
        scene->ReserveChanged.Add(*this, [this] { Place(); });
    }
    Place();
}

Scene* KelvArenaBanner::SceneUnder() const {
    const Screen* screen = Owner().GetInParents<Screen>();
    return screen ? screen->GetScene().get() : nullptr;
}

void KelvArenaBanner::Place() {
    const Scene* scene = SceneUnder();
    const float lift =
        scene ? scene->ReservedSpace.Bottom / UIScale::CanvasScale() + Theme::kItemGap : kArenaBannerLift;
    Bar->RectTransform().Pin({0.5f, 0}, {0, lift});
}

void KelvArenaBanner::OnDestroy() {
    if (Object* container = Owner().Parent(); IsArenaBannerRoom(container)) {
        container->SetActive(false);
    }
}

void KelvArenaBanner::Refresh(std::shared_ptr<const GameZk> metadata) {
    _metadata = std::move(metadata);
    StatusLabel->SetText(StatusText(*_metadata));
}

void KelvArenaBanner::ResumeClicked() {
    Open::MultiPlayerGame(_stack, _metadata->ID, "KelvArenaBanner", true);
}

}  // namespace quorvel
