#include "tests/support/driver/driver.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/platform/main_thread.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "tests/support/driver/inspection.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

constexpr TimeSpan kFrameTime = TimeSpan::FromMilliseconds(1000.0 / 60);
constexpr int kFramesPerSecond = 60;
constexpr int kDragSteps = 6;

std::string Listed(const std::vector<std::string>& texts) {
    return fmt::format("{}", fmt::join(texts, " | "));
}

bool Reaches(const Object& object, Vector2 point) {
    // A plain text lets the pointer through to the control that it captions.
    const Object* hit = HitTest(point);
    return !hit || hit == &object || hit->IsInsideOf(object) || object.IsInsideOf(*hit);
}

/// Inside a clipping container that is switched on: a list that may still scroll, or panels that slide.
bool InsideClip(const Object& object) {
    for (const Object* above = object.Parent(); above; above = above->Parent()) {
        if (const Mask* mask = above->Get<Mask>(); mask && mask->IsEnabled()) {
            return true;
        }
    }
    return false;
}

bool Matches(const Object& object, const std::string& nameOrText) {
    const auto* field = object.Get<InputField>();
    return object.Name() == nameOrText || TextOf(object) == nameOrText || (field && field->Placeholder() == nameOrText);
}

int Preference(const Object& object) {
    const Rect visible = VisibleScreenRect(object);
    const bool covered = !visible.IsEmpty() && !Reaches(object, visible.Center());
    return (covered ? 0 : 2) + (object.GetInParents<Selectable>() ? 1 : 0);
}

}  // namespace

Object* Target::Find() const {
    ForceLayoutPass();
    if (const auto* given = std::get_if<Object*>(&_what)) {
        return (*given)->IsActiveInHierarchy() ? *given : nullptr;
    }
    auto matches = ActiveUiObjects();
    std::erase_if(matches, [this](const Object* object) { return !Matches(*object, std::get<std::string>(_what)); });
    const auto best = std::ranges::max_element(matches, {}, [](const Object* object) { return Preference(*object); });
    return best == matches.end() ? nullptr : *best;
}

std::string Target::Describe() const {
    const auto* given = std::get_if<Object*>(&_what);
    return given ? (*given)->Path() : fmt::format("\"{}\"", std::get<std::string>(_what));
}

Driver::Driver(const ScreenInfo& screen) : _offscreen(screen) {
    Start(_offscreen);
}

Driver::Driver(Window& window) {
    Start(window);
}

Driver::~Driver() {
    _loop->Stage().OnError = nullptr;
    _loop->Stage().DestroyAll();
    while (!_kept.empty()) {
        _kept.pop_back();
    }
}

void Driver::Fail(const std::string& message) {
    if (!_firstError) {
        _firstError = std::make_exception_ptr(std::runtime_error(message));
    }
}

void Driver::Start(Window& window) {
    _loop.emplace(window);
    _loop->Stage().OnError = [this](std::exception_ptr error) { _firstError = _firstError ? _firstError : error; };
    Canvas& canvas = Canvas::Create("Driver");
    canvas.SetSortOrder(std::numeric_limits<int>::min());
    _root = canvas.Owner();
}

Object& Driver::Show(Node node) {
    return Shown(node.Stretched().AddTo(Root()));
}

Object& Driver::NewBackdrop() {
    return Backdrop().AddTo(Root());
}

int Driver::Step(int frames) {
    int drawn = 0;
    for (int i = 0; i < frames; ++i) {
        PassTime(kFrameTime);
        _lastFrameDrew = _loop->Step();
        drawn += _lastFrameDrew ? 1 : 0;
        if (_firstError) {
            std::rethrow_exception(std::exchange(_firstError, nullptr));
        }
    }
    return drawn;
}

int Driver::Advance(TimeSpan duration) {
    return Step(static_cast<int>(std::ceil(duration.TotalSeconds() * kFramesPerSecond)));
}

std::set<std::int64_t> Driver::WakesOver(TimeSpan duration) {
    std::set<std::int64_t> wakes;
    for (int frame = static_cast<int>(std::ceil(duration.TotalSeconds() * kFramesPerSecond)); frame > 0; --frame) {
        Step();
        TimeSpan soonest = TimeSpan::FromHours(1);
        _loop->Resting.Raise(soonest);
        // What is due within a frame, such as an animation under way, keeps the loop running rather than waking it.
        if (soonest > kFrameTime) {
            wakes.insert(std::llround((TimeZk::Monotonic() + soonest).TotalMilliseconds()));
        }
    }
    return wakes;
}

void Driver::Settle() {
    constexpr int kQuietFrames = 3;
    for (int frames = 0; frames < 2 * kFramesPerSecond && Step(kQuietFrames) > 0; frames += kQuietFrames) {
    }
}

void Driver::WaitUntil(const std::function<bool()>& condition, TimeSpan limit) {
    // The limit holds on both clocks: the game's, for timers on screen, and the wall's, for replies from other
    // threads and processes, which come late on a loaded machine however many frames pass meanwhile.
    const auto started = std::chrono::steady_clock::now();
    const auto realLimit = std::chrono::milliseconds(static_cast<std::int64_t>(limit.TotalMilliseconds()));
    for (TimeSpan waited; !condition(); waited += kFrameTime) {
        if (waited >= limit && std::chrono::steady_clock::now() - started >= realLimit) {
            Assert::Fail("Gave up waiting. The screen shows: {}", Listed(Texts()));
        }
        // Worker threads and sockets run on real time.
        MainThread::Wait(std::chrono::milliseconds(1));
        Step();
    }
}

Object& Driver::WaitFor(const Target& target) {
    WaitUntil([&] { return Has(target); });
    return Find(target);
}

