/*
 * Plays clips on three mixer channels, answers the sounds that `AudioVM` asks for, and keeps each
 * channel's volume and on/off choice in the shared storage bucket. A named sound goes from
 * `PlaySound` through `ClipOf` to `PlayOn`, which has its WAV file read on first use and cached
 * from then on. The two effects channels are switched by muting, and music by playing or pausing
 * its track. `Init` must come first, since nothing plays until it has made the output.
 */
#include "client/platform/services/audio.hpp"

#include <fmt/format.h>

#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/files.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::Audio {
namespace {

constexpr std::string_view kArea = "Audio";

struct State {
    // Declared before the channels and the output because both are built from it, so it is also
    // destroyed after them.
    engine::AudioMixer Mixer;
    // Indexed by the value of `Channel`, so the order must match that enum. The names also begin
    // the storage keys, so changing one would orphan the player's stored settings.
    std::array<engine::AudioChannel, 3> Channels{{{Mixer, "Main"}, {Mixer, "Critical"}, {Mixer, "Music"}}};
    std::optional<engine::AudioOutput> Output;  ///< From `Init` on.
    std::filesystem::path Directory;
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> Clips;
    bool AllowSoundsInAutomatedTests = false;
};

engine::AudioChannel& Source(Channel channel) {
    return RunState<State>().Channels.at(static_cast<std::size_t>(channel));
}

// Music has a key of another form: "MusicEnabled", against "MainSoundsEnabled" and
// "CriticalSoundsEnabled".
std::string EnabledKey(Channel channel) {
    return Source(channel).Name() + (channel == Channel::Music ? "Enabled" : "SoundsEnabled");
}

std::string VolumeKey(Channel channel) {
    return Source(channel).Name() + "Volume";
}

std::shared_ptr<const engine::AudioClip> Clip(const std::string& name) {
    State& state = RunState<State>();
    // This puts in a null entry for a new name. If reading the file then throws, the null stays
    // and the next call tries the file again.
    auto& clip = state.Clips[name];
    if (!clip) {
        clip = std::make_shared<engine::AudioClip>(
            engine::AudioClip::FromWav(name, engine::ReadWholeFile(state.Directory / (name + ".wav"))));
    }
    return clip;
}

void PlayOn(Channel channel, const std::string& clip, bool log, std::string_view debugFrom) {
    const State& state = RunState<State>();
    if (!state.Output) {
        if (log) {
            Logging::Log(kArea, "Skipping since source is null");
        }
        return;
    }
    engine::AudioChannel& source = Source(channel);
    if (log) {
        Logging::Log(kArea, "Playing {} on {} (mute={}, volume={}){}{}", clip, source.Name(),
                     LoggingVM::Bool(source.IsMuted()), source.Volume(), debugFrom.empty() ? "" : " from=", debugFrom);
    }
    // A muted channel stops before `Clip`, so its file is not even read. In an automated test the
    // sound also needs explicit permission, though the attempt has been logged by now either way.
    if (!source.IsMuted() && (!ConfigurationVM::IsAutomatedTest() || state.AllowSoundsInAutomatedTests)) {
        source.PlayOneShot(Clip(clip));
    }
}

/// A clip has the name of its sound, unless it is listed here.
std::string ClipOf(AudioVM::Sound sound) {
    using enum AudioVM::Sound;
    // For example, `WatchAirlift` plays "Audio_Airlift", while `TurnAdvance` is not listed and so
    // takes its clip from the enum name.
    static const std::map<AudioVM::Sound, std::string_view> kOtherNames = {
        {WatchAirlift, "Airlift"},    {WatchStateTransition, "StateTransition"},
        {PlayClockTick, "ClockTick"}, {PlayTutorial, "Tutorial"},
        {PlayPointGain, "PointGain"}, {PlayLevelUp, "LevelUp"},
        {PlayPick, "Pick"},
    };
    return kOtherNames.contains(sound) ? fmt::format("Audio_{}", kOtherNames.at(sound))
                                       : fmt::format("Audio_{}", EnumName(sound));
}

void PlaySound(AudioVM::Sound sound) {
    // These two go to a channel of their own, so that muting the main one leaves them audible.
    const bool critical = sound == AudioVM::Sound::TurnAdvance || sound == AudioVM::Sound::PlayClockTick;
    PlayOn(critical ? Channel::Critical : Channel::Main, ClipOf(sound), true, {});
}

void StartMusic() {
    engine::AudioChannel& music = Source(Channel::Music);
    // Checked here as well as in `PlayOn`, because music does not pass through that. `SetEnabled`
    // still stores the choice when this returns early.
    if (ConfigurationVM::IsAutomatedTest() || !RunState<State>().Output) {
        return;
    }
    // A track that was paused is resumed, so the clip is fetched only for the first start.
    if (music.HasTrack()) {
        music.Resume();
    } else {
        music.Play(Clip("Audio_Music"), true);
    }
}

// Music is paused rather than muted, and `IsEnabled` relies on that when it asks whether the
// channel is playing.
void Switch(Channel channel, bool enabled) {
    if (channel != Channel::Music) {
        Source(channel).SetMuted(!enabled);
    } else if (enabled) {
        StartMusic();
    } else {
        Source(channel).Pause();
    }
}

void ApplyStoredSettings(Channel channel) {
    const auto bucket = LocalStorageVM::SharedBucket();
    // With nothing stored, both effects channels start on, and music starts on except on mobile
    // devices.
    const bool onByDefault = channel != Channel::Music || !Utility::IsMobile();
    // Set before the switch below, which may start the music, so that it begins at the stored
    // level. Without a stored level it is 1.
    Source(channel).SetVolume(bucket->Get<float>(VolumeKey(channel)).value_or(1));
    // The setting is stored as 1 or 0, and the default converts to the same numbers before the
    // comparison.
    Switch(channel, bucket->Get<int>(EnabledKey(channel)).value_or(onByDefault) != 0);
}

}  // namespace

