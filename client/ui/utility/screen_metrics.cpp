/*
 * Derives the density, the kind of device and the interface scale from the current screen, and
 * applies the scale to the canvases and the drag threshold. A chosen or simulated value in the
 * run's overrides takes precedence over the derived one. A change of scale is recorded first, then
 * applied, and only then announced, so listeners find the canvases already at the new scale. The
 * frame rate is kept apart: it lives in the frame loop and is stored whenever it is set.
 */
#include "client/ui/utility/screen_metrics.hpp"

#include <algorithm>
#include <cmath>

#include "client/platform/application/app_state.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/loop/frame_loop.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr auto kMetricsArea = "SceneController";
constexpr auto kFrameRateKey = "TargetFrameRate";
constexpr float kBaselineDPI = 130;
constexpr float kCentimetresPerInch = 2.54f;
constexpr float kPhoneWidthCentimetres = 11;
constexpr float kPhoneScale = 0.75f;
constexpr float kDragThreshold = 5;

// Two phones report the density of an older model.
constexpr float kMisreportedDPI = 326;
constexpr float kTrueDPI = 460;
constexpr Vector2Int kMisreportingScreens[] = {{1284, 2778}, {1170, 2532}};

// An empty value means that the screen decides.
struct Overrides {
    std::optional<bool> IsPhone;
    std::optional<float> Scale;
    bool HasReadStorage = false;
};

const ScreenInfo& Display() {
    return Stage::Current().Screen();
}

/// The short side, then the long one.
Vector2Int Upright(Vector2Int size) {
    return {std::min(size.x, size.y), std::max(size.x, size.y)};
}

template <class T>
std::optional<T> Stored(const std::string& key) {
    const auto value = LocalStorageVM::SharedBucket()->GetValueSync(key);
    // The stored type must match exactly: a value of another type counts as absent.
    return value && std::holds_alternative<T>(*value) ? std::optional(std::get<T>(*value)) : std::nullopt;
}

std::optional<float> ChosenScale() {
    auto& overrides = RunState<Overrides>();
    // The order matters: the flag is raised only once storage is ready, so a call that comes too
    // early does not use up the single read.
    if (!overrides.Scale && LocalStorageVM::IsInited() && !std::exchange(overrides.HasReadStorage, true)) {
        // An empty optional is not greater than 0, so a missing value fails here too, before it is
        // dereferenced.
        if (const auto stored = Stored<float>(UIScale::kStorageKey); stored > 0 && std::isfinite(*stored)) {
            LoggingVM::Log(kMetricsArea, "Read UIScale from storage of {}", *stored);
            overrides.Scale = stored;
        }
    }
    return overrides.Scale;
}

}  // namespace

float Utility::DPI() {
    const bool misreports = App().Profile.System == TargetSystem::IOS && Display().Dpi == kMisreportedDPI &&
                            std::ranges::count(kMisreportingScreens, Upright(Display().Size)) > 0;
    // A screen that reports no density is taken to have the baseline one.
    return misreports ? kTrueDPI : Display().Dpi > 0 ? Display().Dpi : kBaselineDPI;
}

bool Utility::IsPhone() {
    // For example, 1284 pixels at 460 per inch are about 7.1 cm, a phone; 1080 at 130 are about
    // 21.1 cm, which is not.
    const float shortSide = static_cast<float>(Upright(Display().Size).x) * kCentimetresPerInch / DPI();
    return RunState<Overrides>().IsPhone.value_or(shortSide < kPhoneWidthCentimetres);
}

void Utility::SimulateIsPhone(bool isPhone) {
    RunState<Overrides>().IsPhone = isPhone;
}

bool Utility::IsLandscape() {
    // A square window is neither landscape nor portrait.
    return Display().Size.x > Display().Size.y;
}

bool Utility::IsPhonePortrait() {
    return IsPhone() && Display().Size.x < Display().Size.y;
}

bool Utility::IsPhoneLandscape() {
    return IsPhone() && IsLandscape();
}

float UIScale::BaseUIScale() {
    // A phone with a density of 460 gets 460 / 130 * 0.75, about 2.65; if the system's scale is 3,
    // that wins.
    return std::max(Display().Scale, Utility::DPI() / kBaselineDPI * (Utility::IsPhone() ? kPhoneScale : 1));
}

float UIScale::CanvasScale() {
    return ChosenScale().value_or(BaseUIScale());
}

void UIScale::SetCanvasScale(float scale) {
    LoggingVM::Log(kMetricsArea, "CanvasScale set to {}", scale);
    RunState<Overrides>().Scale = scale;
    Refresh();
    Shell().ScreenLayoutChanged.Raise();
}

void UIScale::FollowScreen() {
    LoggingVM::Log(kMetricsArea, "CanvasScale follows the screen");
    auto& overrides = RunState<Overrides>();
    overrides.Scale.reset();
    // Marks storage as read, or the next question for the scale could bring the stored one back.
    overrides.HasReadStorage = true;
    Refresh();
    Shell().ScreenLayoutChanged.Raise();
}

void UIScale::Refresh() {
    const float scale = CanvasScale();
    // Rounded to whole pixels, halves upwards: a scale of 1.5 gives 7.5 and so 8.
    Input().Pointers().DragThreshold = std::floor(scale * kDragThreshold + 0.5f);
    for (const SceneController* controller : SceneControllers::All()) {
        Canvas* canvas = controller->Owner().GetInParents<Canvas>();
        // Controllers may share a canvas; once it has the scale, the others leave it alone.
        if (canvas && canvas->ScaleFactor() != scale) {
            LoggingVM::Log(kMetricsArea, "Setting scale to {}.  screen={}/{} dpi={} IsPhone={}", scale,
                           Display().Size.x, Display().Size.y, Utility::DPI(), LoggingVM::Bool(Utility::IsPhone()));
            canvas->SetScaleFactor(scale);
        }
    }
}

int FrameRate::TargetFrameRate() {
    return FrameLoop::Current().TargetFrameRate;
}

void FrameRate::SetTargetFrameRate(int framesPerSecond) {
    FrameLoop::Current().TargetFrameRate = framesPerSecond;
    LocalStorageVM::SharedBucket()->SetValue(kFrameRateKey, framesPerSecond);
}

void FrameRate::Restore() {
    if (const auto stored = Stored<int>(kFrameRateKey)) {
        LoggingVM::Log(kMetricsArea, "Read stored target framerate of {}", *stored);
        FrameLoop::Current().TargetFrameRate = *stored;
    }
}

}  // namespace quorvel
