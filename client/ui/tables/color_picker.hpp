#pragma once

#include "engine/math/color.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// A colour typed as "#RRGGBB", beside a swatch of it.
class ColorPicker final : public engine::Component {
public:
    engine::InputField& InputField();

    /// Opaque black unless the text, without its leading "#"s, is six hexadecimal digits.
    engine::Color32 Color();
    void SetColor(engine::Color32 color);

private:
    void Start() override { InputField(); }

    engine::InputFieldRef _input;
    engine::PanelRef _swatch;
};

}  // namespace quorvel
