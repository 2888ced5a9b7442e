/*
 * Draws a prize wheel, lets the player turn it, and runs the dialog around it from launch to
 * result. A spin goes in a fixed order: an advert, the server's reply, a refresh of the player,
 * then a target angle handed to the spinner, which refuses to turn until then. The prize is
 * therefore settled before the wheel moves, and the animation only leads to it. The picture, the
 * target and the spinner share one convention: a stretch's angles are the wheel rotations that
 * bring it under the pointer. Callbacks link the steps, and the dialog may be closed between them.
 */
#include "client/screens/account/coins/coin_wheel.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/analytics.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/stage.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kArea = "CoinWheelDialog";
// Radians in one degree: multiply to turn degrees into radians, divide to go back.
constexpr float kDegrees = 0.017453292f;
constexpr float kRevolutionSpeed = 6.3587155f;
constexpr float kWheelSize = 280;
// The least time between launches the player did not ask for. After a launch at 08:00, the next
// may come at 03:00 the following day.
constexpr TimeSpan kRelaunchAfter = TimeSpan::FromHours(19);

struct ProcessState {
    // Set by every launch, requested or not, but it holds back only the unrequested ones. Empty
    // until the first launch and again after ResetApp.
    std::optional<DateTime> LastLaunch;
};

ProcessState& State() {
    return RunState<ProcessState>();
}

// Leaves a marker with the error handler. The numbered SpinBtnClicked steps follow one spin
// through its chain of callbacks, so a marker tells how far that spin had come; keep the numbers
// in running order when adding a step.
void Breadcrumb(std::string_view step) {
    ErrorHandlerVM::SetMarker1(step);
}

/// The colours of the stretches, round the wheel, from the theme's own.
constexpr Color kSliceColors[] = {Theme::kAccent,  Theme::kSuccess, Theme::kRaised, Theme::kDangerFill, Theme::kAccent,
                                  Theme::kSuccess, Theme::kRaised,  Theme::kPrize,  Theme::kDangerFill};

/// The wheel's picture: a slice for each stretch, drawn so that the wheel turned by an angle within a stretch puts
/// that stretch under the pointer at the top.
class WheelPicture final : public Component {
public:
    void Start() override { Draw(); }

private:
    void Draw() {
        // The mesh must sit on the same object as this component. Without it nothing is drawn, not
        // even the prize labels.
        auto* mesh = Owner().Get<MeshGraphic>();
        if (!mesh) {
            return;
        }
        const float radius = kWheelSize / 2;
        constexpr float kPointer = 3.1415927f / 2;
        std::vector<UIVertex> vertices;
        std::vector<std::uint32_t> indices;
        // Adds a fan of triangles: one centre vertex, then points along the rim. It expects from
        // to be less than to, since the step count comes from their difference.
        const auto slice = [&](float from, float to, const Color& color, float reach) {
            const auto center = static_cast<std::uint32_t>(vertices.size());
            vertices.push_back({.Position = {0, 0}, .UV = DrawList::kNoTexture, .Tint = color.ToBytes()});
            // One step for about every 2 degrees, and at least two. The first stretch, 44.62
            // degrees wide, gets 22 steps; the 2-degree one still gets 2.
            const int steps = std::max(2, static_cast<int>((to - from) / (2 * kDegrees)));
            for (int i = 0; i <= steps; ++i) {
                const float angle = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
                vertices.push_back({.Position = {reach * std::cos(angle), reach * std::sin(angle)},
                                    .UV = DrawList::kNoTexture,
                                    .Tint = color.ToBytes()});
                if (i > 0) {
                    // Taken after the push, so at - 1 is the newest rim point and at - 2 the one
                    // before it. The first point has no partner yet, hence the test on i.
                    const auto at = static_cast<std::uint32_t>(vertices.size());
                    indices.insert(indices.end(), {center, at - 2, at - 1});
                }
            }
        };
        // The full disc goes in first and the slices over it, so its colour shows through in the
        // gaps between stretches. The hub is added last to cover the slices' inner tips.
        slice(0, Utility::TwoPi, Theme::kBar, radius);
        int i = 0;
        for (const CoinWheelLocation& location : CoinWheelLocation::All()) {
            const Color fill = kSliceColors[i++ % 9];
            // Angles are mirrored about the pointer, and the ends swap so that from stays the
            // smaller. The stretch from 50.69 to 73.9 degrees is drawn from 16.1 to 39.31; a wheel
            // turned by 60 carries the point drawn at 30 up to 90, the top.
            slice(kPointer - location.EndRadians, kPointer - location.StartRadians, fill, radius);
            // The prize, along the middle of its stretch.
            const float middle = kPointer - (location.StartRadians + location.EndRadians) / 2;
            // A narrow stretch's prize spills over its neighbours, so it takes the prize's own colour, and stands
            // near the rim, clear of their prizes however the wheel has turned.
            const bool narrow = location.EndRadians - location.StartRadians < 10 * kDegrees;
            // With a radius of 140, a narrow stretch's label sits 120.4 from the centre and the
            // others 89.6. Only the stretches of 4.6 and 2 degrees count as narrow.
            const float at = radius * (narrow ? 0.86f : 0.64f);
            Line(SharedUtility::ToCommaString(location.CoinReward))
                .Bold()
                .FontSize(narrow ? 11 : 18)
                .Tint(narrow ? Theme::kPrize : Theme::TextOn(fill))
                .Pinned({0.5f, 0.5f}, {at * std::cos(middle), at * std::sin(middle)})
                .Named("Prize")
                .AddTo(Owner());
        }
        slice(0, Utility::TwoPi, Theme::kRaised, radius * 0.16f);
        mesh->SetMesh(std::move(vertices), std::move(indices));
    }
};

}  // namespace

