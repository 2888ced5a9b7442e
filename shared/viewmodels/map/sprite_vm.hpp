#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/lifetime.hpp"

namespace quorvel {

class IMapView;
class ISpriteView;
class MapRenderVM;

struct ModifierKeys {
    bool Ctrl = false;
    bool Shift = false;
};

/// What a mouse handler is told, and how it answers.
struct VMEventArgs {
    ModifierKeys Keys;
    bool StopPropagation = false;  ///< Set it to claim the event.
};

using MouseEventHandler = std::function<void(VMEventArgs&)>;

/// A node in the tree of all that a map shows. The tree owns nothing: a sprite belongs to whoever made it, and leaves
/// the tree when it is destroyed, which may be after the map. It is on stage while it hangs from the map's root.
class SpriteVM {
public:
    SpriteVM(std::string_view name, MapRenderVM& root, bool isPartOfMap = false);
    SpriteVM(const SpriteVM&) = delete;
    SpriteVM& operator=(const SpriteVM&) = delete;
    virtual ~SpriteVM();

    /// Unique in this run: "AttackArrow_812".
    const std::string Name;
    MapRenderVM& Root;
    /// An object of the map's drawing, or a layer of them, as opposed to an overlay.
    const bool IsPartOfMap;

    SpriteVM* Parent() const { return _parent; }
    /// From back to front.
    const std::vector<SpriteVM*>& Children() const { return _children; }
    void AddChild(SpriteVM& child);
    void InsertChild(SpriteVM& child, int index);
    void RemoveChild(SpriteVM& child);

    /// Null off stage, and for sprites that draw nothing themselves.
    ISpriteView* View() const { return _view.get(); }
    LifetimeToken Token() const { return _lifetime.Token(); }

    // Listeners stay for the life of the sprite.
    void RegisterMouseClickListener(MouseEventHandler handler) { Listen(Mouse::Click, std::move(handler)); }
    void RegisterMouseDownListener(MouseEventHandler handler) { Listen(Mouse::Down, std::move(handler)); }
    void RegisterMouseOverListener(MouseEventHandler handler) { Listen(Mouse::Over, std::move(handler)); }
    void RegisterMouseOutListener(MouseEventHandler handler) { Listen(Mouse::Out, std::move(handler)); }
    bool HasMouseClickListener() const;

    // For the renderer. Every listener runs, and the result tells whether any claimed the event.
    bool InvokeClick(ModifierKeys keys = {});
    bool InvokeMouseDown(ModifierKeys keys = {}) { return Invoke(Mouse::Down, keys); }
    bool InvokeMouseOver(ModifierKeys keys = {}) { return Invoke(Mouse::Over, keys); }
    bool InvokeMouseOut(ModifierKeys keys = {}) { return Invoke(Mouse::Out, keys); }

    /// `Tick` runs every frame until each `BeginTicks` has had its `EndTicks`.
    void BeginTicks();
    void EndTicks();
    bool IsTicking() const { return _numTickers > 0; }

    virtual std::string ToString() const;

protected:
    /// It may destroy this sprite, as the last thing that it does.
    virtual void Tick() {}
    /// Called on coming on stage, when the sprite is fully constructed.
    virtual std::unique_ptr<ISpriteView> CreateView(IMapView& map);
    void NotifyView();

private:
    friend class MapRenderVM;

    enum class Mouse { Click, Down, Over, Out };

    void Listen(Mouse event, MouseEventHandler handler);
    bool Invoke(Mouse event, ModifierKeys keys);
    void SetOnStage(bool onStage);

    SpriteVM* _parent = nullptr;
    std::vector<SpriteVM*> _children;
    bool _onStage = false;
    std::unique_ptr<ISpriteView> _view;
    std::vector<std::pair<Mouse, MouseEventHandler>> _listeners;
    int _numTickers = 0;
    Lifetime _lifetime;
};

}  // namespace quorvel
