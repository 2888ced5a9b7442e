#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvel {

namespace engine {
class AudioMixer;
}

/// Sound and music, and the player's settings for them. The game's own sounds are played through `AudioVM`. Before
/// `Init` everything is silent.
namespace Audio {

enum class Channel {
    Main,
    Critical,  ///< What must be heard with other sounds off: a new turn, and the clock running out.
    Music,
};

/// Clips are the WAV files of that folder, named without their extension.
void Init(std::filesystem::path soundsDirectory);

// The setters also store the choice.
bool IsEnabled(Channel channel);
void SetEnabled(Channel channel, bool enabled);
/// From 0 to 1.
float Volume(Channel channel);
void SetVolume(Channel channel, float volume);

/// Plays a clip such as "Audio_Attack" over whatever else is playing.
void Play(const std::string& clip, bool log = false, std::string_view debugFrom = {});

void PlayButtonTick(std::string_view debugFrom = {});
void PlayCoinWheelBeep();
void PlayCoinWheelResult();
void PlayGameChat();

void AllowSoundsInAutomatedTests(bool allow);

/// What the sound device hears.
engine::AudioMixer& Mixer();

}  // namespace Audio
}  // namespace quorvel
