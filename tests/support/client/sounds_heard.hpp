#pragma once

#include <memory>
#include <string_view>

namespace quorvel::test {

/// Hears the sounds that the game plays while it lives, by the log line that each play writes, so that a test can
/// tell a click that ticks once from one that ticks twice. It takes the log's one listener for its life.
class SoundsHeard {
public:
    SoundsHeard();
    ~SoundsHeard();
    SoundsHeard(const SoundsHeard&) = delete;
    SoundsHeard& operator=(const SoundsHeard&) = delete;

    /// How many times the clip was played, such as "Audio_ButtonTick".
    int Count(std::string_view clip) const;
    /// Forgets what was heard so far.
    void Clear();

    struct Heard;

private:
    // Shared with the listener, which another thread may still be running as this ends.
    std::shared_ptr<Heard> _heard;
};

}  // namespace quorvel::test