// The stretches.

CoinWheelLocation::CoinWheelLocation(float startDegrees, float endDegrees, int coins,
                                     std::optional<KelvPowerType> power)
    : CoinReward(coins), StartRadians(startDegrees * kDegrees), EndRadians(endDegrees * kDegrees), PowerOpt(power) {}

std::span<const CoinWheelLocation> CoinWheelLocation::All() {
    // Angles are given in degrees here and turned into radians by the constructor. Coins and power
    // together are what a server prize is matched on, so a changed pair here no longer matches the
    // old prize. Two stretches carry the same pair, 4 coins with SuperchargeMine5m, and either may
    // be the stop. The list is static, so pointers to its entries stay valid.
    static const std::vector<CoinWheelLocation> all = {
        {0.23f, 44.85f, 7, KelvPowerType::RemoveFog25},
        {50.69f, 73.9f, 10, KelvPowerType::InspireMercenaries},
        {74.2f, 154.3f, 1, KelvPowerType::FreeCache},
        {154.9f, 159.5f, 50, std::nullopt},
        {159.9f, 226.8f, 2, KelvPowerType::SuperchargeArmyCamp5m},
        {227.6f, 273.5f, 5, KelvPowerType::AdvanceTimeHour},
        {274, 323.6f, 4, KelvPowerType::SuperchargeMine5m},
        {324.1f, 326.1f, 1000, std::nullopt},
        {326.6f, 359.5f, 4, KelvPowerType::SuperchargeMine5m},
    };
    return all;
}

bool CoinWheelLocation::Equals(int coinRewards, std::optional<KelvPowerType> power) const {
    // Both parts must agree, and an absent power matches only an absent power: 50 coins with a
    // power is not the 50-coin stretch.
    return CoinReward == coinRewards && PowerOpt == power;
}

// The spinner.

void CoinWheelSpinner::Start() {
    // Puts the stored angle on the transform, which until now may not show it.
    SetRadians(_currentRadians);
}

// Takes one kRevolutionSpeed off the speed for each further turn until no more than that is left.
// The count is raised before the first test, so the least is 2 turns. A velocity of 10 drops to
// about 3.64 at once, giving 2 turns in 5.8 seconds; 20 drops to 13.64, 7.28 and 0.92, giving 4
// turns in 7.6 seconds. Negative speeds count the same way.
CoinWheelSpinner::Spin CoinWheelSpinner::CalculateSpin(float velocity, bool freeSpin) {
    int revolutions = 1;
    float v = velocity;
    while (true) {
        ++revolutions;
        // Caps an official spin at 9 turns, not 8, because the count has already been raised when
        // it is tested. A velocity of 100 ends here with 9 turns and 12.1 seconds. A free spin has
        // no cap.
        if (!freeSpin && revolutions > 8) {
            break;
        }
        v += v >= 0 ? -kRevolutionSpeed : kRevolutionSpeed;
        if (std::abs(v) <= kRevolutionSpeed) {
            break;
        }
    }
    return {revolutions, 4 + 0.9f * static_cast<float>(revolutions)};
}

