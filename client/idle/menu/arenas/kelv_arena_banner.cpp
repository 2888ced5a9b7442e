#include "client/idle/menu/arenas/kelv_arena_banner.hpp"

#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/platform/openers/games.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "shared/model/game/game_zk.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Clear of the tab bar along the bottom of an Idle level.
constexpr float kAboveTabBar = Theme::kControlHeight * 2;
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
                               .Pinned(inRoom ? Vector2{0.5f, 0.5f} : Vector2{0.5f, 0},
                                       inRoom ? Vector2{0, 0} : Vector2{0, kAboveTabBar})});
    ResumeBtn->Clicked.Add(*this, [this] { ResumeClicked(); });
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
