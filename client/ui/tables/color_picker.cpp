#include "client/ui/tables/color_picker.hpp"

#include <charconv>

#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "engine/ui/ui.hpp"

namespace quorvel {

using namespace engine;

InputField& ColorPicker::InputField() {
    if (!_input) {
        // The picker is as large as its field.
        if (!Owner().Get<LayoutGroup>()) {
            auto& row = Owner().Add<HorizontalLayoutGroup>();
            row.SetSpacing(Theme::kItemGap);
            row.SetChildAlignment(Alignment::MiddleLeft);
        }
        // The swatch shows what the digits make as they are typed.
        Node(Swatch(_swatch)).Size(Theme::kCompactControlHeight).AddTo(Owner());
        Node(TextField(_input)).Size(Theme::kThumbnailWidth, Theme::kCompactControlHeight).AddTo(Owner());
        _input->ValueChanged.Add(Bind([this](const std::string&) { _swatch->SetColor(Color::FromBytes(Color())); }));
        // The field starts at black, written as the digits that a player types.
        _input->SetText("#000000");
        // Outside tools that process the interface pass over the field.
        _input->Owner().Add<PmqFlags>().SkipEntireObject = true;
    }
    return *_input;
}

Color32 ColorPicker::Color() {
    std::string_view text = InputField().Text();
    while (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return Color32{0, 0, 0, 255};
    }
    std::uint8_t channels[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const char* begin = text.data() + 2 * i;
        const auto [end, error] = std::from_chars(begin, begin + 2, channels[i], 16);
        if (error != std::errc() || end != begin + 2) {
            return Color32{0, 0, 0, 255};
        }
    }
    return Color32{channels[0], channels[1], channels[2], 255};
}

void ColorPicker::SetColor(Color32 color) {
    InputField().SetText(Utility::ColorToHexString(color));
}

}  // namespace quorvel
