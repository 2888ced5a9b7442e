/*
 * Mixes clips of differing rates and channel counts into one 16-bit stereo stream. A mixer has
 * each registered channel add its voices to a shared float buffer, and each voice resamples its
 * clip from a fractional position that it keeps between calls. Channels register themselves on
 * construction and leave on destruction. Setters take the mixer's one mutex, so a change falls
 * between two mixes.
 */
#include "engine/services/audio.hpp"

#include <algorithm>
#include <cmath>

#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

/// Beyond this the oldest effect gives way; it also bounds what piles up when no device is listening.
constexpr std::size_t kMaxEffects = 16;

}  // namespace

void AudioMixer::Mix(std::span<std::int16_t> output) {
    // Starts at zero, so no channels means silence. Floats hold sums past the 16-bit range until
    // the end: 30000 + 10000 is clamped once, to 32767.
    std::vector<float> sum(output.size());
    {
        const std::lock_guard lock(_mutex);
        for (AudioChannel* channel : _channels) {
            channel->AddTo(sum);
        }
    }
    std::ranges::transform(sum, output.begin(),
                           [](float sample) { return std::lrint(std::clamp(sample, -32768.f, 32767.f)); });
}

bool AudioChannel::Voice::AddTo(std::span<float> sum, float gain) {
    const std::size_t frames = Clip->FrameCount();
    const double step = static_cast<double>(Clip->SampleRate) / AudioMixer::kSampleRate;
    const auto sampleAt = [&](std::size_t frame, int side) -> float {
        return Clip->Samples[frame * Clip->Channels + side % Clip->Channels];
    };
    // At 22050 Hz the step is 0.5, so the second output frame lies halfway between clip frames 0
    // and 1. A clip without frames ends at once.
    for (std::size_t i = 0; i + 1 < sum.size() && Position < frames; i += 2) {
        const auto frame = static_cast<std::size_t>(Position);
        // A loop blends its last frame into its first; otherwise the last frame is held.
        const std::size_t next = Loops ? (frame + 1) % frames : std::min(frame + 1, frames - 1);
        for (int side = 0; side < 2; ++side) {
            sum[i + side] += gain * std::lerp(sampleAt(frame, side), sampleAt(next, side), float(Position - frame));
        }
        Position = Loops ? std::fmod(Position + step, frames) : Position + step;
    }
    return Position < frames;
}

AudioChannel::AudioChannel(AudioMixer& mixer, std::string name) : _mixer(mixer), _name(std::move(name)) {
    const std::lock_guard lock(_mixer._mutex);
    _mixer._channels.push_back(this);
}

AudioChannel::~AudioChannel() {
    const std::lock_guard lock(_mixer._mutex);
    std::erase(_mixer._channels, this);
}

void AudioChannel::SetMuted(bool muted) {
    const std::lock_guard lock(_mixer._mutex);
    _isMuted = muted;
}

void AudioChannel::SetVolume(float volume) {
    const std::lock_guard lock(_mixer._mutex);
    // NaN fails the comparison and becomes 0.
    _volume = volume > 0 ? std::min(volume, 1.f) : 0;
}

void AudioChannel::PlayOneShot(std::shared_ptr<const AudioClip> clip) {
    Assert::Fatal(clip, "clip is null");
    const std::lock_guard lock(_mixer._mutex);
    if (_effects.size() == kMaxEffects) {
        _effects.erase(_effects.begin());
    }
    _effects.push_back({std::move(clip)});
}

void AudioChannel::Play(std::shared_ptr<const AudioClip> clip, bool loop) {
    Assert::Fatal(clip, "clip is null");
    const std::lock_guard lock(_mixer._mutex);
    _track = Voice{std::move(clip), loop};
    // A pause left from the previous track would otherwise silence the new one.
    _isPaused = false;
}

void AudioChannel::Pause() {
    const std::lock_guard lock(_mixer._mutex);
    _isPaused = true;
}

void AudioChannel::Resume() {
    const std::lock_guard lock(_mixer._mutex);
    _isPaused = false;
}

bool AudioChannel::HasTrack() const {
    const std::lock_guard lock(_mixer._mutex);
    return _track.has_value();
}

bool AudioChannel::IsPlaying() const {
    return HasTrack() && !_isPaused;
}

// Runs while `Mix` holds the mutex, so it must not lock it again. Muted voices still advance, at
// gain 0.
void AudioChannel::AddTo(std::span<float> sum) {
    const float gain = _isMuted ? 0 : _volume;
    for (auto effect = _effects.begin(); effect != _effects.end();) {
        effect = effect->AddTo(sum, gain) ? effect + 1 : _effects.erase(effect);
    }
    if (_track && !_isPaused && !_track->AddTo(sum, gain)) {
        _track.reset();
    }
}

}  // namespace quorvel::engine