void Driver::HandOver() {
    _loop->Stage().OnError = nullptr;
    while (!_loop->IsQuitting()) {
        const auto start = std::chrono::steady_clock::now();
        _loop->Step();
        std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000 / kFramesPerSecond));
        PassTime(
            TimeSpan::FromSeconds(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()));
    }
}

Object& Driver::Find(const Target& target) const {
    Object* found = target.Find();
    if (!found) {
        Assert::Fail("{} is not showing. The screen shows: {}", target.Describe(), Listed(Texts()));
    }
    return *found;
}

std::vector<std::string> Driver::Texts() const {
    std::vector<std::string> texts;
    for (const Object* object : ActiveUiObjects()) {
        if (std::string text = TextOf(*object); !text.empty()) {
            texts.push_back(std::move(text));
        }
    }
    return texts;
}

bool Driver::HasTextContaining(std::string_view part) const {
    return std::ranges::any_of(Texts(), [part](const std::string& text) { return text.find(part) != text.npos; });
}

Vector2 Driver::CenterOf(const Target& target) const {
    const Rect visible = VisibleScreenRect(Find(target));
    Assert::Fatal(!visible.IsEmpty(), "{} is out of sight", target.Describe());
    return visible.Center();
}

std::vector<std::string> Driver::LayoutProblems() {
    ForceLayoutPass();
    return FindLayoutProblems();
}

Bitmap Driver::Screenshot() {
    return _loop->Capture();
}

void Driver::Resize(const ScreenInfo& screen) {
    _offscreen.Resize(screen);
    Step();
}

Vector2 Driver::Reach(const Target& target) {
    // As a player would, it waits a moment for a control that is still sliding into view or moving.
    std::optional<Rect> before;
    for (int frame = 0; frame < kFramesPerSecond; ++frame) {
        const Object* found = target.Find();
        if (!found) {
            break;
        }
        const Rect place = found->RectTransform().ScreenRect();
        const Rect visible = VisibleScreenRect(*found);
        const bool still = !_lastFrameDrew || !InsideClip(*found) || before == place;
        if (!visible.IsEmpty() && Reaches(*found, visible.Center()) && still) {
            break;
        }
        before = place;
        Step();
    }
    Object& object = Find(target);
    for (const Object* above = object.Parent(); above; above = above->Parent()) {
        const Rect visible = VisibleScreenRect(object);
        auto* scroll = above->Get<ScrollView>();
        if (scroll && !visible.Contains(object.RectTransform().ScreenRect().Center())) {
            scroll->ScrollIntoView(object);
        }
    }
    const Vector2 point = CenterOf(object);
    if (!Reaches(object, point)) {
        // The texts tell what covers it, such as a dialog that asks something first.
        Assert::Fail("{} is covered by {}. The screen shows: {}", target.Describe(), HitTest(point)->Path(),
                     Listed(Texts()));
    }
    return point;
}

void Driver::Click(const Target& target, MouseButton button) {
    ClickAt(Reach(target), button);
}

void Driver::DoubleClick(const Target& target) {
    const Vector2 point = Reach(target);
    ClickAt(point);
    ClickAt(point);
}

void Driver::LongPress(const Target& target) {
    const Vector2 point = Reach(target);
    Pointer(PointerPhase::Down, point);
    Advance(TimeSpan::FromSeconds(1.1));
    Pointer(PointerPhase::Up, point);
}

void Driver::Wheel(const Target& target, float notches) {
    Send(RawWheel{.Position = CenterOf(target), .Delta = {0, notches}});
    Settle();
}

void Driver::ClickAt(Vector2 point, MouseButton button) {
    _loop->Inject(RawPointer{.Position = point});
    Send(RawPointer{.Phase = PointerPhase::Down, .Position = point, .Button = button});
    Send(RawPointer{.Phase = PointerPhase::Up, .Position = point, .Button = button});
}

void Driver::Drag(Vector2 from, Vector2 to, int pointerID) {
    Pointer(PointerPhase::Down, from, pointerID);
    for (int step = 1; step <= kDragSteps; ++step) {
        Pointer(PointerPhase::Move, glm::mix(from, to, static_cast<float>(step) / kDragSteps), pointerID);
    }
    Step(kFramesPerSecond / 3);
    Pointer(PointerPhase::Up, to, pointerID);
}

void Driver::Pointer(PointerPhase phase, Vector2 point, int pointerID) {
    Send(RawPointer{.Phase = phase, .Position = point, .PointerID = pointerID});
}

void Driver::Press(KeyCode key, Modifiers held) {
    const auto setModifiers = [&](bool down) {
        for (const auto& [isHeld, modifier] :
             {std::pair(held.Shift, KeyCode::Shift), {held.Control, KeyCode::Control}, {held.Alt, KeyCode::Alt}}) {
            if (isHeld) {
                _loop->Inject(RawKey{.Key = modifier, .Down = down});
            }
        }
    };
    setModifiers(true);
    Send(RawKey{.Key = key, .Held = held});
    setModifiers(false);
    Send(RawKey{.Key = key, .Down = false});
}

void Driver::Type(std::string_view text) {
    for (const char32_t character : ToCodePoints(text)) {
        _loop->Inject(RawText{FromCodePoints({&character, 1})});
    }
    Step();
}

void Driver::Fill(const Target& field, std::string_view text) {
    Click(field);
    Press(KeyCode::A, {.Control = true});
    if (text.empty()) {
        Press(KeyCode::Backspace);
    }
    Type(text);
}

void Driver::Send(PlatformEvent event) {
    _loop->Inject(std::move(event));
    Step();
}

}  // namespace quorvel::test
