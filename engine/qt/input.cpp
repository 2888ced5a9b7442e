#include "engine/qt/input.hpp"

#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace quorvel::engine::qt {
namespace {

constexpr float kAnglePerNotch = 120;

// clang-format off
constexpr std::pair<int, KeyCode> kNamedKeys[] = {
    {Qt::Key_Escape, KeyCode::Escape},         {Qt::Key_Back, KeyCode::Escape},
    {Qt::Key_Return, KeyCode::Return},         {Qt::Key_Enter, KeyCode::KeypadEnter},
    {Qt::Key_Tab, KeyCode::Tab},               {Qt::Key_Backtab, KeyCode::Tab},
    {Qt::Key_Backspace, KeyCode::Backspace},   {Qt::Key_Delete, KeyCode::Delete},
    {Qt::Key_Insert, KeyCode::Insert},         {Qt::Key_Space, KeyCode::Space},
    {Qt::Key_Left, KeyCode::LeftArrow},        {Qt::Key_Right, KeyCode::RightArrow},
    {Qt::Key_Up, KeyCode::UpArrow},            {Qt::Key_Down, KeyCode::DownArrow},
    {Qt::Key_Home, KeyCode::Home},             {Qt::Key_End, KeyCode::End},
    {Qt::Key_PageUp, KeyCode::PageUp},         {Qt::Key_PageDown, KeyCode::PageDown},
    {Qt::Key_Shift, KeyCode::Shift},           {Qt::Key_Control, KeyCode::Control},
    {Qt::Key_Alt, KeyCode::Alt},               {Qt::Key_Meta, KeyCode::Meta},
    {Qt::Key_Menu, KeyCode::Menu},             {Qt::Key_Plus, KeyCode::Plus},
    {Qt::Key_Minus, KeyCode::Minus},           {Qt::Key_Equal, KeyCode::Equals},
    {Qt::Key_Comma, KeyCode::Comma},           {Qt::Key_Period, KeyCode::Period},
    {Qt::Key_Slash, KeyCode::Slash},           {Qt::Key_Backslash, KeyCode::Backslash},
    {Qt::Key_Semicolon, KeyCode::Semicolon},   {Qt::Key_Apostrophe, KeyCode::Quote},
    {Qt::Key_QuoteLeft, KeyCode::BackQuote},   {Qt::Key_BracketLeft, KeyCode::LeftBracket},
    {Qt::Key_BracketRight, KeyCode::RightBracket},
};
// clang-format on

KeyCode KeyCodeOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool onKeypad = event.modifiers().testFlag(Qt::KeypadModifier);
    const auto counted = [&](KeyCode first, int firstKey) { return KeyCode{static_cast<int>(first) + key - firstKey}; };
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return counted(KeyCode::A, Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return counted(onKeypad ? KeyCode::Keypad0 : KeyCode::Alpha0, Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return counted(KeyCode::F1, Qt::Key_F1);
    }
    if (onKeypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        return key == Qt::Key_Plus ? KeyCode::KeypadPlus : KeyCode::KeypadMinus;
    }
    const auto named = std::ranges::find(kNamedKeys, key, &std::pair<int, KeyCode>::first);
    return named == std::end(kNamedKeys) ? KeyCode::None : named->second;
}

Modifiers ModifiersOf(const QInputEvent& event) {
    const Qt::KeyboardModifiers held = event.modifiers();
    return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier), held.testFlag(Qt::AltModifier)};
}

std::string WithoutControls(QString text) {
    return text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; }).toStdString();
}

}  // namespace

bool InputTranslator::Translate(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseMove: OnMouse(static_cast<const QMouseEvent&>(event), PointerPhase::Move); break;
        case QEvent::MouseButtonPress: OnMouse(static_cast<const QMouseEvent&>(event), PointerPhase::Down); break;
        case QEvent::MouseButtonRelease: OnMouse(static_cast<const QMouseEvent&>(event), PointerPhase::Up); break;
        case QEvent::Leave: _report(RawPointer{PointerPhase::Leave, _mouse}); break;
        case QEvent::Wheel: OnWheel(static_cast<const QWheelEvent&>(event)); break;
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: OnTouch(static_cast<const QTouchEvent&>(event)); break;
        case QEvent::KeyPress: OnKey(static_cast<const QKeyEvent&>(event), true); break;
        case QEvent::KeyRelease: OnKey(static_cast<const QKeyEvent&>(event), false); break;
        case QEvent::InputMethod: OnInputMethod(static_cast<const QInputMethodEvent&>(event)); break;
        default: return false;
    }
    return true;
}

