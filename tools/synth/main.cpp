// Computes the game's sound effects and its music. Everything pitched is in D major, so that sounds which overlap
// each other or the music still agree.

#include <array>
#include <cstdio>
#include <string>

#include "tools/synth/track.hpp"

namespace quorvel::synth {
namespace {

// How loud a sound's peak is. The more often it plays, the quieter it is.
constexpr double kFaint = 0.12;
// Nearly twice `kFaint`: 0.22 / 0.12 is about 1.8.
constexpr double kSoft = 0.22;
// About 1.6 times `kSoft` and 2.9 times `kFaint`, for sounds that mark a rarer event.
constexpr double kClear = 0.35;

// One sound and the file it goes to: `Name` "Chat" becomes Audio_Chat.wav, so names must be unique
// within the list. `Peak` is not worked into `Sound` but handed to `SaveWav` at the end, which
// lets a sound's loudness be changed without touching its notes.
struct Clip {
    std::string Name;
    double Peak;
    Track Sound;
};

/// Eight slow chords under a harp.
Track Music() {
    // A chord lasts 0.75 * 8 = 6, and the eight chords together 48, in the same unit as the starts
    // and lengths given to `Track`.
    constexpr double kBeat = 0.75;
    constexpr int kBeatsPerChord = 8;
    using Chord = std::array<double, 4>;
    // The lowest note comes first in each chord, because the harp takes entry 0 as the bass when
    // the chord begins.
    constexpr std::array<Chord, 8> kChords = {{
        {50, 57, 62, 66},
        {47, 54, 62, 66},
        {43, 55, 59, 62},
        {45, 52, 61, 64},
        {50, 57, 62, 66},
        {42, 57, 61, 66},
        {43, 55, 62, 66},
        {45, 57, 62, 64},
    }};
    // Which of the chord's notes the harp plays on each beat; the two figures alternate.
    constexpr int kRest = -1;
    // Entries index into a `Chord`, so they must be 1 to 3 here or `kRest`; 0 would be valid but
    // is left to the bass note. Even bars use the first figure with five notes, odd bars the
    // second with four, which leaves more room.
    constexpr int kFigures[2][kBeatsPerChord] = {{1, 2, 3, kRest, 2, kRest, 3, kRest},
                                                 {3, kRest, 2, 1, kRest, 2, kRest, kRest}};

    // Exactly as long as the chords, 48, because the track loops: a longer one would leave a gap
    // before the first chord returns, and a shorter one would cut into the last. The length
    // follows `kChords`, so adding a chord needs no change here.
    Track track(kBeat * kBeatsPerChord * kChords.size(), Track::Loops);
    for (std::size_t bar = 0; bar < kChords.size(); ++bar) {
        // Worked out from the bar's index instead of being summed up, so bars cannot drift: bar 1
        // starts at 6 and bar 7 at 42.
        const double start = kBeat * kBeatsPerChord * static_cast<double>(bar);
        track.Run(start, 0.1, kPad, {kChords[bar].begin(), kChords[bar].end()}, 0.5);
        track.Note(start, kHarp, kChords[bar][0], 0.7);
        for (int beat = 0; beat < kBeatsPerChord; ++beat) {
            // The test for a rest has to come before the chord is indexed, since `kRest` is -1 and
            // would read outside the array.
            if (const int note = kFigures[bar % 2][beat]; note != kRest) {
                // The figure plays 12 semitones, an octave, above the chord, which keeps its notes
                // in harmony with the pad. In bar 1, beat 2 holds entry 2, so 62 + 12 = 74 sounds
                // at 6 + 1.5 = 7.5 with strength 0.35. Beats 0 and 4 are stressed, but the second
                // figure rests on beat 4, so odd bars have one stress only.
                track.Note(start + kBeat * beat, kHarp, kChords[bar][note] + 12, beat % 4 == 0 ? 0.5 : 0.35);
            }
        }
    }
    // Added once, after the last note is in; before the loop it would find a track with no notes
    // to echo.
    return track.Echo(0.21, 0.3);
}

// Computes all sounds, music included, before returning, so nothing is written to disk if one of
// them throws. The order of the list is the order in which `main` writes the files.
std::vector<Clip> Clips() {
    // Where one run follows another, its start is the spacing times the number of notes before it.
    // In "LevelUp" four horn notes 0.13 apart take 0.52, which is where the bells enter; in
    // "KelvWinLevel" three notes 0.12 apart lead to the note at 0.36. Changing a spacing or adding
    // a note means moving the later start as well, and perhaps lengthening the track.
    return {
        {"ButtonTick", kFaint, Track(0.07).Note(0, kWoodBlock, 86)},
        {"ClockTick", kSoft, Track(0.1).Note(0, kWoodBlock, 81).Note(0.012, kWoodBlock, 69, 0.5)},
        {"Balloon", kFaint, Track(0.16).Glide(0, 0.14, 420, 1100)},
        {"Tutorial", kSoft, Track(1).Run(0, 0.11, kBell, {74, 81})},
        {"Chat", kSoft, Track(0.5).Run(0, 0.08, kMarimba, {81, 86})},
        {"GameChat", kSoft, Track(0.5).Run(0, 0.08, kMarimba, {78, 81})},

        // Building a turn.
        {"Pick", kSoft, Track(0.4).Note(0, kMarimba, 74).Note(0, kMarimba, 81, 0.5)},
        {"DeployTick", kFaint, Track(0.25).Note(0, kMarimba, 69)},
        {"Attack", kSoft, Track(0.3).Noise(0, 0.16, 900, 3500, 0.6, 0.6).Glide(0.09, 0.2, 220, 110)},
        {"PlayCard", kSoft, Track(0.8).Noise(0, 0.12, 2500, 6000, 0.5, 0.6).Note(0.08, kBell, 78, 0.6)},
        {"Discard", kFaint, Track(0.25).Noise(0, 0.24, 5000, 700, 0.2)},
        {"City", kSoft, Track(1).Run(0, 0.12, kWoodBlock, {66, 66}).Note(0.24, kBell, 74, 0.7)},
        {"Commit", kClear, Track(0.9).Glide(0, 0.2, 150, 70).Run(0, 0.07, kMarimba, {62, 69, 74}, 0.7).Echo(0.06, 0.2)},

        // Watching one.
        {"TurnAdvance", kClear, Track(1.6).Run(0, 0.18, kHorn, {57, 62}).Note(0.18, kHorn, 50, 0.5).Echo(0.08, 0.25)},
        {"WatchDeploy", kFaint, Track(0.3).Note(0, kMarimba, 62).Glide(0, 0.08, 180, 110, 0.5)},
        {"WatchTransfer", kFaint, Track(0.3).Noise(0, 0.28, 400, 1500, 0.5)},
        {"WatchAttack", kSoft, Track(0.4).Glide(0, 0.28, 170, 55).Noise(0, 0.2, 3200, 500, 0.02, 0.9).Echo(0.04, 0.2)},
        {"WatchBomb", kClear, Track(1.4).Glide(0, 0.9, 110, 32).Noise(0, 1.3, 1800, 90, 0.01, 1.5).Echo(0.07, 0.3)},
        {"WatchDiplomacy", kSoft, Track(1.8).Run(0, 0.09, kHarp, {62, 66, 69, 74})},
        {"WatchGeneric", kFaint, Track(0.4).Note(0, kMarimba, 71)},
        {"Airlift", kSoft, Track(1).Noise(0, 0.55, 250, 2200, 0.9).Noise(0.25, 0.7, 2200, 300, 0.2, 0.6)},
        {"StateTransition", kSoft, Track(1.7).Run(0, 0.22, kHorn, {59, 54, 47}).Echo(0.08, 0.25)},

        // Rewards.
        {"PointGain", kSoft, Track(1).Run(0, 0.06, kBell, {81, 86, 90})},
        {"LevelUp", kClear,
         Track(2).Run(0, 0.13, kHorn, {62, 66, 69, 74}).Run(0.52, 0.05, kBell, {86, 90, 93}, 0.5).Echo(0.09, 0.25)},
        {"CoinWheel", kFaint, Track(0.06).Note(0, kWoodBlock, 90)},
        {"CoinWheelResult", kClear, Track(1.5).Run(0, 0.07, kBell, {74, 78, 81, 86, 90, 93}).Echo(0.09, 0.2)},

        // The Idle mode.
        {"KelvWinLevel", kClear,
         Track(2.4)
             .Run(0, 0.12, kHorn, {62, 66, 69})
             .Note(0.36, kHorn, 74)
             .Run(0.6, 0.06, kBell, {86, 90, 93, 98}, 0.5)
             .Echo(0.1, 0.3)},
        {"KelvAcquireAsset", kSoft, Track(0.9).Note(0, kWoodBlock, 74).Run(0.06, 0.07, kMarimba, {74, 81}, 0.8)},
        {"KelvAcquireTech", kSoft, Track(1.2).Run(0, 0.08, kBell, {74, 78, 81}).Note(0.24, kPad, 62, 0.4)},
        {"KelvAcquireArtifact", kClear,
         Track(1.8).Glide(0, 0.3, 300, 900, 0.3).Run(0.2, 0.07, kBell, {81, 86, 90, 93})},
        {"KelvUpgradeArtifact", kSoft, Track(1.4).Run(0, 0.1, kHarp, {69, 74, 78, 81, 86}).Echo(0.08, 0.2)},
        {"KelvEquipArtifact", kSoft, Track(0.5).Noise(0, 0.06, 1500, 4000, 0.3).Note(0.04, kMarimba, 69)},
        {"KelvUseArtifact", kSoft, Track(1.2).Glide(0, 0.4, 200, 700, 0.5).Note(0.3, kBell, 86, 0.7).Echo(0.07, 0.2)},
        {"KelvAuto", kFaint, Track(0.35).Run(0, 0.05, kWoodBlock, {78, 81})},
        {"KelvBonusCapture", kClear, Track(1.3).Run(0, 0.07, kMarimba, {66, 69, 74}).Run(0.21, 0.05, kBell, {86, 90})},
        {"KelvNegativeBonus", kSoft, Track(1).Run(0, 0.16, kHorn, {57, 52}).Glide(0.1, 0.4, 160, 90, 0.4)},
        {"KelvDraft", kSoft, Track(1).Run(0, 0.1, kHorn, {62, 69}).Noise(0, 0.2, 300, 1200, 0.4, 0.5)},
        {"KelvDailyBonus", kClear, Track(1.8).Run(0, 0.06, kBell, {74, 78, 81, 86, 81, 86, 90}).Echo(0.09, 0.2)},
        {"KelvUpgradeAsset", kSoft,
         Track(0.9).Run(0, 0.06, kWoodBlock, {69, 69}).Run(0.14, 0.08, kMarimba, {74, 78, 81})},
        {"KelvBuyArmies", kSoft, Track(0.8).Run(0, 0.06, kWoodBlock, {62, 66, 69}).Noise(0.1, 0.2, 400, 1600, 0.3)},
        {"KelvPurchaseAP", kClear, Track(1.3).Run(0, 0.08, kBell, {81, 78, 86}).Note(0.24, kPad, 74, 0.4)},
        {"KelvIAP", kClear, Track(1.2).Noise(0, 0.05, 4000, 8000, 0.4).Run(0.03, 0.05, kBell, {90, 93, 98}, 0.8)},

        // Last, since the build takes this file to mean that all were written.
        {"Music", kFaint, Music()},
    };
}

}  // namespace
}  // namespace quorvel::synth

int main(int argc, char** argv) {
    // The program's own name counts as one argument, so 2 means exactly one folder.
    if (argc != 2) {
        std::fputs("usage: quorvel-synth FOLDER\n", stderr);
        return 1;
    }
    try {
        const std::filesystem::path folder = argv[1];
        // Creates missing parent folders too, and accepts a folder that already exists.
        std::filesystem::create_directories(folder);
        // Written strictly in list order: a failure on one file ends the loop, so "Music" is
        // reached only after the others have been saved.
        for (const auto& clip : quorvel::synth::Clips()) {
            clip.Sound.SaveWav(folder / ("Audio_" + clip.Name + ".wav"), clip.Peak);
        }
    } catch (const std::exception& error) {
        // Files saved before the failure stay in the folder; the exit status of 1 tells the caller
        // that the set is incomplete.
        std::fprintf(stderr, "quorvel-synth: %s\n", error.what());
        return 1;
    }
}
