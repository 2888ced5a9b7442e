#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/rect.hpp"
#include "engine/scene/event.hpp"
#include "engine/scene/ui_component.hpp"

namespace quorvel::engine {

/// Makes a root UI object cover the window. Only what lies under a canvas is drawn and can be clicked.
class Canvas final : public Component {
public:
    /// A new root object with a canvas.
    static Canvas& Create(std::string name = "Canvas");
    /// The active canvases, bottom first.
    static std::vector<Canvas*> All();

    /// Pixels to one unit of the interface.
    float ScaleFactor() const;
    /// Without a factor the canvas follows the display's scale.
    void SetScaleFactor(std::optional<float> factor);
    /// A canvas covers those of a lower order, and older ones of the same order.
    void SetSortOrder(int order);
    /// How far notches and system bars reach in, in units.
    Insets UnsafeInsets() const;

    Event<> Resized;

private:
    void OnAttach() override;
    void FitToScreen();

    std::optional<float> _scaleFactor;
    int _sortOrder = 0;
};

/// Stretches its object, a child of a canvas, over the part of the screen that nothing covers.
class SafeAreaFitter final : public Component {
private:
    void Start() override;
};

/// Clips its object and everything below it to the object's rectangle, for drawing and for the pointer.
class Mask final : public UiComponent {
public:
    void Affect(SubtreeEffect& effect) const override { effect.Clips = true; }

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Mask>(*this); }
};

/// Fades or switches off its object and everything below it.
class CanvasGroup final : public UiComponent {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha) { ChangeLook(_alpha, alpha); }
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable) { ChangeLook(_interactable, interactable); }
    /// When false the pointer passes through.
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) { ChangeLook(_blocksRaycasts, blocks); }

    void Affect(SubtreeEffect& effect) const override;

private:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<CanvasGroup>(*this); }

    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
};

}  // namespace quorvel::engine
