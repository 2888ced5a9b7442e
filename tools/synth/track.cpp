/*
 * Builds a mono sound by adding waves into one buffer of doubles, then writes it out as a WAV
 * file. Notes, glides, noise and echoes each hand Mix a function of time, and Mix alone adds to
 * the buffer. The buffer may go beyond ±1 meanwhile, since SaveWav rescales it, so levels count
 * only relative to each other. Echo reflects just what was added before it; sounds added later
 * stay dry.
 */
#include "tools/synth/track.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <random>

namespace quorvel::synth {
namespace {

constexpr int kSampleRate = 32000;
constexpr double kTurn = 2 * std::numbers::pi;
/// After this many decay times a sound can no longer be heard.
constexpr double kDecaysUntilSilent = 7;
constexpr double kFadeSeconds = 0.02;

std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(seconds * kSampleRate);
}

// Twelve steps double the frequency: 69 gives 440 Hz, 57 gives 220 Hz.
double Hertz(double pitch) {
    return 440 * std::exp2((pitch - 69) / 12);
}

// Moves by equal ratios, as pitch is heard: halfway from 400 to 100 is 200, not 250. Both ends
// must be above zero.
double Slide(double from, double to, double progress) {
    return from * std::pow(to / from, progress);
}

/// Rises to 1 without a click and stays there.
double Onset(double time, double attack) {
    return time < attack ? 0.5 - 0.5 * std::cos(std::numbers::pi * time / attack) : 1;
}

void PutLittleEndian(std::ostream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>(value >> (8 * i)));
    }
}

void PutWavHeader(std::ostream& out, std::uint32_t dataBytes) {
    constexpr int kBytesPerSample = 2;
    out << "RIFF";
    // The RIFF length leaves out its own first 8 bytes, so 36 of the 44 header bytes count.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out << "WAVEfmt ";
    PutLittleEndian(out, 16, 4);  // The length of this chunk.
    PutLittleEndian(out, 1, 2);   // PCM.
    PutLittleEndian(out, 1, 2);   // One channel.
    PutLittleEndian(out, kSampleRate, 4);
    PutLittleEndian(out, kSampleRate * kBytesPerSample, 4);
    PutLittleEndian(out, kBytesPerSample, 2);
    PutLittleEndian(out, 8 * kBytesPerSample, 2);
    out << "data";
    PutLittleEndian(out, dataBytes, 4);
}

}  // namespace

const Instrument kBell = {{{1, 1, 0.3}, {2, 0.35, 0.18}, {3.01, 0.12, 0.1}, {4.17, 0.06, 0.05}}};
const Instrument kMarimba = {{{1, 1, 0.09}, {4, 0.22, 0.025}, {9.2, 0.04, 0.008}}, 0.002};
const Instrument kHarp = {{{1, 1, 0.8}, {2, 0.3, 0.4}, {3, 0.1, 0.2}, {4, 0.03, 0.1}}, 0.008};
const Instrument kWoodBlock = {{{1, 1, 0.012}, {2.4, 0.4, 0.006}}, 0.001};
const Instrument kHorn = {{{1, 1, 0.3}, {2, 0.6, 0.25}, {3, 0.35, 0.2}, {4, 0.15, 0.12}, {5, 0.06, 0.08}}, 0.05};
// The first two partials lie 0.4% apart and beat slowly, about 1.8 times a second at 440 Hz.
const Instrument kPad = {{{0.998, 1, 2}, {1.002, 1, 2}, {2, 0.25, 1.5}}, 1.8};

Track::Track(double seconds, Ending ending) : _samples(Samples(seconds)), _ending(ending) {}

// Calls `wave` once per sample, in order and starting from time 0. The waves that carry state from
// sample to sample depend on this.
template <class Wave>
Track& Track::Mix(double at, double seconds, Wave wave) {
    const std::size_t start = Samples(at);
    for (std::size_t i = 0; i < Samples(seconds) && (_ending == Loops || start + i < _samples.size()); ++i) {
        // In a 1-second loop, a sound placed at 0.75 starts at sample 24000, and its sample 8000
        // lands on 0. Without looping, the condition above has already stopped at the end.
        _samples[(start + i) % _samples.size()] += wave(static_cast<double>(i) / kSampleRate);
    }
    return *this;
}

