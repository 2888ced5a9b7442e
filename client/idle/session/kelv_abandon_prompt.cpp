/*
 * Decides whether giving up a level needs the player's word, and draws a brief flash. Show first
 * turns away sessions it has nothing to ask about, then either runs the callback at once or puts
 * it behind the first button of a prompt; its result tells whether it took the request on, not
 * whether the player agreed. The flash is separate: a full-size object whose component fades it
 * and then removes it.
 */
#include "client/idle/session/kelv_abandon_prompt.hpp"

#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {

using namespace engine;

namespace {
/// A level this young, with nothing taken, is given up without asking.
constexpr double kJustBegunSeconds = 60;
constexpr float kFlashSeconds = 0.6f;
}  // namespace

bool KelvAbandonPrompt::Show(StackRef stack, const std::string& header, const std::shared_ptr<KelvSession>& session,
                             bool showEvenIfNoneCaptured, std::function<void()> confirmed) {
    if (!session || !session->LevelID) {
        return false;
    }
    const KelvSessionPlayer& player = session->SP();
    if (player.TerritoriesOwned().size() >= session->Map().Territories.size()) {
        return false;
    }
    // all_of is true for an empty set, so a player who holds no territory passes as well.
    const bool onlyStart = std::ranges::all_of(
        player.TerritoriesOwned(), [&](TerritoryIDType t) { return session->Level().StartingTerritories.contains(t); });
    // Here the callback runs before Show returns. It must hold something callable, since calling
    // an empty std::function throws.
    if (!showEvenIfNoneCaptured && onlyStart && session->Age < kJustBegunSeconds) {
        confirmed();
        return true;
    }
    const double ap = KelvPlayerVM::PartialAPForAbandoning(*session);
    AlertVM::DoPrompt(stack, {.Message = header + "\n\nYou will receive " + ZkUtility::FormatFloat(ap, 2) +
                                         " AP for the progress you made in " + session->Level().Name + ".",
                              .Buttons = {"Abandon level", "Cancel"},
                              .Destructive = 0,
                              .Chosen = [confirmed = std::move(confirmed)](int button) {
                                  // Button 0 is the one that abandons, the same index that
                                  // Destructive names, so the order of Buttons cannot change
                                  // alone.
                                  if (button == 0) {
                                      confirmed();
                                  }
                              }});
    return true;
}

namespace {

/// Fades its object out and then destroys it.
class FadeAway final : public Component {
public:
    void Fade(float seconds) {
        // The owner is destroyed only in the follow-up, because this component and its tween
        // belong to it.
        _tween.StartTween(FloatTweenZk(seconds, EaseType::EaseOutQuad, 1, 0,
                                       [this](float alpha) { Owner().GetOrAdd<CanvasGroup>().SetAlpha(alpha); })
                              .Then([this] { Owner().Destroy(); }),
                          this);
    }

private:
    TweenRunnerZk _tween;
};

}  // namespace

void KelvAbandonPrompt::AscendFlash(StackRef stack) {
    Object& flash = Blank("AscendFlash").Stretched().Background(Theme::kStrongText).AddTo(GenericContainerOf(stack));
    // The flash covers the whole container while it fades, so clicks must pass through to what
    // lies beneath.
    flash.GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    flash.Add<FadeAway>().Fade(kFlashSeconds);
}

}  // namespace quorvel
