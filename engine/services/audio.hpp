#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/services/audio_clip.hpp"

namespace quorvel::engine {

class AudioChannel;

/// Sums its channels. It must outlive them.
class AudioMixer {
public:
    static constexpr int kSampleRate = 44100;

    /// Fills the buffer with the next stereo frames. From any thread.
    void Mix(std::span<std::int16_t> output);

private:
    friend AudioChannel;

    std::mutex _mutex;
    std::vector<AudioChannel*> _channels;
};

/// Plays a mixer on the sound device for as long as it lives. Without a device, or without a real window, it is silent.
class AudioOutput {
public:
    explicit AudioOutput(AudioMixer& mixer);
    ~AudioOutput();

    bool HasDevice() const { return _stream != nullptr; }

private:
    class Stream;
    std::unique_ptr<Stream> _stream;
};

/// A volume and a mute switch over any number of overlapping effects and one track that can loop and pause.
class AudioChannel {
public:
    AudioChannel(AudioMixer& mixer, std::string name);
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;
    ~AudioChannel();

    const std::string& Name() const { return _name; }
    bool IsMuted() const { return _isMuted; }
    void SetMuted(bool muted);
    /// From 0 to 1.
    float Volume() const { return _volume; }
    void SetVolume(float volume);

    /// Plays over whatever else is playing.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip);

    /// Replaces the track and starts it from its beginning.
    void Play(std::shared_ptr<const AudioClip> clip, bool loop);
    void Pause();
    void Resume();
    bool HasTrack() const;
    bool IsPlaying() const;

private:
    friend AudioMixer;

    struct Voice {
        std::shared_ptr<const AudioClip> Clip;
        bool Loops = false;
        /// In the clip's frames.
        double Position = 0;

        /// Returns whether there is more.
        bool AddTo(std::span<float> sum, float gain);
    };

    void AddTo(std::span<float> sum);

    AudioMixer& _mixer;
    std::string _name;
    bool _isMuted = false;
    float _volume = 1;
    std::vector<Voice> _effects;
    std::optional<Voice> _track;
    bool _isPaused = false;
};

}  // namespace quorvel::engine
