#include "tools/sim/core/simulator.hpp"

#include <ostream>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/fingerprint.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_template.hpp"
#include "tools/sim/core/deploy_only_bot.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/mod_folders.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/save_file.hpp"

namespace quorvel::sim {
namespace {

bool HumanHasWon(const GameZk& game) {
    return std::ranges::any_of(game.PlayersOfState(GamePlayerState::Won), std::not_fn(&GamePlayer::IsAI));
}

std::string PlayOneGame(const Options& options, std::uint64_t seed, const Contestants& contestants) {
    const ScopedRandomSeed seeded(seed);
    const Stopwatch stopwatch;
    ServerGameSP game = options.Resume ? ResumeGame(options) : StartGame(options);
    PlayGame(game, contestants, options.MaxTurns);
    if (options.Save) {
        SaveGame(game, *options.Save);
    }
    const TemplateIDType templateID =
        options.Template.value_or(game.Settings().TemplateIDUsed.value_or(GameTemplate::NonAssignedTemplateID));
    return fmt::format(R"({{"template":{},"seed":{},"turns":{},"finished":{},"won":{},"digest":"{}","ms":{:.1f}}})",
                       templateID, seed, game.Game.NumberOfTurns, game.Game.State == GameState::Finished,
                       HumanHasWon(game.Game), Digest(game), stopwatch.Elapsed().TotalMilliseconds());
}

}  // namespace

void PlayStep(ServerGameSP& game, const Contestants& contestants) {
    const int turnsBefore = game.Game.NumberOfTurns;
    for (const GamePlayer* player : game.Game.PlayingPlayers()) {
        if (!player->IsAI() && !player->HasCommittedOrders && game.Game.NumberOfTurns == turnsBefore) {
            game.PlaySeat(player->ID(), *contestants.Human());
        }
    }
    if (game.Game.NumberOfTurns == turnsBefore) {
        game.TakeAiTurns(contestants.Opponent ? *contestants.Opponent : contestants.MakerOf(game.SinglePlayerBot()));
    }
    Assert::Fatal(game.Game.NumberOfTurns > turnsBefore, "The game is waiting, but for nobody");
}

void PlayGame(ServerGameSP& game, const Contestants& contestants, int maxTurns) {
    const ManualClock stoppedClock(TimeZk::UtcNow());
    while (game.Game.State != GameState::Finished && game.Game.NumberOfTurns < maxTurns) {
        PlayStep(game, contestants);
    }
}

std::string Digest(const ServerGame& game) {
    return fmt::format("{:016x}", Fingerprint(SerializeBinaryHelper(game.GetGameStanding(game.Game.NumberOfTurns))));
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors,
        const std::function<BotMaker(Bot)>& makerOf) {
    if (SharedUtility::Contains(arguments, "--help")) {
        out << Usage();
        return EXIT_SUCCESS;
    }
    try {
        const Options options = ParseOptions(arguments);
        LoadModFolders(options.Mods);
        Contestants contestants{.Human = makerOf(options.HumanBot), .MakerOf = makerOf};
        if (options.OpponentOnlyDeploys) {
            contestants.Opponent = MakeDeployOnlyBot;
        } else if (options.Opponent) {
            contestants.Opponent = makerOf(*options.Opponent);
        }
        for (int played = 0; played < options.Games; ++played) {
            out << PlayOneGame(options, std::int64_t{options.Seed} + played, contestants) << std::endl;
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        errors << "quorvel-sim: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}

}  // namespace quorvel::sim
