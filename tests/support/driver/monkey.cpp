/*
 * Plays the interface at random through a `Driver`, to find what makes it throw. `Run` repeats
 * `Act`, which draws a kind of action by weight, has `Do` carry it out and then lets some frames
 * pass. Choices come from one generator started from the seed, so adding or removing a draw
 * changes what a known seed does from there on. Actions aimed at a control pick from those that
 * hit testing reaches, and `Avoids` marks controls to leave alone. Every action is written to a
 * short history, which is reported with the seed when something fails.
 */
#include "tests/support/driver/monkey.hpp"

#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

#include "engine/canvas/canvas_passes.hpp"
#include "engine/input/selectable.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "tests/support/driver/inspection.hpp"

namespace quorvel::test {

using namespace engine;

namespace {

constexpr std::size_t kHistoryKept = 25;
// Limits for the random sizes in `Resize`, in physical pixels; the largest itself is not reached,
// as the draw stops one short of it.
constexpr int kSmallestSide = 320;
constexpr int kLargestSide = 1920;
constexpr int kMostFramesBetweenActions = 12;

// The weight is a share of the sum of all weights, and the name is what the history and the
// summary show.
struct Weighted {
    int Weight;
    const char* Name;
};

// In the order of `Monkey::Kind`. Most of what a player does is click what is in front of them.
constexpr std::array kKinds{
    Weighted{40, "click"},     Weighted{4, "click anywhere"}, Weighted{3, "double-click"}, Weighted{3, "right-click"},
    Weighted{2, "long press"}, Weighted{9, "drag"},           Weighted{5, "wheel"},        Weighted{10, "type"},
    Weighted{9, "key"},        Weighted{8, "back"},           Weighted{2, "resize"},       Weighted{5, "wait"},
};

// Summed from the table, so a weight can change without another number to keep in step. The
// weights now add up to 100, so each is also a percentage.
constexpr int kTotalWeight = [] {
    int total = 0;
    for (const Weighted& kind : kKinds) {
        total += kind.Weight;
    }
    return total;
}();

// What people type, and what breaks code that counts bytes, trusts markup or formats what it is given.
constexpr std::array<std::string_view, 18> kTexts{
    "a",
    "Ada",
    "Grand Alliance of the North",
    "12",
    "-1",
    "99999999999999999999",
    "0.5",
    " ",
    "\xC3\xA9t\xC3\xA9",
    "\xE4\xB8\xAD\xE6\x96\x87\xE5\x90\x8D",
    "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
    "\xF0\x9F\x99\x82\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
    "e\xCC\x81\xCC\x81\xCC\x81",
    "<b>bold</b> <color=red>",
    "{} {0} %s %n",
    "' OR 1=1 --",
    "C:\\..\\..\\etc/passwd",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore "
    "magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo",
};

struct Keystroke {
    KeyCode Key;
    Modifiers Held;
    const char* Name;
};

constexpr Modifiers kCtrl{.Control = true};
constexpr Modifiers kShift{.Shift = true};

constexpr std::array kKeys{
    Keystroke{KeyCode::Tab, {}, "Tab"},
    Keystroke{KeyCode::Tab, kShift, "Shift+Tab"},
    Keystroke{KeyCode::Return, {}, "Enter"},
    Keystroke{KeyCode::Space, {}, "Space"},
    Keystroke{KeyCode::LeftArrow, {}, "Left"},
    Keystroke{KeyCode::RightArrow, {}, "Right"},
    Keystroke{KeyCode::UpArrow, {}, "Up"},
    Keystroke{KeyCode::DownArrow, {}, "Down"},
    Keystroke{KeyCode::PageUp, {}, "PageUp"},
    Keystroke{KeyCode::PageDown, {}, "PageDown"},
    Keystroke{KeyCode::Home, {}, "Home"},
    Keystroke{KeyCode::End, {}, "End"},
    Keystroke{KeyCode::Backspace, {}, "Backspace"},
    Keystroke{KeyCode::Delete, {}, "Delete"},
    Keystroke{KeyCode::A, kCtrl, "Ctrl+A"},
    Keystroke{KeyCode::C, kCtrl, "Ctrl+C"},
    Keystroke{KeyCode::V, kCtrl, "Ctrl+V"},
    Keystroke{KeyCode::X, kCtrl, "Ctrl+X"},
    Keystroke{KeyCode::Z, kCtrl, "Ctrl+Z"},
    Keystroke{KeyCode::T, kCtrl, "Ctrl+T"},
    Keystroke{KeyCode::W, kCtrl, "Ctrl+W"},
    Keystroke{KeyCode::Tab, kCtrl, "Ctrl+Tab"},
};

// The last is a phone on its side.
constexpr std::array<ScreenInfo, 5> kScreens{
    kDesktopScreen, kPhoneScreen, kDesktopScreen2x, kPhoneScreen2x, ScreenInfo{.Size = {844, 390}},
};

std::string Named(const Object& object) {
    const std::string text = TextOf(object);
    return text.empty() ? object.Path() : fmt::format("{} \"{}\"", object.Path(), Utf16Prefix(text, 30));
}

// Rounded to whole pixels for reading: (12.4, 7.8) becomes "(12, 8)". The history therefore does
// not hold the exact point; the seed is what brings it back.
std::string At(Vector2 point) {
    return fmt::format("({:.0f}, {:.0f})", point.x, point.y);
}

// Whether a click at the point would go to the object. A hit on something inside it counts, such
// as the label on a button; no hit at all does not.
bool Lands(const Object& object, Vector2 point) {
    const Object* hit = HitTest(point);
    return hit && (hit == &object || hit->IsInsideOf(object));
}

}  // namespace

// The seed is kept besides the generator because `Run` seeds the game's draws with it and failures
// report it.
Monkey::Monkey(Driver& ui, std::uint64_t seed) : _ui(ui), _seed(seed), _rng(seed), _counts(kKinds.size()) {}

// Ends early, without an error, once the game is quitting. The generator, counts and history carry
// on from one call to the next, while the game's own draws start from the seed again.
void Monkey::Run(int actions) {
    // The game's own draws follow the seed too, so that a run replays.
    const ScopedRandomSeed seeded(_seed);
    for (int action = 0; action < actions && !_ui.Loop().IsQuitting(); ++action) {
        try {
            Act();
            // Runs after the action's frames, inside the same `try`, so a failed check is reported
            // with the history like any other error.
            if (Check) {
                Check();
            }
        } catch (const std::exception& error) {
            throw std::runtime_error(fmt::format("Seed {}, action {}: {}\nThe last actions:\n  {}", _seed, _done,
                                                 error.what(), fmt::join(_history, "\n  ")));
        }
    }
}

std::string Monkey::Summary() const {
    std::vector<std::string> parts;
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind) {
        parts.push_back(fmt::format("{} {}", _counts[kind], kKinds[kind].Name));
    }
    return fmt::format("{} actions: {}", _done, fmt::join(parts, ", "));
}

