/*
 * Turns game colours into the colours that are drawn and paints panels with them.
 * ColorFromGameColor sends the raw value through Calm, and RoundedRectFromGameColor passes the
 * result and the texture number to Paint, which sets the fill and adds, swaps or clears a
 * PanelPattern. The other functions convert between float colours, bytes, packed integers and rich
 * text.
 */
#include "client/ui/utility/colors.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/ui/utility/assets.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/ui/content.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Draws a pattern over its object's panel, in the panel's colour and shape.
class PanelPattern final : public UiComponent {
public:
    void SetSprite(Sprite sprite) { ChangeLook(_sprite, std::move(sprite)); }

    void Paint(DrawList& list) const override {
        if (_sprite) {
            // Read at every painting, so a later change of the panel's colour or radius reaches
            // the pattern too. The object must have a Panel.
            const PanelStyle style = Owner().Require<Panel>().Style();
            list.DrawImage(RectTransform().LocalRect(), _sprite, style.Fill, style.Radius);
        }
    }

private:
    Sprite _sprite;
};

void Paint(Panel& panel, const Color& color, int texture) {
    panel.SetColor(color);
    if (texture != 0) {
        const Sprite pattern = Assets::GetSprite(fmt::format("RoundedRectangle_Tex{}", texture));
        Assert::Fatal(static_cast<bool>(pattern), "Texture {}", texture);
        panel.Owner().GetOrAdd<PanelPattern>().SetSprite(pattern);
    } else if (auto* pattern = panel.Owner().Get<PanelPattern>()) {
        pattern->SetSprite({});
    }
}

}  // namespace

Color Utility::ColorFromGameColor(GameColor color) {
    return Calm(ColorFromInt32(color.IntColor(), color.A()));
}

Color Utility::TextOnGameColor(GameColor color) {
    // Zero means that the colour has no foreground of its own.
    if (const int foreground = GameColor::ForegroundColorOrZero(color.IntColor()); foreground != 0) {
        return ColorFromInt32(foreground);
    }
    // Judged by the calmed colour, since that is what lies behind the text.
    return Theme::TextOn(ColorFromGameColor(color)) == Theme::kOnAccent ? kBlack : kWhite;
}

Color Utility::Calm(const Color& color) {
    constexpr float kTowardLightness = 0.3f;
    constexpr float kDarker = 0.18f;
    const float lightness = 0.2126f * color.R + 0.7152f * color.G + 0.0722f * color.B;
    // Runs from 0 for a grey to 1 for a pure colour and scales both steps below, so greys pass
    // unchanged. Pure red has purity 1 and lightness 0.2126: it moves to about (0.76, 0.06, 0.06),
    // then darkens to (0.63, 0.05, 0.05).
    const float purity = std::max({color.R, color.G, color.B}) - std::min({color.R, color.G, color.B});
    const Color grey{lightness, lightness, lightness, color.A};
    const Color toward = Lerp(color, grey, kTowardLightness * purity);
    const float keep = 1 - kDarker * purity;
    const Color calmed{toward.R * keep, toward.G * keep, toward.B * keep, color.A};
    // A vivid colour that this leaves very dark, pure blue above all, would sink into the dark sea and the panels: it
    // is lifted toward white until it reads, keeping its hue. A dark grey or black has no hue to lose, and stays.
    constexpr float kLeastVividLightness = 0.2f;
    constexpr float kVivid = 0.5f;
    const float calmedLightness = 0.2126f * calmed.R + 0.7152f * calmed.G + 0.0722f * calmed.B;
    if (purity < kVivid || calmedLightness >= kLeastVividLightness) {
        return calmed;
    }
    // The share of white that brings the lightness to exactly 0.2. Pure blue is calmed to a
    // lightness of about 0.059, so the lift is 0.141 / 0.941, or 0.15, and the result is near
    // (0.16, 0.16, 0.65).
    const float lift = (kLeastVividLightness - calmedLightness) / (1 - calmedLightness);
    const Color lifted = Lerp(calmed, Color{1, 1, 1, color.A}, lift);
    return {lifted.R, lifted.G, lifted.B, color.A};
}

Color Utility::ColorFromInt32(int rgb, int alpha) {
    return Color::FromRgb(static_cast<std::uint32_t>(rgb), static_cast<float>(alpha) / 255);
}

Color Utility::SvgObjectFillToColor(const SvgObjectFill& fill, int alpha) {
    // Fog is a pattern drawn over white.
    return fill.Fogged() ? kWhite.WithAlpha(static_cast<float>(alpha) / 255) : Calm(ColorFromInt32(fill.Color, alpha));
}

// Expects channels from 0 to 1. A channel of 0.5 gives 127 here, where MapColorOf rounds it to
// 128.
int Utility::Int32FromColor(const Color& color) {
    return TruncateToInt(color.R * 255) << 16 | TruncateToInt(color.G * 255) << 8 | TruncateToInt(color.B * 255);
}

int Utility::Int32FromColor32(Color32 color) {
    return color.R << 16 | color.G << 8 | color.B;
}

int Utility::MapColorOf(const Color& color) {
    return Int32FromColor32(color.ToBytes());
}

SvgObjectFill Utility::PlainFillOf(const Color& color) {
    return {MapColorOf(color), 0};
}

std::string Utility::ColorToHexString(Color32 color) {
    // Padded to six digits, so a dark colour keeps its leading zeros: (0, 16, 0) gives #001000.
    // Alpha is dropped.
    return fmt::format("#{:06X}", Int32FromColor32(color));
}

std::string Utility::InTone(const Color& tone, const std::string& text) {
    return "<color=" + ColorToHexString(tone.ToBytes()) + ">" + text + "</color>";
}

void Utility::RoundedRectFromGameColor(Panel& panel, GameColor color) {
    Paint(panel, ColorFromGameColor(color), color.Texture());
}

void Utility::ColorOrGameColor::Apply(Panel& panel) const {
    if (const auto* player = std::get_if<GameColor>(&Value)) {
        RoundedRectFromGameColor(panel, *player);
    } else {
        Paint(panel, std::get<Color>(Value), 0);
    }
}

Node PlayerSwatch(Out<Panel> member, GameColor color) {
    const Node swatch = Swatch(member);
    Utility::RoundedRectFromGameColor(swatch.Get().Require<Panel>(), color);
    return swatch;
}

}  // namespace quorvel
