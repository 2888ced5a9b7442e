/*
 * Keeps the tree of sprites, their views, their mouse listeners and their tick counts. Parents and
 * children hold plain pointers to each other and own nothing. Being on stage spreads from a parent
 * to its whole subtree, creating views on the way in and dropping them on the way out.
 */
#include "shared/viewmodels/map/sprite_vm.hpp"

#include <algorithm>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

struct SpriteNumbers {
    std::uint64_t Next = 0;
};

}  // namespace

SpriteVM::SpriteVM(std::string_view name, MapRenderVM& root, bool isPartOfMap)
    : Name(fmt::format("{}_{}", name, RunState<SpriteNumbers>().Next++)), Root(root), IsPartOfMap(isPartOfMap) {}

SpriteVM::~SpriteVM() {
    if (_parent) {
        _parent->RemoveChild(*this);
    }
    // Needed for a sprite without a parent, as `RemoveChild` has already done it for others. The
    // derived part is gone by now, so a view's destructor cannot use it.
    SetOnStage(false);
    for (SpriteVM* child : _children) {
        child->_parent = nullptr;
    }
}

void SpriteVM::AddChild(SpriteVM& child) {
    InsertChild(child, static_cast<int>(_children.size()));
}

void SpriteVM::InsertChild(SpriteVM& child, int index) {
    Assert::Fatal(!child._parent, "{} has a parent already", child.Name);
    Assert::Fatal(index >= 0 && index <= std::ssize(_children), "No place {} in {}", index, Name);
    _children.insert(_children.begin() + index, &child);
    child._parent = this;
    // Off stage nothing is announced. Whoever brings an ancestor on stage does that.
    if (_onStage) {
        child.SetOnStage(true);
        Root.View.SpriteInserted();
    }
}

void SpriteVM::RemoveChild(SpriteVM& child) {
    if (child._parent == this) {
        std::erase(_children, &child);
        child._parent = nullptr;
        child.SetOnStage(false);
    }
}

void SpriteVM::SetOnStage(bool onStage) {
    if (std::exchange(_onStage, onStage) == onStage) {
        return;
    }
    // A parent's view is made before its children's, and siblings follow in order, so views arise
    // in tree order.
    _view = onStage ? CreateView(Root.View) : nullptr;
    for (SpriteVM* child : _children) {
        child->SetOnStage(onStage);
    }
}

std::unique_ptr<ISpriteView> SpriteVM::CreateView(IMapView&) {
    return nullptr;
}

void SpriteVM::NotifyView() {
    if (_view) {
        _view->Changed();
    }
}

void SpriteVM::Listen(Mouse event, MouseEventHandler handler) {
    _listeners.emplace_back(event, std::move(handler));
}

bool SpriteVM::HasMouseClickListener() const {
    return std::ranges::any_of(_listeners, [](const auto& listener) { return listener.first == Mouse::Click; });
}

bool SpriteVM::InvokeClick(ModifierKeys keys) {
    LoggingVM::Log("SpriteVM", "Click invoked on {}", ToString());
    return Invoke(Mouse::Click, keys);
}

bool SpriteVM::Invoke(Mouse event, ModifierKeys keys) {
    bool handled = false;
    // A copy, because a handler may add listeners or destroy this sprite.
    for (const auto& [listensFor, handler] : std::vector(_listeners)) {
        if (listensFor == event) {
            VMEventArgs args{keys};
            handler(args);
            // Stopping propagation does not skip this sprite's remaining handlers. It only shows
            // in the result.
            handled |= args.StopPropagation;
        }
    }
    return handled;
}

void SpriteVM::BeginTicks() {
    // Calls nest, and just the first one registers with the map.
    if (_numTickers++ == 0) {
        Root.StartTicking(*this);
    }
}

void SpriteVM::EndTicks() {
    // Held at zero, because after a surplus call a negative count would keep the next `BeginTicks`
    // from registering. The map's list is pruned later, in `Tick`.
    _numTickers = std::max(_numTickers - 1, 0);
}

std::string SpriteVM::ToString() const {
    return "SpriteVM Name=" + Name;
}

}  // namespace quorvel