void Monkey::Act() {
    // The draw is below the total, so the walk through the weights ends inside the table. A draw
    // of 45 loses 40 for "click" and 4 for "click anywhere", and the 1 left is under 3, so it is a
    // double-click.
    int draw = _rng.Next(kTotalWeight);
    std::size_t kind = 0;
    while (draw >= kKinds[kind].Weight) {
        draw -= kKinds[kind++].Weight;
    }
    ++_counts[kind];
    ++_done;
    // Written down before the action runs, so that one that throws is still the last in the
    // history, with its number and kind but without the details that `Do` returns.
    Remember(fmt::format("{}: {}", _done, kKinds[kind].Name));
    _history.back() += " " + Do(static_cast<Kind>(kind));
    // From 1 to 12 frames, so that actions land both in the middle of animations and after them.
    _ui.Step(1 + _rng.Next(kMostFramesBetweenActions));
}

std::string Monkey::Do(Kind kind) {
    switch (kind) {
        case Kind::Click: return Click(MouseButton::Left);
        case Kind::ClickAnywhere: return ClickAnywhere();
        case Kind::DoubleClick: return DoubleClick();
        case Kind::RightClick: return Click(MouseButton::Right);
        case Kind::LongPress: return LongPress();
        case Kind::Drag: return Drag();
        case Kind::Wheel: return Wheel();
        case Kind::Type: return Type();
        case Kind::Key: return Key();
        case Kind::Back: return Back();
        case Kind::Resize: return Resize();
        case Kind::Wait: return Wait();
    }
    return {};
}

std::vector<Object*> Monkey::Reachable() const {
    // Earlier frames may have left changes that are not laid out yet, and both the rectangles and
    // the hit test below depend on the layout.
    ForceLayoutPass();
    std::vector<Object*> reachable;
    for (Object* object : ActiveUiObjects()) {
        const auto* control = object->Get<Selectable>();
        if (!control || !control->IsInteractable() || (Avoids && Avoids(*object))) {
            continue;
        }
        const Rect visible = VisibleScreenRect(*object);
        // The centre of the visible part decides: a control that is covered there is left out even
        // if an edge of it still shows. `PointIn` relies on this.
        if (!visible.IsEmpty() && Lands(*object, visible.Center())) {
            reachable.push_back(object);
        }
    }
    return reachable;
}