void CoinWheelSpinner::SetTarget(float targetRadians, Action spinStarted, Action spinCompleted) {
    // A target can be set only once for each time in the Started state, which Build sets up.
    // Moving on to WaitingForSpin is what lets the player turn the wheel.
    Assert::Fatal(_state == CoinWheelSpinnerState::Started, "Not started");
    OfficialSpinEndPosition = targetRadians;
    _spinStartedCB = std::move(spinStarted);
    _spinCompletedCB = std::move(spinCompleted);
    _state = CoinWheelSpinnerState::WaitingForSpin;
}

void CoinWheelSpinner::SetRadians(float radians) {
    const float normalized = Utility::NormalizeAngle(radians);
    const float spoke = Utility::TwoPi / static_cast<float>(NumAudioSpokes);
    // Beeps when the wheel enters another spoke, so this must compare with the old angle before it
    // is replaced. With 30 spokes each covers 12 degrees: 11 to 13 beeps, 13 to 20 does not. A
    // jump over several spokes in one call still beeps once.
    if (static_cast<int>(normalized / spoke) != static_cast<int>(_currentRadians / spoke)) {
        Audio::PlayCoinWheelBeep();
    }
    _currentRadians = normalized;
    Owner().Transform().SetLocalAngle(normalized / kDegrees);
}

void CoinWheelSpinner::StartSpin(float velocity) {
    Assert::Fatal(_state == CoinWheelSpinnerState::WaitingForSpin || FreeSpin, "state={}", EnumName(_state));
    // Too slow to count: the wheel merely coasts in Update, and the state stays as it was, so the
    // player can try again.
    if (std::abs(velocity) < OfficialSpinThreshhold) {
        Logging::Log("CoinWheelSpinner", "Started non-official spin. vel={}", velocity);
        _velocity = velocity;
        return;
    }
    const Spin spin = CalculateSpin(velocity, FreeSpin);
    _officialSpinStartTime = TimeZk::Monotonic();
    // Normalized so that turns left over from earlier movement do not add to the distance
    // travelled.
    _officialSpinStartPosition = Utility::NormalizeAngle(_currentRadians);
    _officialSpinNumRevolutions = spin.Revolutions;
    _officialSpinDurationInSeconds = spin.DurationSeconds;
    const float turns = Utility::TwoPi * static_cast<float>(spin.Revolutions);
    // Whole turns are added in the direction of the fling, so the resting angle is the target
    // either way. From 1 to a target of 2 with 2 turns, the end is 14.57 going forwards and -10.57
    // going backwards.
    _officialSpinEndPositionAdjustedForRevolutions = OfficialSpinEndPosition + (velocity >= 0 ? turns : -turns);
    _state = CoinWheelSpinnerState::StartedOfficialSpin;
    // From here the clock sets the angle, so no coasting speed may remain to move the wheel as
    // well.
    _velocity = 0;
    Logging::Log("CoinWheelSpinner", "Started official spin. vel={} start={} target={} revs={} dur={}", velocity,
                 _officialSpinStartPosition, _officialSpinEndPositionAdjustedForRevolutions, spin.Revolutions,
                 spin.DurationSeconds);
    if (_spinStartedCB) {
        _spinStartedCB();
    }
}

float CoinWheelSpinner::CalculateCurrentPosition() const {
    Assert::Fatal(_state == CoinWheelSpinnerState::StartedOfficialSpin, "Not spinning");
    const float t = static_cast<float>((TimeZk::Monotonic() - _officialSpinStartTime).TotalSeconds()) /
                    _officialSpinDurationInSeconds;
    // A fifth-power ease-out: 0 at the start, about 0.97 at half time and 1 at the end. The wheel
    // sets off fast and creeps for the last part. It holds only for t up to 1, which Update checks
    // before calling.
    const float eased = std::pow(t - 1, 5.f) + 1;
    return _officialSpinStartPosition +
           (_officialSpinEndPositionAdjustedForRevolutions - _officialSpinStartPosition) * eased;
}

