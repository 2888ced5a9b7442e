#include "client/ui/dialogs/alert.hpp"

#include <ranges>

#include "client/ui/navigation/scene_controller.hpp"
#include "engine/services/browser.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kArea = "Alert";
constexpr std::size_t kMostButtonsInARow = 3;
constexpr float kLeastButtonWidth = 88;
/// What the usual size of an alert's text comes to on the theme's type scale.
constexpr float kUsualTextSize = 16;

void RefreshContainer(Object& container) {
    const int children = container.ChildCount();
    container.SetActive(children > 0);
    LoggingVM::Log(kArea, "RefreshContainer active={} children={}", LoggingVM::Bool(children > 0), children);
}

}  // namespace

void Alert::Init() {
    AlertVM::Init({
        .ShowPopup = [](StackRef stack, const std::string& message,
                        float fontSize) { Create(stack, {.Message = message, .Buttons = {"Okay"}}, fontSize); },
        .ShowPrompt = [](StackRef stack, AlertVM::Prompt prompt) { Create(stack, std::move(prompt)); },
    });
}

Alert* Alert::Create(StackRef stack, AlertVM::Prompt prompt, float fontSize) {
    SceneStack* target = TryStackOf(stack);
    if (!target) {
        LoggingVM::Log(kArea, "Eating alert for disposed controller");
        return nullptr;
    }
    ClosePopup(*target, "CreatingNew");
    LoggingVM::Log(kArea, "Create msg={}", prompt.Message);

    SceneController& controller = target->Controller();
    // A menu or popup hangs above every layer of its canvas; an alert asks before anything else, so they give way.
    if (const Canvas* canvas = controller.Owner().GetInParents<Canvas>()) {
        for (Popup* popup : canvas->Owner().GetAllInChildren<Popup>()) {
            popup->Close();
        }
    }
    auto& alert = MakeDialog<Alert>(controller.ModalContainer(), *target, std::move(prompt), fontSize);
    controller.ModalContainer().SetActive(true);
    controller.ActiveAlertOpt = alert;
    alert.StartDialog();
    if (!alert.Buttons.empty() && alert.IsActiveAndEnabled()) {
        alert.Buttons.front()->Focus();
    }
    return &alert;
}

bool Alert::ClosePopup(StackRef stack, std::string_view source) {
    const SceneStack* target = TryStackOf(stack);
    Alert* alert = target ? std::exchange(target->Controller().ActiveAlertOpt, {}).Get() : nullptr;
    if (!alert) {
        return false;
    }
    LoggingVM::Log(kArea, "ClosePopup source={}", source);
    alert->CloseDialog([&container = target->Controller().ModalContainer()] { RefreshContainer(container); });
    return true;
}

bool Alert::CloseQuestion(StackRef stack, std::string_view source) {
    const SceneStack* target = TryStackOf(stack);
    const Alert* alert = target ? target->Controller().ActiveAlertOpt.Get() : nullptr;
    return alert && alert->_prompt.Buttons.size() > 1 && ClosePopup(stack, source);
}

Alert::Alert(StackRef stack, AlertVM::Prompt prompt, float fontSize)
    : Dialog(stack), _prompt(std::move(prompt)), _fontSize(fontSize) {
    // The modal layer is the backdrop.
    IsModal = false;
}

void Alert::Build() {
    const Node buttons = Each(std::views::iota(0, static_cast<int>(_prompt.Buttons.size())),
                              [this](int index) { return MakeButton(index); });
    const bool isVertical = _prompt.Buttons.size() > kMostButtonsInARow;
    DialogFrame({}, {},
                Paragraph(Text, _prompt.Message)
                    .FontSize(kUsualTextSize * _fontSize / AlertVM::kFontSize)
                    .Tint(Theme::kStrongText),
                isVertical ? Column(buttons).Gap(Theme::kItemGap) : Actions(buttons));
}

const ButtonKind& Alert::KindOf(int index) const {
    if (_prompt.Destructive == index) {
        return DangerButton;
    }
    // A long list of choices has none that stands out; otherwise the first answer that neither backs out nor
    // destroys anything is the primary one.
    const auto backsOut = [this](int i) {
        const std::string& text = _prompt.Buttons[static_cast<std::size_t>(i)];
        return text == "Cancel" || text == "No" || _prompt.Destructive == i;
    };
    if (_prompt.Buttons.size() > kMostButtonsInARow || backsOut(index)) {
        return SecondaryButton;
    }
    for (int earlier = 0; earlier < index; ++earlier) {
        if (!backsOut(earlier)) {
            return SecondaryButton;
        }
    }
    return PrimaryButton;
}

Node Alert::MakeButton(int index) {
    const std::string& text = _prompt.Buttons[static_cast<std::size_t>(index)];
    return KindOf(index)(text, [this, index] { Choose(index); }).MinWidth(kLeastButtonWidth).As(Buttons.emplace_back());
}

void Alert::Choose(int index) {
    ClosePopup(Stack(), fmt::format("btnClicked index={}", index));
    if (_prompt.Chosen) {
        _prompt.Chosen(index);
    }
    if (const auto link = _prompt.ExternalLinks.find(index); link != _prompt.ExternalLinks.end()) {
        Browser::Open(link->second);
    }
}

}  // namespace quorvel
