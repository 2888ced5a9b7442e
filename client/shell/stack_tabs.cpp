/*
 * Runs the strip of tabs, with one StackTab for each scene controller. Clicks on a tab, the add
 * button and the Ctrl shortcuts all end in ActivateTab, AddTabClicked or DestroyTab.
 * SceneControllers holds which tabs exist and which is in front, while the strip's children hold
 * their order on screen. Changes therefore end with a Refresh, which brings names, highlight and
 * close buttons back in line.
 */
#include "client/shell/stack_tabs.hpp"

#include <algorithm>

#include <fmt/ranges.h>

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/keyboard.hpp"
#include "client/ui/utility/placement.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kTabHeight = 28;
constexpr float kTabWidth = 184;
/// The well of the tabs, opaque, since the map of a live game lies under the whole window.
constexpr Color kStripColor = Lerp(Theme::kBackground, Theme::kSunken.WithAlpha(1), Theme::kSunken.A);

}  // namespace

// One tab of the strip. It refers to its controller and its strip without owning them, so it must
// go when its controller goes, as DestroyTab sees to.
class StackTab final : public View {
public:
    StackTab(StackTabs& strip, SceneController& controller) : Controller(controller), _strip(strip) {}

    SceneController& Controller;

    void Refresh() {
        const ScenePtr& scene = Controller.ActiveScene();
        const bool isActive = &Controller == SceneControllers::LastOpt();
        _nameLabel->SetText(scene ? scene->Title() : "");
        _nameLabel->SetColor(isActive ? Theme::kStrongText : Theme::kMutedText);
        _activeImage->SetActive(isActive);
        // The last tab cannot be closed, so its button is hidden.
        _closeBtn->SetActive(SceneControllers::All().size() > 1);
    }

private:
    void Build() override {
        Content(Row(Blank().Stretched().Background(Theme::kRaised).Radius(Theme::kSmallRadius).As(_activeImage),
                    // The scene's name is rich text, as its title bar shows it, with what players wrote in it
                    // already literal.
                    Caption(_nameLabel).MaxLines(1).Share(),
                    IconButton(_closeBtn, "close").Small().Size(kTabHeight - Theme::kTightGap))
                    .Gap(Theme::kTightGap)
                    .Padding({.Left = Theme::kItemGap, .Right = Theme::kTightGap}));
        // A tab is 184 wide and may shrink to 2 * 28 = 56 in a crowded strip.
        Node(Owner()).Width(kTabWidth).MinWidth(2 * kTabHeight).Height(kTabHeight);
        _closeBtn->Clicked.Add([this] { _strip.DestroyTab(Controller); });

        auto& pointer = Owner().Add<PointerEvents>();
        pointer.Clicked.Add([this](const PointerEvent& event) { Clicked(event.Button); });
        pointer.Dragged.Add([this](const PointerEvent& event) { MoveTo(event.Position); });
    }

    void Clicked(MouseButton button) {
        if (button == MouseButton::Left) {
            _strip.ActivateTab(Controller);
        } else if (button == MouseButton::Middle) {
            _strip.DestroyTab(Controller);
        }
    }

    /// Takes the place of the tab that it is dragged over.
    void MoveTo(Vector2 pointer) {
        for (const Object* tab : Owner().Parent()->Children()) {
            // Only the pointer's x counts. Its y is replaced by the tab's own centre, so a drag
            // that strays above or below the strip still moves the tab.
            if (Utility::IsOver({pointer.x, tab->RectTransform().ScreenRect().Center().y}, *tab)) {
                Owner().SetSiblingIndex(tab->SiblingIndex());
            }
        }
    }

    StackTabs& _strip;
    ObjectRef _activeImage;
    LabelRef _nameLabel;
    ButtonRef _closeBtn;
};

void StackTabs::Refresh() {
    for (StackTab* tab : Tabs()) {
        tab->Refresh();
    }
}