void Init(std::filesystem::path soundsDirectory) {
    Logging::Log(kArea, "Initializing audio");
    State& state = RunState<State>();
    state.Directory = std::move(soundsDirectory);
    // Must exist before the stored settings are applied: `StartMusic` gives up without it, and
    // music that the player left on would stay silent.
    state.Output.emplace(state.Mixer);
    AudioVM::Init(PlaySound);
    for (const Channel channel : {Channel::Main, Channel::Critical, Channel::Music}) {
        ApplyStoredSettings(channel);
    }
    Logging::Log(kArea, "Init(): mainMute={} criticalMute={} musicPlaying={}",
                 LoggingVM::Bool(!IsEnabled(Channel::Main)), LoggingVM::Bool(!IsEnabled(Channel::Critical)),
                 LoggingVM::Bool(IsEnabled(Channel::Music)));
}

// For music this is whether it plays right now, which can differ from the stored choice.
bool IsEnabled(Channel channel) {
    return channel == Channel::Music ? Source(channel).IsPlaying() : !Source(channel).IsMuted();
}

void SetEnabled(Channel channel, bool enabled) {
    Switch(channel, enabled);
    LocalStorageVM::SharedBucket()->SetValue(EnabledKey(channel), enabled ? 1 : 0);
}

float Volume(Channel channel) {
    return Source(channel).Volume();
}

void SetVolume(Channel channel, float volume) {
    Source(channel).SetVolume(volume);
    // Reads the level back from the channel, so what is stored is what the channel holds and not
    // necessarily what was passed in.
    LocalStorageVM::SharedBucket()->SetValue(VolumeKey(channel), Volume(channel));
}

void Play(const std::string& clip, bool log, std::string_view debugFrom) {
    PlayOn(Channel::Main, clip, log, debugFrom);
}

void PlayButtonTick(std::string_view debugFrom) {
    Play("Audio_ButtonTick", true, debugFrom);
}

void PlayCoinWheelBeep() {
    Play("Audio_CoinWheel");
}

void PlayCoinWheelResult() {
    Play("Audio_CoinWheelResult");
}

// Goes by way of `AudioVM`, unlike the helpers above, which name their clip and call `Play`
// directly.
void PlayGameChat() {
    AudioVM::Play(AudioVM::Sound::GameChat);
}

// Lifts the ban for one-shot sounds only; music stays off in automated tests.
void AllowSoundsInAutomatedTests(bool allow) {
    RunState<State>().AllowSoundsInAutomatedTests = allow;
}

engine::AudioMixer& Mixer() {
    return RunState<State>().Mixer;
}

}  // namespace quorvel::Audio
