/*
 * Keeps the shared liveness flag that handles can read after their target is gone, made only when
 * a first handle asks for it.
 */
#include "engine/scene/handle.hpp"

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {

Tracked::~Tracked() {
    if (_liveness) {
        *_liveness = Liveness::Freed;
    }
}

void Tracked::MarkDestroyed() {
    _destroyed = true;
    _lifetime.Reset();
    if (_liveness) {
        *_liveness = Liveness::Destroyed;
    }
}

std::shared_ptr<const Liveness> Tracked::SharedLiveness() const {
    if (!_liveness) {
        // A first handle taken after destruction must start as Destroyed, not Alive.
        _liveness = std::make_shared<Liveness>(_destroyed ? Liveness::Destroyed : Liveness::Alive);
    }
    return _liveness;
}

void ThrowEmptyHandle() {
    Assert::Fail("The handle is empty: its target was never set or has been destroyed");
}

}  // namespace quorvel::engine
