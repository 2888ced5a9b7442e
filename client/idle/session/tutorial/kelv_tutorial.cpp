#include "client/idle/session/tutorial/kelv_tutorial.hpp"

#include <algorithm>
#include <span>

#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/navigation/animate_ui.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/facades/feedback.hpp"

namespace quorvel {

using namespace engine;

namespace {
constexpr double kQuietStartAge = 3;
/// The room that a lesson's balloon takes above the point it aims at, in points, and the camera's flight to give it.
constexpr float kRoomForBalloon = 170;
constexpr float kFramingSeconds = 0.6f;
constexpr float kFramingBuffer = 150;

/// Aims the chain's balloons once in every frame that runs, so that they follow the map and the tabs as those move,
/// without waking a screen at rest: the steps' completion is also checked after every step of the clock.
class TutorialAim final : public Component {
public:
    explicit TutorialAim(std::function<bool()> update) : _update(std::move(update)) {}

private:
    void Update() override {
        if (_running) {
            _running = _update();
        }
    }

    bool _running = true;

    std::function<bool()> _update;
};

std::optional<Rect> RectOf(const ButtonRef& button) {
    if (!button || !button->Owner().IsActiveInHierarchy()) {
        return std::nullopt;
    }
    const RectTransform& rect = button->Owner().RectTransform();
    return rect.FlatToScreen().Bounds(rect.LocalRect());
}

TerritoryIDType FindTerritory(const MapDetails& map, const std::string& name) {
    std::optional<TerritoryIDType> found;
    for (const auto& [id, details] : map.Territories) {
        if (details.Name == name) {
            Assert::Fatal(!found, "Two territories named {}", name);
            found = id;
        }
    }
    Assert::Fatal(found.has_value(), "No territory named {}", name);
    return *found;
}

}  // namespace

bool& KelvTutorial::ShowedContinueBalloon() {
    static bool showed = false;
    return showed;
}

KelvTutorial::KelvTutorial(KelvSessionScene& root) : _root(root) {
    _active = root.Session->LevelID && root.Session->LevelID->GetValue() == 1;
    if (!_active) {
        return;
    }
    const MapDetails& map = root.Session->Map();
    _argentina = FindTerritory(map, "Argentina");
    _peru = FindTerritory(map, "Peru");
    _venezuela = FindTerritory(map, "Venezuela");
    BuildSteps();
    root.Owner().Add<TutorialAim>([this] { return Update(); });
}

bool KelvTutorial::Owns(TerritoryIDType terrID) const {
    return _root.SessionPlayer->TerritoriesOwned().contains(terrID);
}

bool KelvTutorial::HasSoldResources() const {
    return _root.OreTabBody && _root.OreTabBody->HasSoldResources();
}

bool KelvTutorial::AnyCampAbove1() const {
    for (const auto& [id, asset] : _root.SessionPlayer->AssetsOwned) {
        if (const auto* camp = dynamic_cast<const KelvAssetArmyCamp*>(asset.get()); camp && camp->CampLevel > 1) {
            return true;
        }
    }
    return false;
}

std::optional<TerritoryIDType> KelvTutorial::ConquerableMineTerritory() const {
    for (const auto& [location, asset] : _root.Session->Level().AllAssetsWithLocations()) {
        if (!dynamic_cast<const KelvAssetMine*>(asset.get())) {
            continue;
        }
        const KelvRewardLocation at(location);
        if (at.IsTerritory() && _root.SessionPlayer->CanConquer(at.TerritoryID(), false)) {
            return at.TerritoryID();
        }
    }
    return std::nullopt;
}

void KelvTutorial::BuildSteps() {
    _steps.push_back({.ID = "ConquerArgentina",
                      .Skip = [this] { return Owns(_argentina); },
                      .IsReady = [] { return true; },
                      .Target = [this] { return std::optional(_argentina); },
                      .Launch = [this](StepComplete done) { return LaunchConquerInstruction(std::move(done)); }});
    _steps.push_back({.ID = "ConquerSouthAmerica",
                      .Skip = [this] { return Owns(_peru) && Owns(_venezuela); },
                      .IsReady = [] { return true; },
                      .Target = [this] { return std::optional(Owns(_peru) ? _venezuela : _peru); },
                      .Launch = [this](StepComplete done) { return LaunchConquerBonus(std::move(done)); }});
    _steps.push_back({.ID = "ConquerMine",
                      .Skip =
                          [this] {
                              for (const auto& [id, asset] : _root.SessionPlayer->AssetsOwned) {
                                  if (dynamic_cast<const KelvAssetMine*>(asset.get())) {
                                      return true;
                                  }
                              }
                              return false;
                          },
                      .IsReady = [this] { return ConquerableMineTerritory().has_value(); },
                      .Target = [this] { return ConquerableMineTerritory(); },
                      .Launch = [this](StepComplete done) { return LaunchConquerMine(std::move(done)); }});
    _steps.push_back({.ID = "SellResources",
                      .Skip =
                          [this] {
                              if (HasSoldResources()) {
                                  return true;
                              }
                              for (const auto& [id, asset] : _root.SessionPlayer->AssetsOwned) {
                                  if (asset->NumUpgradesPurchased() > 0) {
                                      return true;
                                  }
                              }
                              return false;
                          },
                      .IsReady = [] { return true; },
                      .Launch = [this](StepComplete done) { return LaunchSellResources(std::move(done)); }});
    _steps.push_back({.ID = "UpgradeArmyCamp",
                      .Skip = [this] { return AnyCampAbove1(); },
                      .IsReady =
                          [this] {
                              for (const auto& [id, asset] : _root.SessionPlayer->AssetsOwned) {
                                  if (dynamic_cast<const KelvAssetArmyCamp*>(asset.get()) &&
                                      asset->CanAffordToUpgrade(*_root.SessionPlayer)) {
                                      return true;
                                  }
                              }
                              return false;
                          },
                      .Launch = [this](StepComplete done) { return LaunchUpgradeArmyCamp(std::move(done)); }});
    _steps.push_back({.ID = "ContinueBalloon",
                      .Skip = [] { return ShowedContinueBalloon(); },
                      .IsReady = [] { return true; },
                      .Launch = [this](StepComplete done) { return ShowContinuePlayingBalloon(std::move(done)); }});
}

std::optional<Rect> KelvTutorial::TerritoryScreenRect(TerritoryIDType terrID) const {
    if (!_root.MapRender) {
        return std::nullopt;
    }
    const TerritoryIDType ids[] = {terrID};
    const Rect world = _root.MapRender->GetBoundsWorld(std::span<const TerritoryIDType>(ids));
    const Vector2 a = _root.MapRender->MapCamera().MapToScreen({world.Min(), 0});
    const Vector2 b = _root.MapRender->MapCamera().MapToScreen({world.Max(), 0});
    return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
}

std::optional<Vector2> KelvTutorial::TerritoryScreenPosition(TerritoryIDType terrID) const {
    const std::optional<Rect> screen = TerritoryScreenRect(terrID);
    return screen ? std::optional(Vector2(screen->X + screen->Width / 2, screen->YMax())) : std::nullopt;
}

bool KelvTutorial::InSight(TerritoryIDType terrID) const {
    const std::optional<Vector2> point = TerritoryScreenPosition(terrID);
    const Rect area = _root.GenericContainer().RectTransform().ScreenRect();
    float top = area.YMax();
    if (const Object* topBar = _root.Owner().Find("TopBar")) {
        top = std::min(top, topBar->RectTransform().ScreenRect().Y);
    }
    return point && area.Contains(*point) && point->y + kRoomForBalloon * UIScale::CanvasScale() <= top;
}

void KelvTutorial::Frame(TerritoryIDType terrID) {
    const PointVM spots[] = {_root.Session->Map().Territory(terrID).MiddlePoint()};
    _root.MapRender->MapCamera().AnimateTo(
        RectangleVM::EncapsulatePoints(spots, kFramingBuffer),
        MapCamera::FlightOptions{.AnimateEvenIfAlreadyOnScreen = true, .Seconds = kFramingSeconds});
}

bool KelvTutorial::ShouldPositionBalloon(const KelvBalloon& balloon) const {
    // While the screen itself slides on or off, the point aimed at moves with it; the balloon is aimed once it rests.
    return !balloon.IsAnimating() && _root.Owner().Get<AnimateUI>() == nullptr;
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::LaunchPointing(std::function<std::optional<Rect>()> position,
                                                                       int arrow, const std::string& header,
                                                                       const std::string& message,
                                                                       std::function<bool()> completed, double delay,
                                                                       StepComplete stepComplete) {
    Audio::Play("Audio_Balloon");
    KelvBalloon& made = KelvBalloon::Create(_root.GenericContainer(), _root.Stack());
    // It points from beside or below what it points at rather than lie over the tab buttons or the top bar.
    if (_root.Tabs && _root.Tabs->TabButtonsRow) {
        made.KeepsClearOf.push_back(_root.Tabs->TabButtonsRow);
    }
    if (Object* topBar = _root.Owner().Find("TopBar")) {
        made.KeepsClearOf.emplace_back(*topBar);
    }
    const std::optional<Rect> first = position();
    made.Init(false, first ? std::optional(Vector2(first->Center().x, first->YMax())) : std::nullopt,
              static_cast<KelvBalloon::Arrow>(arrow), {}, header, message, {}, {}, false);
    Handle<KelvBalloon> balloon(made);
    return UpdateAction([this, balloon, position, completed, delay, stepComplete] {
        if (!balloon) {
            return;
        }
        if (!balloon->IsOpenOrOpening()) {
            // Closed by the dismiss-all button: the step stays launched, and waits for its skip condition.
            return;
        }
        if (completed()) {
            balloon->Close();
            stepComplete(delay);
        } else if (ShouldPositionBalloon(*balloon)) {
            if (const std::optional<Rect> at = position()) {
                balloon->PointAt(*at);
            }
        }
    });
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::LaunchConquerInstruction(StepComplete stepComplete) {
    return LaunchPointing([this] { return TerritoryScreenRect(_argentina); },
                          static_cast<int>(KelvBalloon::Arrow::MidDown), "Welcome to Quorvel Idle!",
                          "Use armies, represented by the symbol ₳, to conquer territories.  Select Argentina now to "
                          "conquer it.",
                          [this] { return Owns(_argentina); }, 0.8, std::move(stepComplete));
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::LaunchConquerBonus(StepComplete stepComplete) {
    return LaunchPointing([this] { return TerritoryScreenRect(Owns(_peru) ? _venezuela : _peru); },
                          static_cast<int>(KelvBalloon::Arrow::MidDown), "Capture South America",
                          "Now capture the rest of South America", [this] { return Owns(_peru) && Owns(_venezuela); },
                          6, std::move(stepComplete));
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::LaunchConquerMine(StepComplete stepComplete) {
    const TerritoryIDType mine = *ConquerableMineTerritory();
    return LaunchPointing([this, mine] { return TerritoryScreenRect(mine); },
                          static_cast<int>(KelvBalloon::Arrow::RightDown), "Capture a Mine",
                          "Conquer this mine and it will generate resources for you",
                          [this, mine] { return Owns(mine); }, 0.8, std::move(stepComplete));
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::LaunchSellResources(StepComplete stepComplete) {
    return LaunchPointing(
        [this]() -> std::optional<Rect> {
            if (_root.Tabs->OreTabIsOpenAndVisible() && _root.OreTabBody) {
                if (_root.OreTabBody->HasSelection()) {
                    return RectOf(_root.OreTabBody->SellButton());
                }
                const auto rows = _root.OreTabBody->RowSelectButtons();
                if (!rows.empty()) {
                    return RectOf(rows.front());
                }
            }
            return RectOf(_root.Tabs->ResourcesOreBtn);
        },
        static_cast<int>(KelvBalloon::Arrow::MidDown), "Sell Resources",
        "Sell the ore your mine generates for extra money (￦)", [this] { return HasSoldResources(); }, 0.8,
        std::move(stepComplete));
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::LaunchUpgradeArmyCamp(StepComplete stepComplete) {
    return LaunchPointing(
        [this]() -> std::optional<Rect> {
            if (_root.Tabs->ArmyCampTabIsOpenAndVisible() && _root.ArmyCampsBody) {
                const auto rows = _root.ArmyCampsBody->RowUpgradeButtons();
                for (const ButtonRef& button : rows) {
                    if (button && button->IsInteractable()) {
                        return RectOf(button);
                    }
                }
                if (!rows.empty()) {
                    return RectOf(rows.front());
                }
            }
            return RectOf(_root.Tabs->ArmyCampsBtn);
        },
        static_cast<int>(KelvBalloon::Arrow::LeftDown), "Upgrade Army Camp",
        "Use your money (￦) to upgrade your army camp to generate more armies (₳)", [this] { return AnyCampAbove1(); },
        0.8, std::move(stepComplete));
}

std::optional<KelvTutorial::UpdateAction> KelvTutorial::ShowContinuePlayingBalloon(StepComplete stepComplete) {
    Audio::Play("Audio_Balloon");
    // It points at nothing, so it stands clear of the tabs, of whose page the last lesson may have left one open.
    _root.ClearStandingBalloon().Init(
        false, std::nullopt, KelvBalloon::Arrow::None, {}, "Continue on your own",
        "Continue conquering territories and see what you can discover!", {},
        [done = std::move(stepComplete)] { done(0.8); }, true);
    return std::nullopt;
}

void KelvTutorial::UpdateAllSteps() {
    for (TutorialStep& step : _steps) {
        if (step.UpdateOpt) {
            (*step.UpdateOpt)();
        }
    }
}

bool KelvTutorial::Update() {
    if (!_active) {
        return false;
    }
    UpdateAllSteps();
    return _active;
}

void KelvTutorial::MoveOn() {
    ++_stepIndex;
    if (_stepIndex >= static_cast<int>(_steps.size())) {
        _active = false;
    }
}

void KelvTutorial::Tick() {
    if (!_active) {
        return;
    }
    TutorialStep& step = _steps[_stepIndex];
    UpdateAllSteps();
    const double age = _root.Session->Age;
    if (!step.UserCompleted && step.Skip()) {
        MoveOn();
        return;
    }
    if (step.UserCompleted && age >= step.AgeToMoveOn) {
        MoveOn();
        return;
    }
    if (step.Launched || age < kQuietStartAge || !_root.Balloons().empty() || _root.AWindowIsOpen()) {
        return;
    }
    if (step.IsReady()) {
        // The camera brings the territory into sight once; where the map's edge keeps it from room enough, the
        // lesson comes all the same.
        if (const std::optional<TerritoryIDType> target = step.Target ? step.Target() : std::nullopt;
            target && _root.MapRender) {
            if (_root.MapRender->MapCamera().IsMoving()) {
                return;
            }
            if (!step.Framed && !InSight(*target)) {
                step.Framed = true;
                Frame(*target);
                return;
            }
        }
        AnalyticsVM::Track("KelvTutorial/" + step.ID);
        step.Launched = true;
        const int index = _stepIndex;
        step.UpdateOpt = step.Launch([this, index](double delay) {
            TutorialStep& done = _steps[index];
            if (done.UserCompleted) {
                return;
            }
            done.UserCompleted = true;
            done.AgeToMoveOn = _root.Session->Age + delay;
        });
    } else if (!ShowedContinueBalloon()) {
        ShowedContinueBalloon() = true;
        ShowContinuePlayingBalloon([](double) {});
    }
}

void KelvTutorial::AbortIfRunning() {
    _active = false;
    _root.DismissAllBalloons();
}

}  // namespace quorvel
