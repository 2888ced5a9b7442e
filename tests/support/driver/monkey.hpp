#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shared/foundation/core/random.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::test {

/// Works the interface at random, as someone who has never seen it might: it clicks, drags, types, scrolls, resizes
/// the window and goes back, choosing among the controls that are on screen and that a click would reach. The same
/// seed gives the same actions, so a fault that it finds replays.
class Monkey {
public:
    Monkey(Driver& ui, std::uint64_t seed);

    /// After every action. It throws what it finds wrong, such as a dialog that should not be up.
    std::function<void()> Check;
    /// The back arrow of whatever is showing, when there is one.
    std::function<engine::Object*()> BackButton;
    /// Controls that are not to be touched.
    std::function<bool(const engine::Object&)> Avoids;
    /// After so many actions in a row with nothing to click, the interface counts as stuck.
    int MostActionsWithNothingToClick = 50;

    /// Throws at the first error or failed check, with the seed and the last actions. It stops early if the game
    /// quits.
    void Run(int actions);

    int ActionsDone() const { return _done; }
    /// The most recent last.
    const std::deque<std::string>& History() const { return _history; }
    /// How often each kind of action was taken.
    std::string Summary() const;

private:
    enum class Kind {
        Click,
        ClickAnywhere,
        DoubleClick,
        RightClick,
        LongPress,
        Drag,
        Wheel,
        Type,
        Key,
        Back,
        Resize,
        Wait
    };

    void Act();
    std::string Do(Kind kind);
    std::string Click(engine::MouseButton button);
    std::string ClickAnywhere();
    std::string DoubleClick();
    /// Whether a click at the point would reach a control that is not to be touched.
    bool AvoidsAt(engine::Vector2 point) const;
    std::string LongPress();
    std::string Drag();
    std::string Wheel();
    std::string Type();
    std::string Key();
    std::string Back();
    std::string Resize();
    std::string Wait();

    /// The controls that a click at their centre would reach.
    std::vector<engine::Object*> Reachable() const;
    engine::Object* AnyReachable();
    engine::Vector2 AnyPoint();
    engine::Vector2 PointIn(const engine::Object& object);
    void Remember(std::string action);

    Driver& _ui;
    std::uint64_t _seed;
    Rng _rng;
    int _done = 0;
    int _withNothingToClick = 0;
    std::deque<std::string> _history;
    std::vector<int> _counts;
};

}  // namespace quorvel::test
