#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

class SceneController;
struct Achievement;

/// Shows the toasts that the server attaches to its replies: point awards as notices stacked from the top of each
/// tab that shows their game, level-ups and unlocked templates as dialogs. Each is shown once, then acknowledged.
namespace ToastManager {

/// Where the first notice of a tab goes, down from its top.
inline constexpr float InitialOffset = 7;
/// How many notices a tab shows at once. Those that arrive beyond it wait, and follow in turns of as many once the
/// showing ones have closed, so that a burst of awards never reaches far down over the dialogs of the screen beneath.
inline constexpr int MostShownAtOnce = 2;

void Init();
void ShowToasts(const std::vector<Toast>& toasts);
/// Those that show the toast's game, or the one in front for a toast of no game.
std::vector<SceneController*> ControllersForToast(const Toast& toast);

}  // namespace ToastManager

/// A notice of points awarded, which closes by itself.
class ToastDialog final : public Dialog {
public:
    static constexpr int kShowForMilliseconds = 5000;

    /// Throws for a toast that is not a point award.
    ToastDialog(StackRef stack, const Toast& toast, Action closedCB);

    /// Opens it `yOffset` below the top of its layer, and returns its height.
    float InitPosition(float yOffset);
    void Timeout();

    static const Achievement* IsAchievement(const PointsAwarded& award);

    engine::IconRef TrophyImage;
    engine::IconRef AchievementImage;
    engine::IconRef PointsUpArrow;
    engine::LabelRef ToastText;
    engine::MeterRef ProgressBar;

private:
    void Build() override;

    PointsAwarded _award;
    Action _closedCB;
};

}  // namespace quorvel