std::optional<float> CoinWheelSpinner::AngleAt(Vector2 screenPoint) const {
    // Measured in the parent's space, because the wheel's own space turns with it and a drag would
    // then feed back into its own angle.
    const Vector2 local = Owner().Parent() ? Owner().Parent()->RectTransform().ScreenToLocal(screenPoint)
                                           : Owner().RectTransform().ScreenToLocal(screenPoint);
    // Close to the centre a tiny movement swings the angle widely, so such points give no angle.
    // The distance is compared squared, which saves a root.
    if (local.x * local.x + local.y * local.y < MinimumFromCenter * MinimumFromCenter) {
        return std::nullopt;
    }
    return std::atan2(local.y, local.x);
}

bool CoinWheelSpinner::OnPointerDown(const PointerEvent& event) {
    if (!CanTurn()) {
        return false;
    }
    Logging::Log("CoinWheelSpinner", "OnInitializePotentialDrag");
    // Empty when the press is too near the centre; the drag that follows then turns nothing.
    _potentialDragRadians = AngleAt(event.Position);
    _clickStart = TimeZk::Monotonic();
    _clickPos = event.Position;
    _velocity = 0;
    // A free wheel may be spun again and again, whatever became of the last spin.
    if (FreeSpin) {
        // Leaving StartedOfficialSpin also stops Update from driving the wheel, so a press halts a
        // free wheel in the middle of a spin.
        _state = CoinWheelSpinnerState::WaitingForSpin;
    }
    return true;
}

void CoinWheelSpinner::OnPointerUp(const PointerEvent& event) {
    // A free wheel turns only by a fling, so that a tap to stop it does not spin it again.
    if (!CanTurn() || _draggingRadians || FreeSpin) {
        _potentialDragRadians.reset();
        return;
    }
    const Vector2 moved = event.Position - _clickPos;
    const double milliseconds = (TimeZk::Monotonic() - _clickStart).TotalMilliseconds();
    const float magnitude = moved.x * moved.x + moved.y * moved.y;
    // A tap lasts under 100 ms and moves less than 10 units, as magnitude is the squared distance.
    // It spins at 10, above the default threshold of 3, so it starts an official spin of 2 turns.
    if (milliseconds < 100 && magnitude < 100) {
        Logging::Log("CoinWheelSpinner", "Detected click.  mag={} time={}ms", magnitude, milliseconds);
        StartSpin(10);
    }
    _potentialDragRadians.reset();
}

bool CoinWheelSpinner::OnBeginDrag(const PointerEvent&) {
    if (!CanTurn()) {
        return false;
    }
    Logging::Log("CoinWheelSpinner", "OnBeginDrag");
    if (_potentialDragRadians) {
        // Keeps the offset between finger and wheel, so the wheel does not jump to the finger.
        // Pressed at 1.0 with the wheel at 0.3, the offset is 0.7; a finger at 1.5 then puts the
        // wheel at 0.8.
        _draggingRadians = *_potentialDragRadians - _currentRadians;
        _potentialDragRadians.reset();
    }
    return true;
}

void CoinWheelSpinner::OnDrag(const PointerEvent& event) {
    if (!CanTurn() || !_draggingRadians) {
        return;
    }
    if (const auto angle = AngleAt(event.Position)) {
        SetRadians(*angle - *_draggingRadians);
    }
}

