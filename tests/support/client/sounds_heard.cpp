#include "tests/support/client/sounds_heard.hpp"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "client/platform/logging/logging.hpp"

namespace quorvel::test {

struct SoundsHeard::Heard {
    std::mutex Mutex;
    std::vector<std::string> Clips;
};

namespace {

/// What the audio service logs as it plays a clip, before the clip's name.
constexpr std::string_view kPlayingClipMark = "Audio: Playing ";

}  // namespace

SoundsHeard::SoundsHeard() : _heard(std::make_shared<Heard>()) {
    Logging::SetLogHandler([heard = _heard](std::string_view line) {
        const std::size_t at = line.find(kPlayingClipMark);
        if (at == std::string_view::npos) {
            return;
        }
        const std::string_view rest = line.substr(at + kPlayingClipMark.size());
        const std::scoped_lock lock(heard->Mutex);
        heard->Clips.emplace_back(rest.substr(0, rest.find(' ')));
    });
}

SoundsHeard::~SoundsHeard() {
    Logging::SetLogHandler({});
}

int SoundsHeard::Count(std::string_view clip) const {
    const std::scoped_lock lock(_heard->Mutex);
    return static_cast<int>(std::ranges::count(_heard->Clips, clip));
}

void SoundsHeard::Clear() {
    const std::scoped_lock lock(_heard->Mutex);
    _heard->Clips.clear();
}

}  // namespace quorvel::test
