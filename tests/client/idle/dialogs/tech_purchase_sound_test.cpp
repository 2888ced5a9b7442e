#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/platform/services/audio.hpp"
#include "engine/services/audio.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/techs/kelv_tech.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/client/idle/dialogs/later_level.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel {
namespace {

struct ATechBuyer : testing::Test, test::IdleLevelOpener {
    /// Whether the next few seconds make any sound.
    static bool Audible() {
        std::vector<std::int16_t> samples(2 * 3 * engine::AudioMixer::kSampleRate);
        Audio::Mixer().Mix(samples);
        return std::ranges::any_of(samples, [](std::int16_t sample) { return sample != 0; });
    }
};

// A tech is heard from what bought it: the tech dialog plays its sound as the player buys, and the automatic buyer's
// notice plays its own. The level screen adds none, which over the dialog's made one purchase sound twice.
TEST_F(ATechBuyer, HearsNoSoundOfTheLevelScreensOwnWhenATechIsBought) {
    const KelvSessionScene& first = OpenLevelOne();
    const int home = first.SessionPlayer->TerritoriesOwned().begin()->GetValue();
    test::IdleLevelBuilder builder(first.Session->Map());
    builder.ID(7).Start(home).Tech(1, KelvTechType::MoneyFromBonuses, 0.1, {});
    builder.ArmyCamp(home, "camp");
    Built = builder.Build();
    KelvSessionScene& scene = Show(Built.Start(KelvPlayerVM::Current()));
    Advance(500);
    const auto& tech = scene.Session->Level().Techs.begin()->second;

    Audio::AllowSoundsInAutomatedTests(true);
    // The music is not what is listened for.
    const bool music = Audio::IsEnabled(Audio::Channel::Music);
    Audio::SetEnabled(Audio::Channel::Music, false);
    Audible();
    scene.SessionPlayer->PurchaseTech(tech, false);
    const bool heard = Audible();
    Audio::Play("Audio_KelvAcquireTech");
    const bool clipHeard = Audible();
    Audio::AllowSoundsInAutomatedTests(false);
    Audio::SetEnabled(Audio::Channel::Music, music);

    EXPECT_TRUE(scene.SessionPlayer->OwnsTech(*tech));
    EXPECT_FALSE(heard);
    EXPECT_TRUE(clipHeard) << "the tech's sound is heard when it is played";
}

}  // namespace
}  // namespace quorvel