void CoinWheelSpinner::OnEndDrag(const PointerEvent&) {
    // Cleared even when the wheel can no longer turn, as are the samples below, so that nothing of
    // this drag leaks into the next.
    _draggingRadians.reset();
    if (CanTurn() && _movements.size() >= 2) {
        const auto& newest = _movements.front();
        const auto& oldest = _movements.back();
        const double flingTime = (newest.second - oldest.second).TotalMilliseconds();
        Assert::Fatal(flingTime >= 0, "flingTime negative");
        const float movement = FlingMovement();
        // The turn between the two oldest samples, scaled by the span of all samples in
        // milliseconds over FlingFactor. A turn of 0.2 with a span of 100 ms gives 0.2 * 20 = 4,
        // enough for an official spin; 0.1 gives 2, which only coasts.
        const float velocity = movement * (static_cast<float>(flingTime) / FlingFactor);
        std::string samples;
        for (auto each = _movements.rbegin(); each != _movements.rend(); ++each) {
            samples += (samples.empty() ? "" : ",") + fmt::format("{}", each->first);
        }
        Logging::Log("CoinWheelSpinner", "Starting fling.  _movements={}  flingVel={} flingTime={}ms velocity={}",
                     samples, movement, flingTime, velocity);
        StartSpin(velocity);
    }
    _movements.clear();
}

float CoinWheelSpinner::FlingMovement() const {
    Assert::Fatal(_movements.size() >= 2, "Fewer than 2 movements");
    // Samples are stored newest first, so the oldest is at the back and the next one just before
    // it.
    return Utility::AngleDistance(_movements.back().first, _movements[_movements.size() - 2].first);
}

void CoinWheelSpinner::Update() {
    Breadcrumb("CoinWheelSpinner.Update");
    const float frame = Stage::Current().DeltaTime();
    if (CanTurn()) {
        // Holding the button stops a coasting wheel. Once it is up, a press that never became a
        // drag is forgotten.
        if (Input().IsButtonHeld()) {
            _velocity = 0;
        } else {
            _potentialDragRadians.reset();
        }
        if (_draggingRadians) {
            const TimeSpan now = TimeZk::Monotonic();
            // One sample per frame, taken even while the finger rests, so a wheel held still
            // before release gets no speed.
            _movements.insert(_movements.begin(), {_currentRadians, now});
            // Drops samples older than 100 ms but never goes below three, so that slow frames
            // still leave enough to measure a fling.
            while (_movements.size() > 3 && now - _movements.back().second > TimeSpan::FromMilliseconds(100)) {
                _movements.pop_back();
            }
        } else if (_velocity != 0) {
            SetRadians(_currentRadians + _velocity * frame);
            // Loses speed in proportion to itself, to a little over a third after each second. A
            // coast from 2 falls below the 0.05 cut-off after roughly 3.7 seconds.
            _velocity *= 1 - frame;
            if (std::abs(_velocity) < 0.05f) {
                _velocity = 0;
            }
        }
    }
    if (_state == CoinWheelSpinnerState::StartedOfficialSpin) {
        if ((TimeZk::Monotonic() - _officialSpinStartTime).TotalSeconds() <= _officialSpinDurationInSeconds) {
            SetRadians(CalculateCurrentPosition());
        } else {
            Logging::Log("CoinWheelSpinner", "Official spin done");
            // Changed before the callback runs, so the callback sees a finished spin and the next
            // frame does not report it again.
            _state = CoinWheelSpinnerState::CompletedOfficialSpin;
            if (_spinCompletedCB) {
                _spinCompletedCB();
            }
        }
    }
}

// The result.

CoinWheelResultDialog::CoinWheelResultDialog(StackRef stack, SpinWheelReturn result, Action okayClicked)
    : Dialog(stack), _result(result), _okayClicked(std::move(okayClicked)) {}

std::string CoinWheelResultDialog::MainText(const SpinWheelReturn& result, int coinsHeld) {
    return fmt::format("Congratulations!  You won {} coin{}!\n\nYou now hold {} coin{}",
                       SharedUtility::ToCommaString(result.CoinsWon), result.CoinsWon == 1 ? "" : "s",
                       SharedUtility::ToCommaString(coinsHeld), coinsHeld == 1 ? "" : "s");
}

