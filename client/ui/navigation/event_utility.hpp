#pragma once

#include "engine/scene/component.hpp"

namespace quorvel {

/// On an object: the controls in it work during an alert, a wait or a pending change of screen.
class IndependentOfStack final : public engine::Component {};

/// The gate that keeps clicks off screens that are changing. Every control passes it by itself, so screens listen to
/// their controls directly.
namespace EventUtility {

void Init();

/// For input that does not come through a control. The stack that counts is the one that the object lies in.
bool ShouldRespondToEvent(const engine::Object& object, bool skipModalRequirement = false);

}  // namespace EventUtility

}  // namespace quorvel
