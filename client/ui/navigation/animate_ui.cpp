#include "client/ui/navigation/animate_ui.hpp"

#include "client/platform/application/app_state.hpp"
#include "client/ui/animation/easing.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr double kDurationMs = 300;
constexpr float kVariance = 0.2f;

}  // namespace

void AnimateUI::StartAnimation(Object& object, const Slide& slide, Action cont) {
    if (auto* running = object.Get<AnimateUI>()) {
        running->Remove();
    }
    const Vector3 here = object.Transform().LocalPosition();
    const float stray = slide.HasVariance ? RandomUtility::RandomNumberBetweenF(-kVariance, kVariance) : 0;
    const Vector3 offScreen{(slide.Left ? -1 : 2) * slide.FullWidth, here.y + stray * slide.FullWidth, here.z};
    const Vector3 resting = slide.AlwaysCenter ? Vector3(0) : here;

    auto& animation = object.Add<AnimateUI>();
    animation._startPosition = slide.ToPositions ? offScreen : resting;
    animation._endPosition = slide.ToPositions ? resting : offScreen;
    animation._cont = std::move(cont);
    object.Transform().SetLocalPosition(animation._startPosition);
}

void AnimateUI::StopAnimation(Object& object) {
    auto* animation = object.Get<AnimateUI>();
    if (!animation) {
        return;
    }
    const Action cont = std::move(animation->_cont);
    object.Transform().SetLocalPosition(animation->_endPosition);
    animation->Remove();
    if (cont) {
        cont();
    }
}

void AnimateUI::Update() {
    ErrorHandlerVM::SetMarker1("AnimateUI.Update");
    const double progress = _sinceStarted.Elapsed().TotalMilliseconds() * App().TimeScale / kDurationMs;
    if (progress >= 1 || App().TimeScale == 0) {
        StopAnimation(Owner());
        return;
    }
    const float eased = Ease(EaseType::EaseOutQuad, 0, 1, static_cast<float>(progress));
    Transform().SetLocalPosition(glm::mix(_startPosition, _endPosition, eased));
}

}  // namespace quorvel
