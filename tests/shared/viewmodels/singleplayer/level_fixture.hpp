/*
 * Prepares a client for single player tests: it offers the level map as a resource, fixes the
 * random seed and catches each game that gets launched. Relaunch starts the client again within
 * one test, so a test can compare what was open before with what the device has kept.
 */
#pragma once

#include <gmock/gmock.h>

#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/singleplayer/local_results_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {

/// A client that can play the first two levels of the campaign, on a grid with the ids of their map.
struct LevelFixture : testing::Test, FakeClient {
    static constexpr TemplateIDType kFirst = BuiltInTemplate::First;
    static constexpr TemplateIDType kSecond = BuiltInTemplate::Fog;

    const ScopedRandomSeed Seed{1};
    const std::shared_ptr<const MapDetails> Map =
        std::make_shared<MapDetails>(CreateGridMap({.Territories = 42, .ID = MapConstants::SmallEarthBoardMapMapID}));
    /// The game whose screen was last opened.
    LocalGamePtr Game;
    // Read only by Relaunch, so a change takes effect at the next relaunch and not before.
    bool HasServer = true;

    LevelFixture() {
        Resources[fmt::format("Maps/{}.map", Map->ID)] = SerializeBinaryHelper(*Map);
        Relaunch();
    }

    // Checked here so that each test on this fixture also proves that it left no wait open.
    ~LevelFixture() override { EXPECT_THAT(Waits, testing::IsEmpty()); }

    void Relaunch() {
        Game.reset();
        Restart();
        if (!HasServer) {
            // Comes after the restart and before SPEVM starts, so the single player code begins
            // without a server address.
            ConfigurationVM::Settings().HttpRoot.clear();
        }
        SPEVM::Init({.LaunchGame = [this](StackRef, LocalGamePtr game) { Game = std::move(game); }});
    }

    static const GameTemplate& Level(TemplateIDType id) { return BuiltInTemplate::GetBuiltInTemplate(id).Template(); }

    LocalGamePtr NewGame(TemplateIDType levelID = kFirst) const {
        return std::make_shared<ServerGameSP>(
            ServerGameSP::CreateLevel(SPEIdentity::NextGameID(), Level(levelID), Map));
    }

    /// A game that only says it has been played to its end.
    LocalGamePtr FinishedGame(GamePlayerState outcome = GamePlayerState::Won, int turns = 9) const {
        const LocalGamePtr game = NewGame();
        game->Game.State = GameState::Finished;
        game->Game.NumberOfTurns = turns;
        // Only the human's state is changed; no turn is played, and the turn count is just a
        // number.
        game->Game.Players.at(*HumanOf(*game)).State = outcome;
        return game;
    }

    static LevelResults OnDevice(TemplateIDType levelID = kFirst) {
        // With nothing stored, an empty SPEData yields new results for the level instead of a
        // failure. They are returned by value because that SPEData is a temporary, and creating
        // them writes nothing to the device.
        return LocalResultsVM::DeserializeLocalResults().value_or(SPEData()).GetOrCreateLevelResults(levelID);
    }
};

}  // namespace quorvel::test
