#pragma once

#include "engine/input/input_handler.hpp"
#include "engine/scene/stage.hpp"

namespace quorvel::engine {

/// Offers something to each active handler of one object, and says whether any took it. A handler that throws is
/// reported and counts as having taken it.
template <class Offer>
bool OfferTo(Object* object, Offer offer) {
    if (!object) {
        return false;
    }
    bool taken = false;
    for (InputHandler* handler : object->GetAll<InputHandler>()) {
        if (handler->IsActiveAndEnabled()) {
            bool takes = true;
            object->Stage().Guard([&] { takes = offer(*handler); });
            taken = taken || takes;
        }
    }
    return taken;
}

/// Offers something to `start` and then its ancestors, and returns the object that took it.
template <class Offer>
Object* Bubble(Object* start, Offer offer) {
    Object* object = start;
    while (object && !OfferTo(object, offer)) {
        object = object->Parent();
    }
    return object;
}

/// Turns a hook that cannot take anything into an offer that nobody takes.
template <class Hook, class Argument>
auto Telling(Hook hook, Argument& argument) {
    return [hook, &argument](InputHandler& handler) {
        (handler.*hook)(argument);
        return false;
    };
}

template <class Hook, class Argument>
auto Asking(Hook hook, Argument& argument) {
    return [hook, &argument](InputHandler& handler) { return (handler.*hook)(argument); };
}

}  // namespace quorvel::engine