void CoinWheelResultDialog::Build() {
    // With no player signed in, the text shows a holding of 0 rather than failing.
    const Player* player = SignIn::CurrentPlayerOpt();
    DialogFrame(
        "You won!", {},
        Column(
            IconTile("toll", Tone::Warning, Theme::kFeatureIconSize + Theme::kItemGap).Hug(Placement::Center),
            Paragraph({MainLabel, MainText(_result, player ? player->CachedAvailableCoins : 0)}).Centered(),
            Row(Glyph("bolt"),
                Paragraph({PowerLabel, _result.Power ? "You also got a " + CoinWheelDialog::PowerName(*_result.Power) +
                                                           " Power!  Use this in Quorvel Idle"
                                                     : ""})
                    .Grow())
                .As(PowerRow)
                .Hidden(!_result.Power))
            .Gap(Theme::kGroupGap),
        Actions(PrimaryButton(OkayBtn, "Okay")));
    OkayBtn->Clicked.Add(*this, [this] { OnBackButton(); });
}

bool CoinWheelResultDialog::OnBackButton() {
    // Copied out before closing, so that the call below does not depend on this dialog's members
    // outliving CloseDialog.
    const Action then = _okayClicked;
    CloseDialog();
    if (then) {
        then();
    }
    return true;
}

// The dialog.

CoinWheelDialog::CoinWheelDialog(StackRef stack, std::optional<Session> sessionOpt)
    : Dialog(stack), _sessionOpt(std::move(sessionOpt)) {}

bool& CoinWheelDialog::EnabledInAutomatedTests() {
    // A reference to the adverts manager's own flag, so writing through it changes the setting
    // there.
    return AdsManager::Installed().CoinWheelInAutomatedTests;
}

bool CoinWheelDialog::Eligible() {
    return AdsManager::CoinWheelEligible();
}

// The conditions that bind even a requested launch. The order matters: the player is looked at
// only once the app has started, and the advert comes last because a test run or the caller may
// waive it.
std::optional<std::string> CoinWheelDialog::CanLaunch(bool launchEvenIfAdIsNotAvailable) {
    if (!App().Started()) {
        return "No launch since not started";
    }
    if (!Eligible()) {
        return "No launch since not eligible";
    }
    if (!SignIn::CurrentPlayer().CanSpinWheel) {
        return "No launch since player can't spin";
    }
    if (AdsManager::RewardedInterstitialIsLoaded() || ConfigurationVM::IsAutomatedTest() ||
        launchEvenIfAdIsNotAvailable) {
        return std::nullopt;
    }
    return "No launch since an ad is not available";
}

bool CoinWheelDialog::CheckLaunch(StackRef stack, std::optional<Session> sessionOpt, bool explicitlyRequested,
                                  bool launchEvenIfAdIsNotAvailable) {
    Breadcrumb("CoinWheelDialog.CheckLaunch");
    std::optional<std::string> refusal = CanLaunch(launchEvenIfAdIsNotAvailable);
    Object& layer = PersistantDialogsOf(stack);
    if (!refusal && layer.GetInChildren<CoinWheelDialog>()) {
        refusal = "No launch since it's already up";
    }
    // The checks below are only about not intruding, so a launch the player asked for skips them.
    // It is still refused by CanLaunch or when a wheel is already up.
    if (!refusal && !explicitlyRequested) {
        const ProcessState& state = State();
        if (!layer.GetAllInChildren<Dialog>().empty()) {
            refusal = "No launch since persistant dialogs already exist";
        } else if (!ConfigurationVM::IsAutomatedTest() && state.LastLaunch &&
                   TimeZk::Now() - *state.LastLaunch < kRelaunchAfter) {
            refusal = "No launch since we launched recently";
        } else if (SignIn::HasFlag(PlayerFlags::NeverPopsUpCoinWheel)) {
            // SinceStarted is read only here, after CanLaunch has found the app started.
            refusal = "No launch due to player flag";
        } else if (App().SinceStarted->Elapsed() < TimeSpan::FromSeconds(10)) {
            // The hook is asked twice, once to test and once for the reason, so it must give the
            // same answer both times. A hook that is not installed is passed over.
            refusal = "No launch since app just started up";
        } else if (const auto& busy = Installed().BusyElsewhere; busy && busy(stack)) {
            refusal = busy(stack);
        } else if (const auto& kelv = Installed().KelvInStack; kelv && kelv(stack)) {
            refusal = "No launch since kelv is in the stack";
        }
    }
    if (refusal) {
        Logging::Log(kArea, "{}", *refusal);
        return false;
    }
    Logging::Log(kArea, "Launching");
    State().LastLaunch = TimeZk::Now();
    ShowDialog<CoinWheelDialog>(layer, stack, std::move(sessionOpt));
    return true;
}

