#include "client/chat/messages/chat_bubble.hpp"

#include "client/platform/application/device.hpp"
#include "client/ui/animation/tween.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"

namespace quorvel {

using namespace engine;

Node ChatBubble::Panel(Node content, PanelRef& bubble) {
    return content.Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
        .Radius(Theme::kPanelRadius)
        .Background(Theme::kRaised)
        .As(bubble);
}

void ChatBubble::Paint(engine::Panel& bubble, Label& text, GameColor color) {
    bubble.SetColor(Utility::ColorFromGameColor(color));
    text.SetColor(Utility::TextOnGameColor(color));
}

ChatBubbleCopy::ChatBubbleCopy() = default;
ChatBubbleCopy::~ChatBubbleCopy() = default;

void ChatBubbleCopy::Copy(const Component& owner, PanelRef bubble, const std::string& plainText) {
    Utility::CopyToClipboard(plainText);
    if (_flashOpt) {
        // A flash that still runs ends first, so that the next one starts from the bubble's own colour rather than
        // from a whitened one, which it would then keep.
        _flashOpt->Stop(true, true);
    } else {
        _flashOpt = std::make_shared<TweenRunnerZk>();
    }
    const Color from = bubble->GetColor();
    _flashOpt->StartTween(ColorTweenZk(0.3f, EaseType::ReturnLinear, ColorTweenMode::RGB, from, kWhite,
                                       [bubble](const Color& color) {
                                           if (bubble) {
                                               bubble->SetColor(color);
                                           }
                                       }),
                          &owner, true);
}

}  // namespace quorvel
