/*
 * Forwards sounds and tracking addresses to callbacks supplied at start-up, which are kept
 * together in one Feedback record. Until a callback is set, a sound is dropped silently and a
 * tracking call is only logged.
 */
#include "shared/viewmodels/facades/feedback.hpp"

#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {
namespace {

struct Feedback {
    std::function<void(AudioVM::Sound)> Play;
    std::function<void(const std::string&)> Track;
};

}  // namespace

void AudioVM::Init(std::function<void(Sound)> play) {
    // Clearing the callback here is enough to mute automated tests, because Play skips an empty
    // one.
    if (ConfigurationVM::IsAutomatedTest()) {
        LoggingVM::Log("AudioVM", "Audio disabled for automated tests");
        play = nullptr;
    }
    RunState<Feedback>().Play = std::move(play);
}

void AudioVM::Play(Sound sound) {
    if (const auto& play = RunState<Feedback>().Play) {
        play(sound);
    }
}

void AnalyticsVM::Init(std::function<void(const std::string& url)> track) {
    RunState<Feedback>().Track = std::move(track);
}

void AnalyticsVM::Track(const std::string& url) {
    if (const auto& track = RunState<Feedback>().Track) {
        track(url);
    } else {
        LoggingVM::Log("AnalyticsVM", "Skipping since we're not initialized: {}", url);
    }
}

}  // namespace quorvel
