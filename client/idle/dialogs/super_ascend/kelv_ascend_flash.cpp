/*
 * Lays a black sheet over a layer, fades it in and out, and sets words on top of it. Flash adds
 * both objects to the layer as siblings and hands the words to the cover's component, whose tween
 * drives the opacity and at its end removes the two. The caller gets no handle back, so that last
 * step is what clears the layer.
 */
#include "client/idle/dialogs/super_ascend/kelv_ascend_flash.hpp"

#include <string>

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/scene/object.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// An ascension's flash: up to black and back again in this time.
constexpr float kAscendFlashSeconds = 1.5f;

/// Darkens its object to black and back, then destroys it and the words over it.
class AscendCover final : public Component {
public:
    void Run(Object& words, float seconds) {
        // Held as a reference that can be tested, since the words may be gone before the tween
        // ends.
        ObjectRef text(&words);
        _tween.StartTween(FloatTweenZk(seconds, EaseType::ReturnLinear, 0, 1,
                                       [this](float alpha) { Owner().GetOrAdd<CanvasGroup>().SetAlpha(alpha); })
                              .Then([this, text] {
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

void KelvAscendFlash::Flash(Object& layer, std::string_view words, float seconds) {
    Object& cover = Blank("BlackCover").Stretched().Background(kBlack).AddTo(layer);
    CanvasGroup& group = cover.GetOrAdd<CanvasGroup>();
    group.SetBlocksRaycasts(false);
    // Starts clear, so the sheet does not show solid black before the tween first sets the alpha.
    group.SetAlpha(0);
    // Added after the cover, so it lies above it, and outside the cover's group, so the fade
    // leaves the words at full strength.
    Object& text =
        Line(std::string(words)).FontSize(Theme::kDisplayTypeSize).Centered().Tint(kWhite).Stretched().AddTo(layer);
    text.GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    cover.Add<AscendCover>().Run(text, seconds);
}

void KelvAscendFlash::Show(StackRef stack) {
    Flash(PersistantDialogsOf(stack), "Ascention!", kAscendFlashSeconds);
}

}  // namespace quorvel
