#include "client/ui/animation/tween.hpp"

#include <algorithm>

#include "client/platform/application/app_state.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"

namespace quorvel {

using namespace engine;

struct TweenRunnerZk::Run {
    Tween Steps;
    bool IsRunning = true;

    /// It counts as over first, so that its finish may start the next tween.
    void End(bool complete, bool callOnFinish) {
        if (!std::exchange(IsRunning, false)) {
            return;
        }
        const Tween ended = Steps;
        if (complete && ended.TweenValue) {
            ended.TweenValue(1);
        }
        if (callOnFinish && ended.OnFinish) {
            ended.OnFinish();
        }
    }
};

namespace {

Routine Play(std::shared_ptr<TweenRunnerZk::Run> run, bool delayOneFrame) {
    if (delayOneFrame) {
        co_yield NextFrame();
    }
    const Tween& tween = run->Steps;
    for (float elapsed = 0; run->IsRunning && tween.TweenValue && elapsed < tween.Duration;) {
        elapsed += Stage::Current().DeltaTime() * (tween.IgnoreTimeScale ? 1 : App().TimeScale);
        tween.TweenValue(std::clamp(elapsed / tween.Duration, 0.f, 1.f));
        co_yield NextFrame();
    }
    run->End(true, true);
}

}  // namespace

Tween Tween::Then(Action finish) && {
    OnFinish = [earlier = std::move(OnFinish), finish = std::move(finish)] {
        for (const Action* step : {&earlier, &finish}) {
            if (*step) {
                (*step)();
            }
        }
    };
    return std::move(*this);
}

Tween FloatTweenZk(float duration, EaseType ease, float start, float target, std::function<void(float)> changed) {
    return {duration, [=](float fraction) { changed(Ease(ease, start, target, fraction)); }};
}

Tween Vector3TweenZk(float duration, EaseType ease, Vector3 start, Vector3 target,
                     std::function<void(Vector3)> changed) {
    return FloatTweenZk(duration, ease, 0, 1, [=](float progress) { changed(glm::mix(start, target, progress)); });
}

Tween ColorTweenZk(float duration, EaseType ease, ColorTweenMode mode, const Color& start, const Color& target,
                   std::function<void(const Color&)> changed) {
    const Color end = mode == ColorTweenMode::Alpha ? start.WithAlpha(target.A)
                      : mode == ColorTweenMode::RGB ? target.WithAlpha(start.A)
                                                    : target;
    return FloatTweenZk(duration, ease, 0, 1,
                        [=](float progress) { changed(Lerp(start, end, std::clamp(progress, 0.f, 1.f))); });
}

std::function<void(Vector3)> SetLocalScale(Object& object) {
    return object.Bind([&object](Vector3 scale) { object.Transform().SetLocalScale(scale); });
}

TweenRunnerZk::~TweenRunnerZk() {
    Stop(false, false);
}

void TweenRunnerZk::StartTween(Tween tween, const Component* container, bool complete, bool delayOneFrame) {
    Stop(complete, true);
    // That finish may have started another, which this one replaces.
    Stop(complete, false);
    _run = std::make_shared<Run>(Run{std::move(tween)});
    if (container) {
        MyCoroutines::StartCo(*container, Play(_run, delayOneFrame));
    } else {
        MyCoroutines::StartCo(Play(_run, delayOneFrame));
    }
}

void TweenRunnerZk::Stop(bool complete, bool callOnFinish) {
    if (const auto run = std::exchange(_run, nullptr)) {
        run->End(complete, callOnFinish);
    }
}

bool TweenRunnerZk::IsRunning() const {
    return _run && _run->IsRunning;
}

}  // namespace quorvel
