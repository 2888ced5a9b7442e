/*
 * Feeds hand-made sample buffers through two channels sharing one mixer, and parses a small WAV
 * image held in memory. Each mixing test pulls frames through Listen, which advances playback, so
 * its expectations depend on every earlier pull.
 */
#include "engine/services/audio.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/core/exceptions.hpp"

namespace quorvel::engine {
namespace {

using testing::ElementsAre;

class AudioTest : public testing::Test {
protected:
    static auto Clip(std::vector<std::int16_t> samples, int rate = AudioMixer::kSampleRate, int channels = 1) {
        return std::make_shared<AudioClip>(AudioClip{"clip", rate, channels, std::move(samples)});
    }

    /// The right side of the next frames.
    std::vector<int> Listen(std::size_t frames) {
        // The mixer writes interleaved stereo, two samples per frame; the odd indexes are the
        // right side.
        std::vector<std::int16_t> samples(frames * 2);
        mixer.Mix(samples);
        std::vector<int> right;
        for (std::size_t i = 1; i < samples.size(); i += 2) {
            right.push_back(samples[i]);
        }
        return right;
    }

    AudioMixer mixer;
    AudioChannel effects{mixer, "effects"};
    AudioChannel music{mixer, "music"};
};

TEST_F(AudioTest, EffectsOverlapAtTheirChannelsVolumeWithoutWrapping) {
    music.SetVolume(0.5f);
    music.PlayOneShot(Clip({100, 100, 100}));
    effects.PlayOneShot(Clip({1, 30000}));
    effects.PlayOneShot(Clip({-5, 2, -5, 30000}, AudioMixer::kSampleRate, 2));
    effects.PlayOneShot(Clip({}));
    // The first frame is 100 * 0.5 + 1 + 2 = 53, the 2 being the stereo clip's right sample. The
    // second would reach 60050 and is clamped to 32767, and the empty clip adds nothing.
    EXPECT_THAT(Listen(4), ElementsAre(53, 32767, 50, 0));
}

TEST_F(AudioTest, ATrackLoopsPausesInPlaceAndRunsOnWhileMuted) {
    music.Play(Clip({1, 2, 3}), true);
    EXPECT_THAT(Listen(4), ElementsAre(1, 2, 3, 1));
    music.Pause();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_THAT(Listen(1), ElementsAre(0));
    music.Resume();
    music.SetMuted(true);
    EXPECT_THAT(Listen(1), ElementsAre(0));
    music.SetMuted(false);
    // The muted frame used up the 2, whereas the paused one used up nothing.
    EXPECT_THAT(Listen(2), ElementsAre(3, 1));

    music.Play(Clip({0, 100}, AudioMixer::kSampleRate / 2), false);
    // At half the rate each sample spans two frames: 50 is interpolated between 0 and 100, and the
    // last sample is held.
    EXPECT_THAT(Listen(5), ElementsAre(0, 50, 100, 100, 0));
    EXPECT_FALSE(music.IsPlaying());
}

TEST(AudioClip, ReadsWavAndRefusesEveryTruncation) {
    using namespace std::string_view_literals;
    constexpr auto kWav =
        "RIFF\x32\0\0\0WAVE"
        "odd \1\0\0\0x\0"
        "fmt \x10\0\0\0\1\0\1\0\x22\x56\0\0\x44\xac\0\0\2\0\x10\0"
        "data\4\0\0\0\1\0\xfe\xff"sv;
    // The literal is a string_view because a plain C string would end at its first zero byte. The
    // unknown chunk has an odd length of 1, so a pad byte has to be skipped before "fmt ".
    const Bytes file(kWav.begin(), kWav.end());
    const AudioClip clip = AudioClip::FromWav("tick", file);
    EXPECT_EQ(clip.SampleRate, 22050);
    EXPECT_THAT(clip.Samples, ElementsAre(1, -2));
    for (std::size_t size = 0; size < file.size(); ++size) {
        EXPECT_THROW(AudioClip::FromWav("tick", std::span(file).first(size)), FormatError) << size;
    }
}

}  // namespace
}  // namespace quorvel::engine