CoinWheelDialog::Hooks& CoinWheelDialog::Installed() {
    return RunState<Hooks>();
}

void CoinWheelDialog::ResetApp() {
    State() = {};
}

std::string CoinWheelDialog::PowerName(KelvPowerType power) {
    switch (power) {
        case KelvPowerType::AdvanceTimeHour: return "Advance Time 1 Hour";
        case KelvPowerType::SuperchargeArmyCamp5m: return "Supercharge Army Camps";
        case KelvPowerType::SuperchargeMine5m: return "Supercharge Mines";
        case KelvPowerType::FreeCache: return "Free Cache";
        case KelvPowerType::MarketRaid50: return "Market Raid";
        case KelvPowerType::RemoveFog25: return "Remove Fog";
        case KelvPowerType::InspireMercenaries: return "Inspire Mercenaries";
        case KelvPowerType::SkipLevel: return "Skip Level";
        case KelvPowerType::MultiLevel: return "Multi Level";
    }
    // Reached by a power with no case above, which then shows its enum name.
    return EnumName(power);
}

void CoinWheelDialog::Build() {
    Handle<MeshGraphic> mesh;
    DialogFrame(
        "Coin wheel", {},
        Column(
            Paragraph("Watch a short video, then spin the wheel to win free coins.").Centered(),
            Overlay(
                Blank("Wheel").Size(kWheelSize, kWheelSize).With<MeshGraphic>().With<WheelPicture>(),
                Glyph("arrow_drop_down", Theme::kFeatureIconSize).Tint(Theme::kStrongText).Pinned({0.5f, 1}, {0, 16}))
                .Size(kWheelSize, kWheelSize)
                .Hug(Placement::Center),
            Notice("Drag or tap the wheel to spin it!", Tone::Accent).As(SpinInstructionContainer))
            .Gap(Theme::kGroupGap),
        Actions(GhostButton(NotNowBtn, "Not now"), PrimaryButton(SpinBtn, "Spin").WithIcon("casino")));
    // The wheel object exists only once DialogFrame has built the tree, so the spinner has to be
    // added after it.
    Spinner = Owner().Find("Wheel")->Add<CoinWheelSpinner>();
    Analytics::Track("CoinWheelDialog/Init");
    SpinBtn->Clicked.Add(*this, [this] { SpinBtnClicked(); });
    NotNowBtn->Clicked.Add(*this, [this] { NotNowBtnClicked(); });
    Spinner->SetState(CoinWheelSpinnerState::Started);
    SpinInstructionContainer->SetActive(false);
}

void CoinWheelDialog::ShowButtons(bool shown) {
    SpinBtn->Owner().SetActive(shown);
    NotNowBtn->Owner().SetActive(shown);
}

