#pragma once

#include <filesystem>
#include <vector>

namespace quorvel::synth {

/// A timbre: sine partials that each die away at their own rate.
struct Instrument {
    struct Partial {
        double Ratio;  ///< To the note's frequency.
        double Level;
        double Decay;  ///< Seconds until it has fallen to about a third.
    };

    std::vector<Partial> Partials;
    double Attack = 0.004;
};

extern const Instrument kBell, kMarimba, kHarp, kWoodBlock, kHorn, kPad;

/// Mono sound being put together. Times are in seconds and pitches are MIDI note numbers (60 is middle C).
class Track {
public:
    enum Ending { FadesOut, Loops };

    /// In a loop, whatever rings past the end comes in again at the start.
    explicit Track(double seconds, Ending ending = FadesOut);

    Track& Note(double at, const Instrument& instrument, double pitch, double level = 1);
    /// One note after another, `gap` apart.
    Track& Run(double at, double gap, const Instrument& instrument, const std::vector<double>& pitches,
               double level = 1);
    /// A tone that slides from one frequency to another as it dies: a drum when low, a bubble when high.
    Track& Glide(double at, double seconds, double fromHertz, double toHertz, double level = 1);
    /// Noise whose brightness slides likewise. `swell` is the part of its length that it takes to grow loudest.
    Track& Noise(double at, double seconds, double fromHertz, double toHertz, double swell, double level = 1);
    /// A few soft reflections, as in a room.
    Track& Echo(double delay, double level);

    /// Scales the loudest sample to `peak` and writes 16-bit PCM.
    void SaveWav(const std::filesystem::path& path, double peak) const;

private:
    template <class Wave>
    Track& Mix(double at, double seconds, Wave wave);

    std::vector<double> _samples;
    Ending _ending;
};

}  // namespace quorvel::synth
