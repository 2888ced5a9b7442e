/*
 * Makes the leaf parts of a screen: texts, icons, pictures, badges and progress marks. Most
 * factories add one component to a blank named object and pass it to `Fill`, which hands it to the
 * caller's member and yields the node. `Badge` and `IconTile` instead wrap a smaller word in a
 * `Row` and style it by chaining. Both use the colour from `ColorOf` in full for the content and
 * at `kTintAlpha` for the ground.
 */
#include "engine/ui/content.hpp"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/canvas/label.hpp"
#include "engine/controls/slider.hpp"
#include "engine/scene/stage.hpp"
#include "engine/ui/containers.hpp"

namespace quorvel::engine {
namespace {

constexpr float kTintAlpha = 0.16f;

class TurningArc final : public Graphic {
public:
    TurningArc() : Graphic(Theme::kAccent) {}

    void Paint(DrawList& list) const override {
        constexpr float kTurn = 2 * std::numbers::pi_v<float>;
        const Rect bounds = Bounds();
        const float thickness = bounds.Height / 9;
        // The remainder leaves the fraction of a turn, so the arc goes round once per unit of
        // stage time: at 3.25 it starts at minus a quarter turn. It also keeps the angle small
        // however long the stage runs.
        const float start = -kTurn * static_cast<float>(std::fmod(Owner().Stage().Time(), 1.0));
        std::array<Vector2, 25> points;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // The 25 points make 24 steps over 0.72 of a turn, about 259 degrees, so a step is
            // 10.8 degrees.
            const float angle = start + 0.72f * kTurn * static_cast<float>(i) / (points.size() - 1);
            points[i] = bounds.Center() + (bounds.Height / 2 - thickness) * Vector2(std::cos(angle), std::sin(angle));
        }
        list.DrawPolyline(points, thickness, GetColor());
    }

private:
    // The arc changes with time alone, so it has to ask for its next redraw itself.
    void Update() override { RequestRedraw(); }
};

}  // namespace

Node TextKind::operator()(TextSource source) const {
    return source.Member.Fill(Blank("Text").Get().Add<Label>(std::move(source.Text), Style, TextColor));
}

Node Glyph(std::string icon, float size) {
    return Glyph({}, std::move(icon), size);
}

Node Glyph(Out<Icon> member, std::string icon, float size) {
    return member.Fill(Blank("Icon").Get().Add<Icon>(std::move(icon), size, Theme::kText));
}

Node Picture(Out<Image> member, Sprite sprite) {
    auto& image = Blank("Picture").Get().Add<Image>(std::move(sprite), ImageFit::Contain);
    image.SetPlaceholder(Theme::kSunken);
    image.SetRadius(Theme::kControlRadius);
    return member.Fill(image);
}

Node Swatch(Out<Panel> member, const Color& color) {
    const PanelStyle style{
        .Fill = color, .Radius = Theme::kSmallRadius + 1, .BorderWidth = 1, .BorderColor = Theme::kStrongBorder};
    return member.Fill(Blank("Swatch").Size(Theme::kIconSize).Get().Add<Panel>(style));
}

Color ColorOf(Tone tone) {
    // Must keep the order of `Tone`, whose value is the index: `Success` is 2. `at` throws for a
    // value outside the table.
    constexpr std::array kColors{Theme::kText, Theme::kAccent, Theme::kSuccess, Theme::kWarning, Theme::kDanger};
    return kColors.at(static_cast<std::size_t>(tone));
}

Node Badge(TextSource text, Tone tone) {
    TextKind kind{Theme::kBadgeType, ColorOf(tone)};
    kind.Style.Wrap = false;
    return Row(kind(std::move(text)))
        .Named("Badge")
        .Gap(Theme::kTightGap)
        .Padding(Theme::kItemGap, 2)
        .Centered()
        .Background(ColorOf(tone).WithAlpha(kTintAlpha))
        .Radius(Theme::kPillRadius)
        .Hug();
}

Node IconTile(std::string icon, Tone tone, float size) {
    // A size of 40 gives an icon of 22 and corners of 10.
    return Row(Glyph(std::move(icon), std::round(size * 0.55f)).Tint(ColorOf(tone)))
        .Named("IconTile")
        .Centered()
        .Size(size)
        .Background(ColorOf(tone).WithAlpha(kTintAlpha))
        .Radius(size / 4);
}

Node Progress(Out<Meter> member, float fraction) {
    auto& meter = Blank("Progress").Get().Add<Meter>();
    meter.SetFraction(fraction);
    return member.Fill(meter);
}

Node BusyIndicator(float size) {
    return Blank("BusyIndicator").Size(size).With<TurningArc>();
}

}  // namespace quorvel::engine
