#include "client/map/view/overlay_views.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "client/map/view/army_numbers.hpp"
#include "client/map/view/basic_arrow_builder.hpp"
#include "client/map/view/map_materials.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/shapes.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/theme.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "engine/world/world_text.hpp"
#include "shared/foundation/bytes/colors.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kSvgToWorld = 0.01f;
/// Where a box of armies lies that stands on no arrow, and a box of text or a star, on a 3D map: in front of its
/// tallest bodies.
constexpr float kArmiesBoxZ3d = -0.167f;
constexpr float kTextAndStarZ3d = -0.222f;
/// A box that stands on an arrow lies this far in front of the arrow's top face.
constexpr float kBoxOverArrow = 0.005f;
/// A box that shows over another one on the same arrow, such as the attackers' losses over the attack's number,
/// lies this much further in front.
constexpr float kBoxOverBox = 0.005f;
/// How far from a territory's middle its army number reaches, in glyph widths.
constexpr float kNumberClearance = 0.9f;
/// An em of one world unit; the object's scale sizes it.
const TextStyle kUnitText{.Size = 10, .Weight = FontWeight::Bold, .Rich = false, .Wrap = false};

Vector3 ToWorld(PointVM point, float z = 0) {
    return {point.X * kSvgToWorld, -point.Y * kSvgToWorld, z};
}

/// Players' colours drawn as the territories are.
Color32 WithAlpha(int rgb, float alpha) {
    Color32 color = Utility::Calm(Utility::ColorFromInt32(rgb)).ToBytes();
    color.A = static_cast<std::uint8_t>(std::lround(255 * std::clamp(alpha, 0.f, 1.f)));
    return color;
}

/// Army numbers on a light player colour: near black, which reads better there than the theme's text on accent.
constexpr Color kDarkOnLight = Theme::kOnLightMap;

/// A light colour takes dark text, and a dark one light text.
Color TextOn(int rgb) {
    const int r = rgb >> 16 & 0xFF;
    const int g = rgb >> 8 & 0xFF;
    const int b = rgb & 0xFF;
    return 0.299f * r + 0.587f * g + 0.114f * b > 150 ? kDarkOnLight : kWhite;
}

/// A filled outline with a rim around it, both in one mesh.
struct Shape {
    std::vector<Vector3> Vertices;
    std::vector<Color32> Colors;
    std::vector<std::uint32_t> Triangles;

    void Fan(std::span<const Vector2> outline, Color32 color, float z) {
        const auto first = static_cast<std::uint32_t>(Vertices.size());
        for (const Vector2 point : outline) {
            Vertices.emplace_back(point, z);
            Colors.push_back(color);
        }
        for (const std::uint32_t index : Utility::CreateTriangleFanIndexes(static_cast<int>(outline.size()))) {
            Triangles.push_back(first + index);
        }
    }

    void Rim(std::span<const Vector2> outline, float width, Color32 color, float z) {
        const auto first = static_cast<std::uint32_t>(Vertices.size());
        for (const Vector3& vertex : BuildStroke::MakeVertices(outline, width / 2, false, z)) {
            Vertices.push_back(vertex);
            Colors.push_back(color);
        }
        const auto ring = BuildStroke::MakeTriangles(static_cast<std::uint32_t>(outline.size() * 2), first);
        Triangles.insert(Triangles.end(), ring.begin(), ring.end());
    }

    void MoveInto(Mesh& mesh) {
        mesh.Clear();
        mesh.SetVertices(std::move(Vertices));
        mesh.SetColors(std::move(Colors));
        mesh.SetTriangles(std::move(Triangles));
    }
};

MeshRenderer& AddMesh(Object& parent, const char* name) {
    return Object::Create(name, &parent).Add<MeshRenderer>(std::make_shared<Mesh>(name), MapMaterials::Overlay());
}

/// An arrow's colour, as the territories are drawn, at the arrow's opacity: half of it is 127 of 255.
Color32 ArrowColor(int rgb, float alpha) {
    Color32 color = Utility::Calm(Utility::ColorFromInt32(rgb)).ToBytes();
    color.A = static_cast<std::uint8_t>(255 * std::clamp(alpha, 0.f, 1.f));
    return color;
}

