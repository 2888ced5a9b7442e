/*
 * Gathers news into one delayed read through a pending flag and a named timer, and keeps a note of
 * news that fell due out of sight.
 */
#include "client/ui/utility/news_reread.hpp"

#include <utility>

#include "engine/scene/component.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel {

NewsReread::NewsReread(engine::Component& owner, std::string timer, int spacingMilliseconds, std::function<void()> read)
    : _owner(owner), _timer(std::move(timer)), _spacing(spacingMilliseconds), _read(std::move(read)) {}

void NewsReread::Told() {
    if (std::exchange(_pending, true)) {
        return;
    }
    // Before the first read the spacing counts as already over. With a spacing of 1000, a read 300
    // ms ago gives a wait of 700.
    const double since = _asked ? (TimeZk::UtcNow() - *_asked).TotalMilliseconds() : static_cast<double>(_spacing);
    const int wait = since >= _spacing ? 0 : _spacing - static_cast<int>(since);
    TimerVM::Delay(_timer, wait, _owner.Bind([this] {
        _pending = false;
        if (_owner.Owner().IsActiveInHierarchy()) {
            ReadNow();
        } else {
            _behind = true;
        }
    }));
}

void NewsReread::Read() {
    _behind = false;
    _asked = TimeZk::UtcNow();
}

void NewsReread::Shown() {
    if (_behind) {
        ReadNow();
    }
}

void NewsReread::ReadNow() {
    // Noted first, so the time and the flag are already up to date when the callback runs.
    Read();
    _read();
}

}  // namespace quorvel
