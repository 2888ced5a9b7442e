#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/input/input_handler.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/coins/coin_records.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

namespace engine {
class MeshGraphic;
}

/// A stretch of the wheel and its prize.
struct CoinWheelLocation {
    int CoinReward = 0;
    float StartRadians = 0;
    float EndRadians = 0;
    std::optional<KelvPowerType> PowerOpt;

    CoinWheelLocation(float startDegrees, float endDegrees, int coins, std::optional<KelvPowerType> power);

    /// The nine stretches, in the order round the wheel. No prize lies in the gaps between them.
    static std::span<const CoinWheelLocation> All();
    bool Equals(int coinRewards, std::optional<KelvPowerType> power) const;
};

enum class CoinWheelSpinnerState { Started, WaitingForSpin, StartedOfficialSpin, CompletedOfficialSpin };

/// The wheel under the player's finger. It may be turned only once the server has chosen where it stops; a fling
/// fast enough is the official spin, which comes to rest inside the chosen stretch.
class CoinWheelSpinner final : public engine::InputHandler {
public:
    static constexpr float MinimumFromCenter = 20;

    bool FreeSpin = false;
    int NumAudioSpokes = 30;
    float OfficialSpinThreshhold = 3;
    float FlingFactor = 5;
    float OfficialSpinEndPosition = 0;

    CoinWheelSpinnerState State() const { return _state; }
    void SetState(CoinWheelSpinnerState state) { _state = state; }
    float CurrentRadians() const { return _currentRadians; }
    float Velocity() const { return _velocity; }

    void SetTarget(float targetRadians, Action spinStarted, Action spinCompleted);
    void StartSpin(float velocity);
    void SetRadians(float radians);

    struct Spin {
        int Revolutions = 0;
        float DurationSeconds = 0;
    };
    /// How many extra turns a spin at this speed makes, and how long it takes.
    static Spin CalculateSpin(float velocity, bool freeSpin = false);
    /// The turn from the oldest sample of a drag to the next, from -π to π.
    float FlingMovement() const;
    /// The eased angle of an official spin.
    float CalculateCurrentPosition() const;

private:
    void Start() override;
    void Update() override;
    bool OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;
    bool OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    bool CanTurn() const { return FreeSpin || _state == CoinWheelSpinnerState::WaitingForSpin; }
    /// The angle of the pointer about the wheel's centre, if it is far enough from it.
    std::optional<float> AngleAt(engine::Vector2 screenPoint) const;

    float _currentRadians = 0;
    CoinWheelSpinnerState _state = CoinWheelSpinnerState::Started;
    std::optional<float> _potentialDragRadians, _draggingRadians;
    std::vector<std::pair<float, TimeSpan>> _movements;
    float _velocity = 0;
    TimeSpan _clickStart;
    engine::Vector2 _clickPos{0, 0};
    TimeSpan _officialSpinStartTime;
    float _officialSpinDurationInSeconds = 0;
    float _officialSpinStartPosition = 0;
    float _officialSpinEndPositionAdjustedForRevolutions = 0;
    int _officialSpinNumRevolutions = 0;
    Action _spinStartedCB, _spinCompletedCB;
};

/// What the spin won.
class CoinWheelResultDialog final : public Dialog {
public:
    CoinWheelResultDialog(StackRef stack, SpinWheelReturn result, Action okayClicked);

    engine::ButtonRef OkayBtn;
    engine::LabelRef MainLabel, PowerLabel;
    engine::ObjectRef PowerRow;

    static std::string MainText(const SpinWheelReturn& result, int coinsHeld);

    /// The back key does what Okay does.
    bool OnBackButton() override;

private:
    void Build() override;

    SpinWheelReturn _result;
    Action _okayClicked;
};

/// The wheel of free coins: after an advert the server picks the prize, and the player spins the wheel to it.
class CoinWheelDialog final : public Dialog {
public:
    /// An open Idle session, which keeps a power that the wheel wins.
    struct Session {
        std::function<void(KelvPowerType)> AddPowerAndSave;
    };

    /// What only the layers above know: why not to interrupt the player now, as in the middle of a turn.
    struct Hooks {
        std::function<std::optional<std::string>(StackRef)> BusyElsewhere;
        /// Whether the Idle mode's menu or a session of it is on the stack.
        std::function<bool(StackRef)> KelvInStack;
    };
    static Hooks& Installed();

    CoinWheelDialog(StackRef stack, std::optional<Session> sessionOpt);

    engine::Handle<CoinWheelSpinner> Spinner;
    engine::ButtonRef SpinBtn, NotNowBtn;
    engine::ObjectRef SpinInstructionContainer;

    static bool Eligible();
    static bool& EnabledInAutomatedTests();
    /// Nothing when the wheel may open, else why not.
    static std::optional<std::string> CanLaunch(bool launchEvenIfAdIsNotAvailable);
    static bool CheckLaunch(StackRef stack, std::optional<Session> sessionOpt, bool explicitlyRequested,
                            bool launchEvenIfAdIsNotAvailable);
    static void ResetApp();
    static std::string PowerName(KelvPowerType power);

    void SpinBtnClicked();
    void NotNowBtnClicked();
    /// The back key does what Not now does.
    bool OnBackButton() override;
    /// The server's prize: where the wheel is to stop, or the result at once when the wheel has no such prize.
    void Spun(const SpinWheelReturn& result);

private:
    void Build() override;
    void Close() override { NotNowBtnClicked(); }
    void ShowResult(const SpinWheelReturn& result);
    void ShowButtons(bool shown);

    std::optional<Session> _sessionOpt;
};

}  // namespace quorvel
