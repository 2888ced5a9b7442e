#pragma once

#include <functional>
#include <vector>

#include "engine/math/vector.hpp"
#include "engine/ui/refs.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

class SceneStack;
class TweenRunnerZk;

/// Where objects stand: in the tree, on the screen, and in their lists.
namespace Utility {

/// The stack of the tab that the object lies in, or null.
SceneStack* TryFindStack(const engine::Object& object);
SceneStack& FindStack(const engine::Object& object);
/// Whether the object is active and part of the screen that the stack is showing.
bool IsActive(StackRef stack, const engine::Object& object);

/// The children that a group arranges.
std::vector<engine::Object*> LayoutChildren(const engine::Object& container);
/// Moves the object to just before the first sibling with a larger key, or else to the end.
void SetSiblingIndex(engine::Object& object, const std::function<int(const engine::Object&)>& keyOf);
/// Where something that is dropped at a point of the window belongs in a row, a column or a grid.
int GetSiblingIndexOfPosition(const engine::Object& container, engine::Vector2 screenPoint);

engine::Vector2 LocalMousePosition(const engine::Object& object);
/// Whether the mouse is within the object's rectangle, edges included, whatever covers it.
bool IsMouseOver(const engine::Object& object);
/// Whether the point is strictly inside an active object.
bool IsOver(engine::Vector2 screenPoint, const engine::Object& container);

/// Moves a panel as little as brings it inside, and where it stuck out, `margin` further in as far as it fits. Lay out
/// first if its size has just changed.
void ClampToParent(engine::Object& panel, bool log = true, float margin = 0);
/// The same, but inside the whole canvas, whatever the panel's parent.
void ClampToCanvas(engine::Object& panel, bool log = true);

/// Glides a vertical list until the item is in its middle, then calls `contOpt`.
void ScrollItemIntoCenter(TweenRunnerZk& runner, const engine::Object& item, engine::ScrollView& scroller,
                          bool onlyIfNotInView, Action contOpt = {});

}  // namespace Utility

}  // namespace quorvel