// The tab is made before it is activated, so that the Refresh in ActivateTab covers it. The stack
// starts last, when its controller is already visible.
void StackTabs::AddTabClicked() {
    SceneController& controller = SceneControllers::Create(*_controllers);
    CreateTab(controller);
    ActivateTab(controller);
    controller.Stack().Start();
}

// Shows one controller and hides the rest, so that exactly one is visible.
void StackTabs::ActivateTab(SceneController& controller) {
    for (SceneController* each : SceneControllers::All()) {
        each->SetVisible(each == &controller);
    }
    Refresh();
}

void StackTabs::DestroyTab(SceneController& controller) {
    std::vector<SceneController*> others = SceneControllers::All();
    // Guards the middle click and Ctrl+W too, which do not depend on the hidden close button.
    if (others.size() == 1) {
        return;
    }
    // The erase returns the follower. Of A, B and C, closing B brings C to the front, and closing
    // C brings B.
    const auto next = others.erase(std::ranges::find(others, &controller));
    // Another tab comes to the front before this one is destroyed, and only if this one was in
    // front.
    if (&controller == &SceneControllers::Last()) {
        ActivateTab(next == others.end() ? *others.back() : **next);
    }
    for (const StackTab* tab : Tabs()) {
        if (&tab->Controller == &controller) {
            tab->Owner().Destroy();
        }
    }
    controller.Owner().Destroy();
    Refresh();
}

// The tabs are listed once at the start, since DestroyTab takes them away one by one.
void StackTabs::CloseAllExcept(SceneController& kept) {
    const std::vector<StackTab*> tabs = Tabs();
    std::vector<int> positions;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (&tabs[i]->Controller == &kept) {
            positions.push_back(static_cast<int>(i));
        }
    }
    // Tested before anything closes, so a controller without a tab throws and leaves the strip as
    // it was.
    if (positions.size() != 1) {
        throw std::runtime_error(fmt::format("{} indexes found for sc", fmt::join(positions, ",")));
    }
    for (const StackTab* tab : tabs) {
        if (&tab->Controller != &kept) {
            DestroyTab(tab->Controller);
        }
    }
}

void StackTabs::Build() {
    Content(Row(Row().Gap(Theme::kTightGap).As(TabsContainer), IconButton(AddTabBtn, "add").Small().Size(kTabHeight))
                .Gap(Theme::kTightGap)
                .Padding(Theme::kTightGap)
                .Background(kStripColor));
    AddTabBtn->Clicked.Add([this] { AddTabClicked(); });
    // Controllers that exist before the strip is built get their tabs here; later ones get theirs
    // in AddTabClicked.
    for (SceneController* controller : SceneControllers::All()) {
        CreateTab(*controller);
    }
    Refresh();
}

void StackTabs::Update() {
    if (!Utility::CtrlDown()) {
        return;
    }
    if (Input().KeyWentDown(KeyCode::Tab)) {
        ActivateNeighbour(Utility::ShiftDown() ? -1 : 1);
    }
    if (Input().KeyWentDown(KeyCode::T)) {
        AddTabClicked();
    }
    if (Input().KeyWentDown(KeyCode::W)) {
        DestroyTab(SceneControllers::Last());
    }
}

void StackTabs::CreateTab(SceneController& controller) {
    CreateView<StackTab>(&*TabsContainer, *this, controller);
}

std::vector<StackTab*> StackTabs::Tabs() const {
    return TabsContainer->GetAllInChildren<StackTab>();
}

// Moves along the strip's own order, which dragging can change, and wraps at both ends.
void StackTabs::ActivateNeighbour(int step) {
    const std::vector<StackTab*> tabs = Tabs();
    const auto active =
        std::ranges::find(tabs, &SceneControllers::Last(), [](StackTab* tab) { return &tab->Controller; });
    Assert::Fatal(active != tabs.end(), "Active not in list");
    // Adding the size keeps the sum from going below zero. With three tabs, a step of -1 from the
    // first gives (0 - 1 + 3) % 3 = 2, the last.
    ActivateTab(tabs[(active - tabs.begin() + step + tabs.size()) % tabs.size()]->Controller);
}

}  // namespace quorvel