/// The depths of an arrow's arc at its two ends, in the arrow's own units.
std::pair<float, float> ArcEnds(const BasicArrowVM& arrow, const ArrowStage& stage) {
    return {stage.EndDepth(arrow.From), stage.EndDepth(arrow.To)};
}

class ArrowView final : public OverlayView {
public:
    ArrowView(BasicArrowVM& arrow, engine::Object& parent, const ArrowStage& stage)
        : OverlayView(parent, "Arrow"),
          _arrow(arrow),
          _stage(stage),
          _renderer(Root().Add<MeshRenderer>(nullptr, MapMaterials::Overlay())) {
        Changed();
    }

    void SetCharWidth(float charWidth) override {
        if (std::exchange(_charWidth, charWidth) != charWidth) {
            Changed();
        }
    }

    void Changed() override {
        const ArrowShape& shape = _arrow.Shape();
        if (shape.FullLength <= 0 || shape.HeadWidth <= 0) {
            _drawn.reset();
            _renderer->SetEnabled(false);
            return;
        }
        const ArrowPath& path = _arrow.Path;
        Root().Transform().SetLocalPosition(ToWorld(path.Origin, ArrowZ));
        Root().Transform().SetLocalRotation(EulerRotation({0, 0, -glm::degrees(path.Angle)}));
        // The arrow keeps clear of the army numbers at both of its ends, where an arrow long enough allows.
        const float clear = _charWidth * kNumberClearance / kSvgToWorld;
        const bool roomy = shape.FullLength > 2 * clear + shape.HeadLength;
        const float start = roomy ? std::max(shape.Offset, clear) : shape.Offset;
        const float reach = roomy ? shape.FullLength - clear : shape.FullLength;
        const float head = std::min(shape.TailLength + shape.HeadLength, reach);
        const float neck = std::max(start, std::min(shape.TailLength, head - shape.HeadLength));
        _drawn = Span{start, head};

        const auto [startingZ, endingZ] = ArcEnds(_arrow, _stage);
        const Measurements measured{start,     neck,   head, shape.TailWidth, shape.HeadWidth, shape.FullLength,
                                    startingZ, endingZ};
        const bool reshaped = measured != _measured;
        _measured = measured;
        _builder.Set(start * kSvgToWorld, neck * kSvgToWorld, shape.TailWidth * kSvgToWorld,
                     shape.HeadWidth * kSvgToWorld, (head - neck) * kSvgToWorld, shape.FullLength * kSvgToWorld,
                     ArrowColor(_arrow.FillColor(), _arrow.GetAlpha()),
                     ArrowColor(_arrow.StrokeColor(), _arrow.GetAlpha()), startingZ, endingZ);
        _builder.RotationInRadians = -path.Angle;
        const bool made = _builder.Mesh() != nullptr;
        _builder.Build(reshaped, true);
        if (!made) {
            _renderer->SetMesh(_builder.Mesh());
        }
        _renderer->SetEnabled(true);
    }

    bool HitTest(PointVM point) const override {
        if (!_drawn) {
            return false;
        }
        // A band as wide as the tail from where the arrow starts to its tip: the head's wings beside the tail take
        // no click, so that a neighbour's number or territory beside the head is not covered by them.
        const Vector2 local = Local(OnArc(point));
        return local.x >= _drawn->Start && local.x <= _drawn->Tip && std::abs(local.y) < _arrow.Shape().TailWidth / 2;
    }

    int SetRenderQueue(int first) override {
        _renderer->SetRenderQueue(first);
        return 1;
    }

private:
    /// Where the drawn arrow starts and where its tip is, along its path in the drawing's units.
    struct Span {
        float Start;
        float Tip;
    };
    /// A point along the arrow and across it, in the drawing's units, with y down as the drawing has it.
    Vector2 Local(PointVM point) const {
        const ArrowPath& path = _arrow.Path;
        const float dx = point.X - path.Origin.X;
        const float dy = point.Y - path.Origin.Y;
        return {dx * std::cos(path.Angle) + dy * std::sin(path.Angle),
                -dx * std::sin(path.Angle) + dy * std::cos(path.Angle)};
    }