Object* Monkey::AnyReachable() {
    const std::vector<Object*> reachable = Reachable();
    // Counts calls in a row that found nothing; a single find starts it over. With a limit of 3,
    // the fourth such call throws, which turns a screen that a player is stuck on into a failure.
    _withNothingToClick = reachable.empty() ? _withNothingToClick + 1 : 0;
    if (_withNothingToClick > MostActionsWithNothingToClick) {
        throw std::runtime_error(fmt::format("Nothing could be clicked for {} actions. The screen shows: {}",
                                             _withNothingToClick, fmt::join(_ui.Texts(), " | ")));
    }
    return reachable.empty() ? nullptr : reachable[_rng.Next(static_cast<int>(reachable.size()))];
}

Vector2 Monkey::AnyPoint() {
    // Read anew for each point, since `Resize` changes it. It is the size of the offscreen window,
    // so this suits a driver that runs in that one.
    const Vector2Int size = _ui.Offscreen().Screen().Size;
    return {static_cast<float>(_rng.NextDouble() * size.x), static_cast<float>(_rng.NextDouble() * size.y)};
}

Vector2 Monkey::PointIn(const Object& object) {
    // Anywhere on the control that the click still reaches, since a slider or a map cares where.
    const Rect visible = VisibleScreenRect(object);
    const Vector2 point{visible.X + static_cast<float>(_rng.NextDouble()) * visible.Width,
                        visible.Y + static_cast<float>(_rng.NextDouble()) * visible.Height};
    // Something else may lie over the random point, and then the centre serves, which `Reachable`
    // has found to be clear.
    return Lands(object, point) ? point : visible.Center();
}

std::string Monkey::Click(MouseButton button) {
    Object* target = AnyReachable();
    if (!target) {
        return ClickAnywhere();
    }
    const Vector2 point = PointIn(*target);
    // Described before the click, since the click runs a frame that may destroy the target.
    std::string description = Named(*target) + " at " + At(point);
    _ui.ClickAt(point, button);
    return description;
}

std::string Monkey::ClickAnywhere() {
    const Vector2 point = AnyPoint();
    // A point on a control to avoid is not clicked, but it still counts as an action and is still
    // described.
    if (!AvoidsAt(point)) {
        _ui.ClickAt(point);
    }
    return At(point);
}

std::string Monkey::DoubleClick() {
    Object* target = AnyReachable();
    // With no control to reach, any point on the screen will do. The target is not used after the
    // first click, when it may be gone.
    const Vector2 point = target ? PointIn(*target) : AnyPoint();
    std::string description = (target ? Named(*target) + " at " : "") + At(point);
    _ui.ClickAt(point);
    // The first click may have moved another control under the point, which is then left alone.
    if (!AvoidsAt(point)) {
        _ui.ClickAt(point);
    }
    return description;
}

// Climbs from what was hit to the control it belongs to, so a label on an avoided button is
// avoided as well. False where nothing is hit, where no control is found or where `Avoids` is not
// set.
bool Monkey::AvoidsAt(Vector2 point) const {
    const Object* hit = HitTest(point);
    const Selectable* control = hit ? hit->GetInParents<Selectable>() : nullptr;
    return Avoids && control && Avoids(control->Owner());
}

std::string Monkey::LongPress() {
    Object* target = AnyReachable();
    const Vector2 point = target ? PointIn(*target) : AnyPoint();
    std::string description = (target ? Named(*target) + " at " : "") + At(point);
    _ui.Pointer(PointerPhase::Down, point);
    // Time passes on the driver's clock in frames while the pointer is down, so the interface sees
    // a held press and not a quick click.
    _ui.Advance(TimeSpan::FromSeconds(1.1));
    _ui.Pointer(PointerPhase::Up, point);
    return description;
}

std::string Monkey::Drag() {
    // From a control half of the time, since sliders, lists and tabs are what drags are for.
    Object* target = _rng.Next(2) == 0 ? AnyReachable() : nullptr;
    const Vector2 from = target ? PointIn(*target) : AnyPoint();
    // Half of the drags go anywhere and half stay near, up to 120 pixels off along each axis. From
    // (200, 300), draws of 0 and 240 lead to (80, 420). The end may lie off the screen.
    const Vector2 to = _rng.Next(2) == 0 ? AnyPoint()
                                         : from + Vector2(static_cast<float>(_rng.Next(241) - 120),
                                                          static_cast<float>(_rng.Next(241) - 120));
    std::string description = (target ? Named(*target) + " " : "") + At(from) + " to " + At(to);
    // The start decides, as that is where the pointer goes down.
    if (!AvoidsAt(from)) {
        _ui.Drag(from, to);
    }
    return description;
}

