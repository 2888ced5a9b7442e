/*
 * Covers the screen with black and clears it again while a line of text stands above. Show builds
 * the cover and the words as siblings in one layer, cover first, and hands the words to the
 * cover's component, which removes both when its tween is done.
 */
#include "client/idle/session/kelv_ascend_flash.hpp"

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/scene/object.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Up to black and back again in this time.
constexpr float kAscendFlashSeconds = 1.5f;

/// Darkens its object to black and back, then destroys it and the words over it.
class AscendCover final : public Component {
public:
    void Run(Object& words) {
        ObjectRef text(&words);
        _tween.StartTween(FloatTweenZk(kAscendFlashSeconds, EaseType::ReturnLinear, 0, 1,
                                       [this](float alpha) { Owner().GetOrAdd<CanvasGroup>().SetAlpha(alpha); })
                              .Then([this, text] {
                                  // The words are not a child of the cover, so they need their own
                                  // removal, and they may already be gone by now.
                                  if (text) {
                                      text->Destroy();
                                  }
                                  Owner().Destroy();
                              }),
                          this);
    }

private:
    TweenRunnerZk _tween;
};

}  // namespace

void KelvAscendFlash::Show(StackRef stack) {
    Object& layer = PersistantDialogsOf(stack);
    Object& cover = Blank("BlackCover").Stretched().Background(kBlack).AddTo(layer);
    CanvasGroup& group = cover.GetOrAdd<CanvasGroup>();
    group.SetBlocksRaycasts(false);
    // Clear from the start, so that no black shows before the tween first sets the alpha; the peak
    // comes halfway, at 0.75 seconds.
    group.SetAlpha(0);
    Object& words =
        Line("Ascention!").FontSize(Theme::kDisplayTypeSize).Centered().Tint(kWhite).Stretched().AddTo(layer);
    words.GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    cover.Add<AscendCover>().Run(words);
}

}  // namespace quorvel
