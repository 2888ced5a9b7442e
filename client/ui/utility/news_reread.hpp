#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

namespace engine {
class Component;
}

/// Reads a list again as the server tells of news for it: a burst of news is one read, at most once every
/// `spacingMilliseconds` after the last, and only while the list is in sight; news told out of sight is read when the
/// list is next shown (`Shown`). The read is the list's own, asked behind the player's back.
class NewsReread {
public:
    /// Bound to `owner`, whose lifetime its timer keeps and whose sight it asks; `timer` names the wait.
    NewsReread(engine::Component& owner, std::string timer, int spacingMilliseconds, std::function<void()> read);

    /// The server told of news.
    void Told();
    /// The list was read by other means, such as the player's own refresh: what it told is in it.
    void Read();
    /// The list came into sight: reads it if news came meanwhile.
    void Shown();

private:
    void ReadNow();

    engine::Component& _owner;
    std::string _timer;
    int _spacing;
    std::function<void()> _read;
    std::optional<DateTime> _asked;
    bool _pending = false;
    bool _behind = false;
};

}  // namespace quorvel
