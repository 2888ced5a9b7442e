#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/canvas/graphic.hpp"
#include "engine/ui/theme.hpp"

namespace quorvel {

using Quad = std::array<engine::Vector2, 4>;

/// A straight band between two points of its element.
class StraightLine final : public engine::Graphic {
public:
    engine::Vector2 StartPosition{0, 0};
    engine::Vector2 EndPosition{0, 0};
    float Width = 1;

    Quad Geometry() const;
    void Paint(engine::DrawList& list) const override;
};

/// A quadratic curve drawn in straight pieces, every one of them or `NumOn` of each `NumOn + NumOff`. The band keeps
/// the thickness of the straight line from start to end.
class CurvedLine final : public engine::Graphic {
public:
    engine::Vector2 StartPosition{0, 0};
    engine::Vector2 EndPosition{0, 0};
    engine::Vector2 ControlPosition{0, 0};
    int NumSegments = 0;
    float Width = 1;
    int NumOn = 1;
    int NumOff = 0;

    std::vector<Quad> Geometry() const;
    void Paint(engine::DrawList& list) const override;
};

/// Spokes round a circle, one lit spoke going round once in each period.
class LoadingSpinner final : public engine::Graphic {
public:
    LoadingSpinner() : Graphic(engine::Theme::kAccent) {}

    int NumSpokes = 12;
    float InnerCircleRadius = 10;
    float OuterCircleRadius = 20;
    float TickWidth = 4;
    int FreqMS = 2000;
    engine::Color BackgroundColor = engine::Theme::kRaised;

    struct Spoke {
        Quad Corners;
        engine::Color Color;
    };
    std::vector<Spoke> Geometry(int tickCount) const;
    void Paint(engine::DrawList& list) const override;

private:
    void Update() override;
};

/// Makes an image throb by adding to its alpha, and to its outline where it has one, once it has been bound with
/// `Init`. A panel's border is its outline: it thickens by the x of `OutlineDistanceToAdd`.
class ImagePulsate final : public engine::Component {
public:
    int FreqMS = 1000;
    float ImageAlphaToAdd = 0.12f;
    engine::Vector2 OutlineDistanceToAdd{4, 4};

    /// Throws for an element without an image.
    ImagePulsate& Init();

private:
    void Update() override;

    engine::Handle<engine::Graphic> _image;
    float _startAlpha = 0;
    /// The outline's width when it was bound, for an image with one.
    std::optional<float> _startOutlineOpt;
};

/// Swings an image's colour to another and back.
class PulsateColor final : public engine::Component {
public:
    /// Red unless told otherwise: a pulse warns of something about to end.
    engine::Color ColorToPulsateTo{1, 0, 0, 1};
    int FrequencyInMS = 1000;
    int OffsetMS = 0;

private:
    void Start() override;
    void Update() override;

    engine::Handle<engine::Graphic> _image;
    engine::Color _startColor;
};

/// Swells its element by up to `ScaleAmount` and back.
class PulsateScale final : public engine::Component {
public:
    float ScaleAmount = 0.1f;
    int FrequencyInMS = 1000;

private:
    void Update() override;
};

}  // namespace quorvel