    /// The point of the map that is seen under the arrow's top face where the map shows `point`: the ray from the
    /// camera through it meets the arc before the map, nearer the camera's side.
    PointVM OnArc(PointVM point) const {
        if (!_stage.Eye) {
            return point;
        }
        const Vector3 eye = _stage.Eye();
        const Vector3 ray = ToWorld(point) - eye;
        if (std::abs(ray.z) < 1e-6f) {
            return point;
        }
        // The arc changes height slowly along the arrow, so that a few steps settle where the ray meets it.
        PointVM found = point;
        for (int step = 0; step < 4; ++step) {
            const float z = ArrowZ + BasicArrowBuilder::CalcZ(_builder.FullLength, Local(found).x * kSvgToWorld, true,
                                                              _builder.StartingZ, _builder.EndingZ);
            const Vector3 at = eye + ray * ((z - eye.z) / ray.z);
            found = {at.x / kSvgToWorld, -at.y / kSvgToWorld};
        }
        return found;
    }

    /// What the mesh's positions were made from.
    struct Measurements {
        float Start, Neck, Tip, TailWidth, HeadWidth, FullLength, StartingZ, EndingZ;

        bool operator==(const Measurements&) const = default;
    };

    BasicArrowVM& _arrow;
    ArrowStage _stage;
    Handle<MeshRenderer> _renderer;
    BasicArrowBuilder _builder;
    std::optional<Span> _drawn;
    std::optional<Measurements> _measured;
    float _charWidth = 0;
};

/// The rim of a box of armies: light grey round the darkest colours, which a dark rim would lose in the sea, and
/// dark round the others.
int ArmiesRimOn(int fill) {
    const int light = GameColor::ForegroundColorOrZero(fill);
    return light != 0 ? light : Utility::MapColorOf(kDarkOnLight);
}

/// The rim of a box of text: white or black, whichever reads better on it.
int TextRimOn(int fill) {
    return SharedUtility::GetContrastColor(fill);
}

/// The pictures of the special units that a box of armies carries, drawn as the map's army numbers draw them.
ArmyString UnitPictures(const SpecialUnitList& units, int fill, float alpha) {
    const float grey = static_cast<float>(GameColor::ForegroundColorOrZero(fill)) / 16777215.f;
    return {std::nullopt, "", units, nullptr, grey, WithAlpha(fill, 1), false, std::clamp(alpha, 0.f, 1.f)};
}

/// A rounded box with a line of text, and the special units that it carries after the text, standing over a point of
/// the map.
class BoxView final : public OverlayView {
public:
    BoxView(OverlaySprite& sprite, std::function<std::string()> text, int fontSize, int shrinkBy,
            const BasicArrowVM* alongArrowOpt, bool onTopOfAnotherBox, int (*rimOn)(int fill), float z3d,
            ArrowStage stage, engine::Object& parent, SpecialUnitList units = {})
        : OverlayView(parent, "Box"),
          _sprite(sprite),
          _rimOn(rimOn),
          _z3d(z3d),
          _stage(std::move(stage)),
          _text(std::move(text)),
          _fontSize(static_cast<float>(std::max(fontSize - shrinkBy, 4))),
          _alongArrowOpt(alongArrowOpt),
          _onTopOfAnotherBox(onTopOfAnotherBox),
          _box(AddMesh(Root(), "BoxMesh")),
          _unitList(std::move(units)) {
        _label = engine::Object::Create("BoxText", &Root()).Add<WorldText>(kUnitText, kWhite);
        if (!_unitList.empty()) {
            _units = std::make_unique<ArmyNumberMesh>(
                "BoxUnits", Root(), UnitsCharWidth(), 0,
                std::vector{ArmyNumberMeshObject{kUnitsID, Vector3(0),
                                                 UnitPictures(_unitList, _sprite.FillColor(), _sprite.GetAlpha())}},
                false);
        }
        Changed();
    }

    void SetCharWidth(float charWidth) override {
        if (std::exchange(_charWidth, charWidth) != charWidth) {
            Changed();
        }
    }