std::string Monkey::Wheel() {
    const Vector2 point = AnyPoint();
    // Whole notches from -5 to 5 or quarters of them, as a draw of 8 gives 3 or 0.75. Fractions
    // stand for devices that scroll more finely than a wheel.
    const float notches = static_cast<float>(_rng.Next(11) - 5) / (_rng.Next(2) == 0 ? 1.f : 4.f);
    // Sent raw, because the driver's own `Wheel` needs a target, scrolls to it and waits for the
    // scrolling to end. Here the next action may come while the content still moves.
    _ui.Send(RawWheel{.Position = point, .Delta = {0, notches}});
    return fmt::format("{} at {}", notches, At(point));
}

std::string Monkey::Type() {
    // Focus alone is not enough, since a focused button takes keys but no text.
    const auto takesText = [](const Object* object) {
        const auto* control = object->Get<Selectable>();
        return control && control->HasFocus() && control->TextInput();
    };
    const auto objects = ActiveUiObjects();
    // When something already takes text, the typing goes on there, so text can pile up over
    // several actions.
    const bool focused = std::ranges::any_of(objects, takesText);
    std::string description;
    if (!focused) {
        // Into a field that is showing, or else into whatever has the keys.
        std::vector<Object*> fields = Reachable();
        // `Reachable` has already dropped the fields that are disabled, covered or to be avoided.
        std::erase_if(fields, [](const Object* object) { return !object->Get<InputField>(); });
        if (!fields.empty()) {
            Object& field = *fields[_rng.Next(static_cast<int>(fields.size()))];
            description = "into " + Named(field) + " ";
            _ui.ClickAt(PointIn(field));
        }
    }
    const std::string_view text = kTexts[_rng.Next(static_cast<int>(kTexts.size()))];
    _ui.Type(text);
    // One time in four, so that text is submitted as well as left unfinished.
    if (_rng.Next(4) == 0) {
        _ui.Press(KeyCode::Return);
        description += "and Enter ";
    }
    return description + fmt::format("\"{}\"", Utf16Prefix(std::string(text), 20));
}

std::string Monkey::Key() {
    const Keystroke& stroke = kKeys[_rng.Next(static_cast<int>(kKeys.size()))];
    _ui.Press(stroke.Key, stroke.Held);
    return stroke.Name;
}

// Tries three ways to go back, equally likely: the arrow on the screen, Escape and Alt+Left.
// Without an arrow that can be clicked, its share goes to Escape, which then comes up two times in
// three.
std::string Monkey::Back() {
    switch (_rng.Next(3)) {
        case 0: {
            Object* arrow = BackButton ? BackButton() : nullptr;
            if (arrow && Lands(*arrow, VisibleScreenRect(*arrow).Center())) {
                std::string description = "arrow " + Named(*arrow);
                _ui.ClickAt(VisibleScreenRect(*arrow).Center());
                return description;
            }
            [[fallthrough]];
        }
        case 1: _ui.Press(KeyCode::Escape); return "Escape";
        default: _ui.Press(KeyCode::LeftArrow, {.Alt = true}); return "Alt+Left";
    }
}

std::string Monkey::Resize() {
    ScreenInfo screen = kScreens[_rng.Next(static_cast<int>(kScreens.size()))];
    // One time in three the size is replaced by a random one, with each side from 320 to 1919,
    // while the scale and the dots per inch of the drawn screen stay. At a scale of 2, a width of
    // 400 leaves as little room as 200 does at 1x.
    if (_rng.Next(3) == 0) {
        screen.Size = {kSmallestSide + _rng.Next(kLargestSide - kSmallestSide),
                       kSmallestSide + _rng.Next(kLargestSide - kSmallestSide)};
    }
    _ui.Resize(screen);
    return fmt::format("{}x{} at {}x", screen.Size.x, screen.Size.y, screen.Scale);
}

std::string Monkey::Wait() {
    // Half of the waits last 100 to 999 ms and half 1000 to 5999 ms, so that both short delays and
    // longer timers get to run out.
    const int milliseconds = _rng.Next(2) == 0 ? 100 + _rng.Next(900) : 1000 + _rng.Next(5000);
    _ui.Advance(TimeSpan::FromMilliseconds(milliseconds));
    return fmt::format("{} ms", milliseconds);
}

void Monkey::Remember(std::string action) {
    _history.push_back(std::move(action));
    // The oldest goes first, so the newest 25 remain however long the run.
    if (_history.size() > kHistoryKept) {
        _history.pop_front();
    }
}

}  // namespace quorvel::test