Track& Track::Note(double at, const Instrument& instrument, double pitch, double level) {
    for (const auto& partial : instrument.Partials) {
        const double hertz = Hertz(pitch) * partial.Ratio;
        // A partial at or above half the sample rate would fold back as a false lower tone. At
        // pitch 93 (1760 Hz), the marimba's 9.2 partial would be 16192 Hz and is left out.
        if (hertz < kSampleRate / 2) {
            Mix(at, kDecaysUntilSilent * partial.Decay, [&](double time) {
                const double envelope = Onset(time, instrument.Attack) * std::exp(-time / partial.Decay);
                return level * partial.Level * envelope * std::sin(kTurn * hertz * time);
            });
        }
    }
    return *this;
}

Track& Track::Run(double at, double gap, const Instrument& instrument, const std::vector<double>& pitches,
                  double level) {
    for (const double pitch : pitches) {
        // The gap sets only the starts; each note rings on under the next.
        Note(at, instrument, pitch, level);
        at += gap;
    }
    return *this;
}

Track& Track::Glide(double at, double seconds, double fromHertz, double toHertz, double level) {
    return Mix(at, seconds, [&, phase = 0.0](double time) mutable {
        const double progress = time / seconds;
        // The phase is summed step by step because the frequency changes; multiplying the current
        // frequency by the time would bend the slide.
        phase += kTurn * Slide(fromHertz, toHertz, progress) / kSampleRate;
        return level * Onset(time, 0.003) * std::pow(1 - progress, 3) * std::sin(phase);
    });
}

Track& Track::Noise(double at, double seconds, double fromHertz, double toHertz, double swell, double level) {
    // A fixed seed, so that every build sounds the same; two low-pass stages take the hiss off.
    return Mix(at, seconds, [&, random = std::minstd_rand(1), once = 0.0, twice = 0.0](double time) mutable {
        const double progress = time / seconds;
        // The share of the gap to its input that each low-pass stage closes per sample, for a
        // cutoff at the current frequency.
        const double openness = 1 - std::exp(-kTurn * Slide(fromHertz, toHertz, progress) / kSampleRate);
        once += openness * (2.0 * static_cast<double>(random()) / std::minstd_rand::max() - 1 - once);
        twice += openness * (once - twice);
        // A lower cutoff lets less noise power through; dividing by the root evens out the
        // loudness as the cutoff slides.
        return level * Onset(progress, swell) * std::pow(1 - progress, 2) * twice / std::sqrt(openness);
    });
}

Track& Track::Echo(double delay, double level) {
    // A copy, because Mix writes to the samples while the reflections are being read, and they
    // must not echo each other.
    const std::vector<double> dry = _samples;
    double gain = level;
    // Uneven spacing keeps the reflections from ringing at one pitch.
    for (const double multiple : {1.0, 1.7, 2.9, 4.3}) {
        Mix(delay * multiple, static_cast<double>(dry.size()) / kSampleRate,
            [&, i = std::size_t{0}](double) mutable { return gain * dry[i++]; });
        gain *= 0.6;
    }
    return *this;
}

void Track::SaveWav(const std::filesystem::path& path, double peak) const {
    const auto [lowest, highest] = std::ranges::minmax(_samples);
    // The larger swing of either sign sets the scale: with samples from -2 to 1.5 and a peak of
    // 0.5, -2 comes out at half of full scale.
    const double scale = peak * INT16_MAX / std::max(-lowest, highest);

    std::ofstream out;
    // Set before opening, so that a failed open throws as well.
    out.exceptions(std::ios::failbit | std::ios::badbit);
    out.open(path, std::ios::binary);
    PutWavHeader(out, static_cast<std::uint32_t>(2 * _samples.size()));
    for (std::size_t i = 0; i < _samples.size(); ++i) {
        const double left = static_cast<double>(_samples.size() - 1 - i) / kSampleRate;
        // Onset run on the time left brings the last 640 samples down to zero. A loop keeps its
        // full level, as a fade would leave a dip at the seam.
        const double fade = _ending == Loops ? 1 : Onset(left, kFadeSeconds);
        // Negative values wrap when made unsigned, and their low two bytes are the 16-bit two's
        // complement: -2 is written as FE FF.
        PutLittleEndian(out, static_cast<std::uint32_t>(std::lround(_samples[i] * scale * fade)), 2);
    }
    // Closed here so that a failure in the last flush throws; the destructor would swallow it.
    out.close();
}

}  // namespace quorvel::synth