    void Changed() override {
        const std::string text = _text();
        _label->SetText(text);
        _label->SetColor(TextOn(_sprite.FillColor()).WithAlpha(_sprite.GetAlpha()));
        const PointVM position = _sprite.GetPosition();
        float z = _stage.ThreeD && _stage.ThreeD() ? _z3d : -0.02f;
        if (_alongArrowOpt) {
            // On the arrow's top face where the box is, and a box that shows over another one a little in front.
            const BasicArrowVM& arrow = *_alongArrowOpt;
            const auto [startingZ, endingZ] = ArcEnds(arrow, _stage);
            const float distance = PointVM::Distance(arrow.Path.Origin, position);
            z = ArrowZ - kBoxOverArrow - (_onTopOfAnotherBox ? kBoxOverBox : 0) +
                BasicArrowBuilder::CalcZ(arrow.Shape().FullLength * kSvgToWorld, distance * kSvgToWorld, true,
                                         startingZ, endingZ);
        }
        Root().Transform().SetLocalPosition(ToWorld(position, z));

        // The text is as large as the army numbers, for its font size of 12.
        const float em = _charWidth * 1.2f * _fontSize / 12;
        _label->Transform().SetLocalScale({em, em, 1});
        float height = em * 1.3f;
        const float textWidth = _label->Mesh() && !text.empty() ? _label->Mesh()->LocalBounds().Size().x * em : 0;
        float contentWidth = textWidth;
        if (_units) {
            // The units follow the text, a narrow space after it, and the two are centred in the box together.
            // They take the room of their items across, and are centred on what they draw up and down, which need
            // not be the number's middle point.
            _units->Change(kUnitsID, UnitPictures(_unitList, _sprite.FillColor(), _sprite.GetAlpha()));
            _units->LateUpdate(UnitsCharWidth());
            const Bounds drawn = _units->Mesh()->LocalBounds();
            const float unitsWidth = _units->Get(kUnitsID).Size(UnitsCharWidth()).x;
            const float gap = textWidth > 0 ? em * 0.15f : 0;
            contentWidth = textWidth + gap + unitsWidth;
            height = std::max(height, drawn.Size().y * 1.15f);
            _label->Transform().SetLocalPosition({(textWidth - contentWidth) / 2, 0, 0});
            _units->Object().Transform().SetLocalPosition(
                {(contentWidth - unitsWidth) / 2 - drawn.Center().x, -drawn.Center().y, -0.001f});
        }
        const float width = std::max(height, contentWidth + height * 0.7f);
        const auto corners = Utility::CreateRoundedRectangle(height * 0.3f, {width, height});
        std::vector<Vector2> outline;
        for (const Vector3& corner : corners) {
            outline.emplace_back(corner);
        }
        Shape mesh;
        mesh.Rim(outline, height * 0.12f, WithAlpha(_rimOn(_sprite.FillColor()), _sprite.GetAlpha() * 0.8f), 0);
        mesh.Fan(outline, WithAlpha(_sprite.FillColor(), _sprite.GetAlpha()), 0);
        mesh.MoveInto(*_box->Mesh());
    }

    bool HitTest(PointVM) const override { return false; }

    int SetRenderQueue(int first) override {
        _box->SetRenderQueue(first);
        _label->SetRenderQueue(first + 1);
        if (_units) {
            _units->SetRenderQueue(first + 1);
        }
        return 2;
    }

private:
    static constexpr const char* kUnitsID = "0";

    /// A unit's picture is as wide as a digit of the text.
    float UnitsCharWidth() const { return _charWidth * _fontSize / 12; }

    OverlaySprite& _sprite;
    int (*_rimOn)(int fill);
    float _z3d;
    ArrowStage _stage;
    std::function<std::string()> _text;
    float _fontSize;
    float _charWidth = 0.1f;
    const BasicArrowVM* _alongArrowOpt;
    bool _onTopOfAnotherBox;
    Handle<MeshRenderer> _box;
    Handle<WorldText> _label;
    SpecialUnitList _unitList;
    std::unique_ptr<ArmyNumberMesh> _units;
};

class StarView final : public OverlayView {
public:
    StarView(PickStar& star, engine::Object& parent, std::function<bool()> threeD)
        : OverlayView(parent, "PickStar"),
          _star(star),
          _threeD(std::move(threeD)),
          _renderer(AddMesh(Root(), "StarMesh")) {
        _label = engine::Object::Create("StarText", &Root()).Add<WorldText>(kUnitText, kWhite);
        Changed();
    }

    void SetCharWidth(float charWidth) override {
        if (std::exchange(_charWidth, charWidth) != charWidth) {
            Changed();
        }
    }