void CoinWheelDialog::SpinBtnClicked() {
    Analytics::Track("CoinWheelDialog/SpinBtnClicked");
    // Hidden for the whole wait, so a second tap cannot start another advert or request. They
    // return if there was no advert or the request failed; after a success they stay hidden, which
    // keeps Spun to one run per dialog.
    ShowButtons(false);
    AdManagerVM::Launch(
        AdLaunchedFrom::CoinWheel, AdTypeEnum::Rewarded, [self = Handle<CoinWheelDialog>(*this)](bool watched) {
            // The dialog can be closed while the advert runs, so the handle is tested before
            // anything of the dialog is touched.
            if (!self) {
                Logging::Log(kArea, "Canceling since we're disposed");
                Analytics::Track("CoinWheelDialog/Disposed");
                return;
            }
            Breadcrumb("SpinBtnClicked.1");
            if (!watched) {
                Analytics::Track("CoinWheelDialog/NoAdAvailable");
                AlertVM::DoPopup(self->Stack(), "Sorry, no ad was available.  Please try again later.");
                self->ShowButtons(true);
                return;
            }
            Analytics::Track("CoinWheelDialog/Spin");
            Breadcrumb("SpinBtnClicked.2");
            CoinWheelDialog& dialog = *self;
            Message::SpinWheelAsync(
                SignIn::AuthOpt(), dialog._sessionOpt.has_value(),
                WaitDialogVM::During(dialog.Stack(), "Please wait...", "SpinWheel",
                                     dialog.Bind([&dialog](Reply<std::optional<SpinWheelReturn>> reply) {
                                         Breadcrumb("SpinBtnClicked.3");
                                         if (reply.Error) {
                                             // Done before the error is sorted out, because
                                             // ThrowIfError leaves this callback and the player
                                             // would have no buttons left.
                                             dialog.ShowButtons(true);
                                             if (reply.Is(ErrorTypes::CannotSpinWheel)) {
                                                 AlertVM::DoPopup(dialog.Stack(),
                                                                  "Sorry, you aren't eligible for your "
                                                                  "next wheel spin yet.  Try back later.");
                                                 return;
                                             }
                                             reply.ThrowIfError();
                                         }
                                         Breadcrumb("SpinBtnClicked.4");
                                         const SpinWheelReturn result = reply.Require();
                                         // Kept at once, so that leaving before the wheel stops does not lose it.
                                         if (result.Power && dialog._sessionOpt &&
                                             dialog._sessionOpt->AddPowerAndSave) {
                                             dialog._sessionOpt->AddPowerAndSave(*result.Power);
                                         }
                                         // The player is refreshed before the wheel is released,
                                         // so the result dialog reads the holding from the
                                         // refreshed player.
                                         SignInUtility::RefreshPlayer(
                                             dialog.Stack(), dialog.Bind([&dialog, result] { dialog.Spun(result); }));
                                     })));
        });
}

void CoinWheelDialog::Spun(const SpinWheelReturn& result) {
    Breadcrumb("SpinBtnClicked.5");
    std::vector<const CoinWheelLocation*> matching;
    for (const CoinWheelLocation& location : CoinWheelLocation::All()) {
        if (location.Equals(result.CoinsWon, result.Power)) {
            matching.push_back(&location);
        }
    }
    if (matching.empty()) {
        // The prize is granted already: show it, though the wheel has no stretch for it.
        Logging::Log(kArea, "No {} {}", result.CoinsWon, result.Power ? EnumName(*result.Power) : "");
        // The spinner gets no target on this path and stays locked.
        ShowResult(result);
        return;
    }
    SpinInstructionContainer->SetActive(true);
    // Usually there is one match. For 4 coins with SuperchargeMine5m there are two, and either
    // stretch may be chosen.
    const CoinWheelLocation& location = *RandomUtility::Random(matching);
    // Any angle within the stretch will do, so equal prizes do not stop at the same spot. For
    // 1,000 coins it falls between about 5.657 and 5.692 radians.
    const float target = RandomUtility::RandomNumberBetweenF(location.StartRadians, location.EndRadians);
    Logging::Log(kArea, "target={} loc={} {}", target, location.StartRadians, location.EndRadians);
    Breadcrumb("SpinBtnClicked.6");
    Spinner->SetTarget(target, Bind([this] {
                           Breadcrumb("SpinBtnClicked.7");
                           SpinInstructionContainer->SetActive(false);
                       }),
                       Bind([this, result] { ShowResult(result); }));
}

void CoinWheelDialog::ShowResult(const SpinWheelReturn& result) {
    Breadcrumb("SpinBtnClicked.8");
    Audio::PlayCoinWheelResult();
    // Okay on the result closes the wheel too. The handle is tested because the wheel may have
    // been closed already, and CloseDialog is called directly so that this is not tracked as Not
    // now.
    ShowDialog<CoinWheelResultDialog>(PersistantDialogsOf(Stack()), Stack(), result,
                                      [self = Handle<CoinWheelDialog>(*this)] {
                                          if (self) {
                                              Breadcrumb("SpinBtnClicked.9");
                                              self->CloseDialog();
                                          }
                                      });
}

void CoinWheelDialog::NotNowBtnClicked() {
    // The back key and Close come through here too, so this event counts each of those ways out,
    // not just the button.
    Analytics::Track("CoinWheelDialog/NotNowBtnClicked");
    CloseDialog();
}

bool CoinWheelDialog::OnBackButton() {
    NotNowBtnClicked();
    return true;
}

}  // namespace quorvel
