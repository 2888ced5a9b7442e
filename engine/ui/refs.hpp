#pragma once

#include "engine/scene/handle.hpp"

// All that a screen's header needs to declare its controls. The short names also stay usable in a class that has
// members called `Label`, `Image` or `Slider`.
namespace quorvel::engine {

class Button;
class CanvasGroup;
class Dropdown;
class Icon;
class Image;
class InputField;
class Label;
class LayoutElement;
class Meter;
class Object;
class Panel;
class ScrollView;
class Slider;
class TabStrip;
class Toggle;
class ToggleGroup;

using ButtonRef = Handle<Button>;
using CanvasGroupRef = Handle<CanvasGroup>;
using DropdownRef = Handle<Dropdown>;
using IconRef = Handle<Icon>;
using ImageRef = Handle<Image>;
using InputFieldRef = Handle<InputField>;
using LabelRef = Handle<Label>;
using MeterRef = Handle<Meter>;
using ObjectRef = Handle<Object>;
using PanelRef = Handle<Panel>;
using ScrollViewRef = Handle<ScrollView>;
using SliderRef = Handle<Slider>;
using TabStripRef = Handle<TabStrip>;
using ToggleRef = Handle<Toggle>;
using ToggleGroupRef = Handle<ToggleGroup>;

/// A member that a layout fills in, or `{}` when nobody needs the control afterwards.
template <class T>
class Out {
public:
    Out() = default;
    Out(Handle<T>& member) : _member(&member) {}

    explicit operator bool() const { return _member != nullptr; }

    T& Fill(T& made) const {
        if (_member) {
            *_member = made;
        }
        return made;
    }

private:
    Handle<T>* _member = nullptr;
};

}  // namespace quorvel::engine
