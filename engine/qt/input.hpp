#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/platform/events.hpp"

class QEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QPointF;
class QTouchEvent;
class QWheelEvent;
class QWindow;

namespace quorvel::engine::qt {

/// Turns the input events of a Qt window into the engine's.
class InputTranslator {
public:
    InputTranslator(const QWindow& window, std::function<void(PlatformEvent)> report)
        : _window(window), _report(std::move(report)) {}

    /// False for an event that is not input.
    bool Translate(const QEvent& event);

private:
    Vector2 ToPixels(const QPointF& point) const;
    void OnMouse(const QMouseEvent& event, PointerPhase phase);
    void OnWheel(const QWheelEvent& event);
    void OnTouch(const QTouchEvent& event);
    void OnKey(const QKeyEvent& event, bool down);
    void OnInputMethod(const QInputMethodEvent& event);

    const QWindow& _window;
    std::function<void(PlatformEvent)> _report;
    Vector2 _mouse{0, 0};
    bool _isComposing = false;
    /// By scan code.
    std::map<unsigned, KeyCode> _pressedKeys;

    struct Finger {
        int SystemID = 0;
        int PointerID = 0;
        Vector2 Position{0, 0};
    };
    Finger& FingerFor(int systemID);

    std::vector<Finger> _fingers;
};

}  // namespace quorvel::engine::qt