Vector2 InputTranslator::ToPixels(const QPointF& point) const {
    // The middle of the pixel, so that the top row is inside the window and not on its edge.
    const float scale = _window.devicePixelRatio();
    return Vector2(point.x(), _window.height() - point.y()) * scale + Vector2(0.5f, -0.5f);
}

void InputTranslator::OnMouse(const QMouseEvent& event, PointerPhase phase) {
    const Qt::MouseButton button = phase == PointerPhase::Move ? Qt::LeftButton : event.button();
    const bool isFromFinger = event.deviceType() == QInputDevice::DeviceType::TouchScreen;
    if (isFromFinger || button > Qt::MiddleButton) {
        return;
    }
    _mouse = ToPixels(event.position());
    _report(RawPointer{.Phase = phase,
                       .Position = _mouse,
                       .Button = button == Qt::RightButton    ? MouseButton::Right
                                 : button == Qt::MiddleButton ? MouseButton::Middle
                                                              : MouseButton::Left,
                       .Held = ModifiersOf(event)});
}

void InputTranslator::OnWheel(const QWheelEvent& event) {
    const QPoint angle = event.angleDelta();
    if (!angle.isNull()) {
        _report(
            RawWheel{ToPixels(event.position()), Vector2(angle.x(), angle.y()) / kAnglePerNotch, ModifiersOf(event)});
    }
}

InputTranslator::Finger& InputTranslator::FingerFor(int systemID) {
    if (const auto known = std::ranges::find(_fingers, systemID, &Finger::SystemID); known != _fingers.end()) {
        return *known;
    }
    int unused = 0;
    while (std::ranges::count(_fingers, unused, &Finger::PointerID) > 0) {
        ++unused;
    }
    return _fingers.emplace_back(Finger{systemID, unused});
}

void InputTranslator::OnTouch(const QTouchEvent& event) {
    if (event.type() == QEvent::TouchCancel) {
        for (const Finger& finger : std::exchange(_fingers, {})) {
            _report(
                RawPointer{.Phase = PointerPhase::Cancel, .Position = finger.Position, .PointerID = finger.PointerID});
        }
        return;
    }
    for (const QEventPoint& point : event.points()) {
        if (point.state() == QEventPoint::Stationary) {
            continue;
        }
        const PointerPhase phase = point.state() == QEventPoint::Pressed    ? PointerPhase::Down
                                   : point.state() == QEventPoint::Released ? PointerPhase::Up
                                                                            : PointerPhase::Move;
        Finger& finger = FingerFor(point.id());
        finger.Position = ToPixels(point.position());
        _report(RawPointer{phase, finger.Position, MouseButton::Left, finger.PointerID, ModifiersOf(event)});
        if (phase == PointerPhase::Up) {
            std::erase_if(_fingers, [&](const Finger& other) { return other.SystemID == point.id(); });
        }
    }
}

void InputTranslator::OnKey(const QKeyEvent& event, bool down) {
    if (event.isAutoRepeat() && !down) {
        return;
    }
    const Modifiers held = ModifiersOf(event);
    // With Shift let go in between, a key comes up under another name than it went down with.
    KeyCode key = KeyCodeOf(event);
    if (!event.isAutoRepeat()) {
        auto pressed = _pressedKeys.extract(event.nativeScanCode());
        if (down) {
            _pressedKeys.emplace(event.nativeScanCode(), key);
        } else if (pressed) {
            key = pressed.mapped();
        }
    }
    if (key != KeyCode::None) {
        _report(RawKey{key, down, event.isAutoRepeat(), held});
    }
    // Control and Alt together is how some layouts type their third level.
    if (std::string text = WithoutControls(event.text()); down && held.Control == held.Alt && !text.empty()) {
        _report(RawText{std::move(text)});
    }
}

void InputTranslator::OnInputMethod(const QInputMethodEvent& event) {
    const QString& composing = event.preeditString();
    if (std::string text = WithoutControls(event.commitString()); !text.empty()) {
        if (std::exchange(_isComposing, false)) {
            _report(RawComposition{});
        }
        _report(RawText{std::move(text)});
    }
    if (std::exchange(_isComposing, !composing.isEmpty()) || _isComposing) {
        const auto& attributes = event.attributes();
        const auto cursor =
            std::ranges::find(attributes, QInputMethodEvent::Cursor, &QInputMethodEvent::Attribute::type);
        const QString beforeCaret = cursor == attributes.end() ? composing : composing.left(cursor->start);
        _report(RawComposition{composing.toStdString(), static_cast<std::size_t>(beforeCaret.toUtf8().size())});
    }
}

}  // namespace quorvel::engine::qt