    void Changed() override {
        Root().Transform().SetLocalPosition(
            ToWorld(_star.GetPosition(), _threeD && _threeD() ? kTextAndStarZ3d : -0.03f));
        // A star of scale 1 is three glyphs across, so that its number fits.
        const float unit = _charWidth * 1.5f / PickStar::OuterRadius * _star.Scale;
        _label->Transform().SetLocalScale({unit * 14, unit * 14, 1});
        std::vector<Vector2> outline;
        for (int i = 0; i < 2 * PickStar::NumPoints; ++i) {
            const float radius = (i % 2 == 0 ? PickStar::OuterRadius : PickStar::InnerRadius) * unit;
            const float angle = glm::radians(90.f) - static_cast<float>(i) * glm::pi<float>() / PickStar::NumPoints;
            outline.emplace_back(std::cos(angle) * radius, std::sin(angle) * radius);
        }
        Shape mesh;
        const Color32 fill = WithAlpha(_star.FillColor(), _star.GetAlpha());
        mesh.Rim(outline, 2.5f * unit, WithAlpha(PickStar::StrokeColor, PickStar::StrokeAlpha * _star.GetAlpha()), 0);
        // A star is not convex: a fan from its centre fills it.
        const auto centre = static_cast<std::uint32_t>(mesh.Vertices.size());
        mesh.Vertices.emplace_back(0, 0, 0);
        mesh.Colors.push_back(fill);
        for (std::size_t i = 0; i < outline.size(); ++i) {
            mesh.Vertices.emplace_back(outline[i], 0);
            mesh.Colors.push_back(fill);
        }
        for (std::uint32_t i = 0; i < outline.size(); ++i) {
            mesh.Triangles.insert(
                mesh.Triangles.end(),
                {centre, centre + 1 + i, centre + 1 + (i + 1) % static_cast<std::uint32_t>(outline.size())});
        }
        mesh.MoveInto(*_renderer->Mesh());
        _label->SetText(_star.PickString());
        _label->SetColor(TextOn(_star.FillColor()).WithAlpha(_star.GetAlpha()));
    }

    int SetRenderQueue(int first) override {
        _renderer->SetRenderQueue(first);
        _label->SetRenderQueue(first + 1);
        return 2;
    }

private:
    float _charWidth = 0.1f;
    PickStar& _star;
    std::function<bool()> _threeD;
    Handle<MeshRenderer> _renderer;
    Handle<WorldText> _label;
};

}  // namespace

OverlayView::OverlayView(engine::Object& parent, const char* name) : _object(Object::Create(name, &parent)) {}

OverlayView::~OverlayView() {
    if (_object) {
        _object->Destroy();
    }
}

std::unique_ptr<OverlayView> MakeArrowView(BasicArrowVM& arrow, engine::Object& parent, const ArrowStage& stage) {
    return std::make_unique<ArrowView>(arrow, parent, stage);
}

std::unique_ptr<OverlayView> MakeBoxView(ArmiesInBox& box, engine::Object& parent, const ArrowStage& stage) {
    const Armies& armies = box.Shows.Armies;
    SpecialUnitList units;
    if (!armies.Fogged()) {
        units.assign(armies.SpecialUnits().begin(), armies.SpecialUnits().end());
    }
    // Special units without armies show as their pictures alone, rather than beside a count of nothing.
    const auto text = [&box, onlyUnits = !units.empty() && armies.NumArmies() == 0] {
        const auto& shows = box.Shows;
        const std::string count = shows.Armies.Fogged() ? "?"
                                  : onlyUnits           ? std::string()
                                                        : fmt::format("{}", shows.Armies.NumArmies());
        return shows.PrefixText + count + shows.SuffixText;
    };
    return std::make_unique<BoxView>(box, text, box.FontSize, box.ShrinkBy, box.ShownAlongThisArrowOpt,
                                     box.OnTopOfAnotherBox, ArmiesRimOn, kArmiesBoxZ3d, stage, parent,
                                     std::move(units));
}

std::unique_ptr<OverlayView> MakeBoxView(StringInBox& box, engine::Object& parent, const ArrowStage& stage) {
    return std::make_unique<BoxView>(
        box, [&box] { return box.Text; }, box.FontSize, box.ShrinkBy, nullptr, false, TextRimOn, kTextAndStarZ3d, stage,
        parent);
}

std::unique_ptr<OverlayView> MakeStarView(PickStar& star, engine::Object& parent, const ArrowStage& stage) {
    return std::make_unique<StarView>(star, parent, stage.ThreeD);
}

}  // namespace quorvel
