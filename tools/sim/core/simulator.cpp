/*
 * Runs the simulator's command line in one of three modes: searching seeds for a win, showing a
 * written script, or playing games between bots with one JSON line for each. `Run` parses the
 * options, loads the mods before a game is built, then tries the modes in that order. Plain games
 * go through `PlayOneGame`, where `PlayGame` repeats `PlayStep` until the game is finished or the
 * turn limit is reached. Results go to `out` and progress and errors to `errors`, so the two can
 * be redirected apart.
 */
#include "tools/sim/core/simulator.hpp"

#include <fstream>
#include <ostream>
#include <sstream>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/fingerprint.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/orders/card_plays.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "tools/sim/core/deploy_only_bot.hpp"
#include "tools/sim/core/files.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/mod_folders.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/save_file.hpp"
#include "tools/sim/core/search.hpp"

namespace quorvel::sim {
namespace {

// False when nobody has won, and also when the only winners are AIs.
bool HumanHasWon(const GameZk& game) {
    return std::ranges::any_of(game.PlayersOfState(GamePlayerState::Won), std::not_fn(&GamePlayer::IsAI));
}

std::string PlayOneGame(const Options& options, std::uint64_t seed, const Contestants& contestants) {
    // Seeded before the game is made, so that the setup draws from the same dice as the turns.
    const ScopedRandomSeed seeded(seed);
    const Stopwatch stopwatch;
    ServerGameSP game = options.Resume ? ResumeGame(options) : StartGame(options);
    PlayGame(game, contestants, options.MaxTurns);
    if (options.Save) {
        SaveGame(game, *options.Save);
    }
    // A resumed game may come without a template option, so the one recorded in its settings is
    // tried next and the placeholder last.
    const TemplateIDType templateID =
        options.Template.value_or(game.Settings().TemplateIDUsed.value_or(GameTemplate::NonAssignedTemplateID));
    return fmt::format(R"({{"template":{},"seed":{},"turns":{},"finished":{},"won":{},"digest":"{}","ms":{:.1f}}})",
                       templateID, seed, game.Game.NumberOfTurns, game.Game.State == GameState::Finished,
                       HumanHasWon(game.Game), Digest(game), stopwatch.Elapsed().TotalMilliseconds());
}

/// Searches each seed in turn until one is won, and checks a win by playing its script again from the start.
void SearchSeeds(const Options& options, std::ostream& out, std::ostream& errors) {
    for (int played = 0; played < options.Games; ++played) {
        // Seed 5 with three games tries 5, 6 and 7; the sum is taken in 64 bits. A turn limit of
        // 1000 is cut to 200. `value()` throws when no template was given, and `Run` reports that
        // as a failure.
        SearchSettings settings{.Template = options.Template.value(),
                                .Seed = static_cast<std::uint64_t>(std::int64_t{options.Seed} + played),
                                .Beam = *options.SearchBeam,
                                .Variations = options.SearchVariations,
                                .Lookahead = options.SearchLookahead,
                                .MaxTurns = std::min(options.MaxTurns, 200)};
        errors << fmt::format("seed {}:", settings.Seed) << std::endl;
        const SearchOutcome found = SearchForWin(settings, errors);
        const Replay replay = found.Won ? ReplayScript(settings.Template, settings.Seed, found.Script) : Replay{};
        // A line that did not win shows how far the search got.
        out << ScriptAsCode(found.Script);
        // `replayed` holds only if the fresh game wins in as many turns as the search found.
        // Without a win, the default `Replay` makes it false.
        out << fmt::format(
                   R"({{"template":{},"seed":{},"won":{},"turns":{},"replayed":{},"seconds":{:.1f},"turnsPlayed":{}}})",
                   settings.Template, settings.Seed, found.Won, found.Turns, replay.Won && replay.Turns == found.Turns,
                   found.Seconds, found.TurnsPlayed)
            << std::endl;
        // `Run` returns success even if no seed was won, so a caller has to read `won`.
        if (found.Won) {
            return;
        }
    }
}

/// Blank lines and lines that begin with "#" are not turns.
std::vector<std::string> ReadScript(const std::string& path) {
    constexpr std::size_t kMostScriptBytes = std::size_t{64} << 20;
    std::istringstream file(ReadRegularFile(path, kMostScriptBytes));
    std::vector<std::string> script;
    for (std::string line; std::getline(file, line);) {
        // Trimmed before the test, so an indented "#" line is skipped too, while a "#" after some
        // orders stays in the line. Each kept line is one turn: removing one moves all later
        // orders a turn earlier.
        const std::string words = Trim(line);
        if (!words.empty() && words.front() != '#') {
            script.push_back(words);
        }
    }
    return script;
}

void ShowScriptOf(const Options& options, std::ostream& out) {
    const std::vector<std::string> script = ReadScript(*options.Play);
    const Replay replay = ShowScript(*options.Template, static_cast<std::uint64_t>(options.Seed), script, out);
    out << fmt::format(R"({{"template":{},"seed":{},"won":{},"turns":{}}})", *options.Template, options.Seed,
                       replay.Won, replay.Turns)
        << std::endl;
}

}  // namespace

void PlayStep(ServerGameSP& game, const Contestants& contestants) {
    const int turnsBefore = game.Game.NumberOfTurns;
    for (const GamePlayer* player : game.Game.PlayingPlayers()) {
        // The count is read again for each seat, because one seat's orders may already advance the
        // game, and the seats still in the list were gathered for the old turn.
        if (!player->IsAI() && !player->HasCommittedOrders && game.Game.NumberOfTurns == turnsBefore) {
            game.PlaySeat(player->ID(), *contestants.Human());
        }
    }
    // Skipped when the human seats moved the game on by themselves; otherwise one step could play
    // two turns.
    if (game.Game.NumberOfTurns == turnsBefore) {
        game.TakeAiTurns(contestants.Opponent ? *contestants.Opponent : contestants.MakerOf(game.SinglePlayerBot()));
    }
    // `PlayGame` loops on this count, so a step that left it unchanged could repeat without end.
    Assert::Fatal(game.Game.NumberOfTurns > turnsBefore, "The game is waiting, but for nobody");
}

void PlayGame(ServerGameSP& game, const Contestants& contestants, int maxTurns) {
    const ManualClock stoppedClock(TimeZk::UtcNow());
    // The limit is compared with the game's own count, not with the steps taken here: a game
    // resumed at turn 12 with a limit of 20 stops at 20, and one already at the limit is not
    // played.
    while (game.Game.State != GameState::Finished && game.Game.NumberOfTurns < maxTurns) {
        PlayStep(game, contestants);
    }
}

std::string Digest(const ServerGame& game) {
    // Padded with zeros to 16 digits, so that digests have one width: 255 would give
    // 00000000000000ff.
    return fmt::format("{:016x}", Fingerprint(SerializeBinaryHelper(game.GetGameStanding(game.Game.NumberOfTurns))));
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors,
        const std::function<BotMaker(Bot)>& makerOf) {
    // Looked for before parsing, so that help is shown even beside arguments that the parser would
    // reject.
    if (SharedUtility::Contains(arguments, "--help")) {
        out << Usage();
        return EXIT_SUCCESS;
    }
    try {
        const Options options = ParseOptions(arguments);
        LoadModFolders(options.Mods);
        if (options.SearchBeam) {
            SearchSeeds(options, out, errors);
            return EXIT_SUCCESS;
        }
        if (options.Play) {
            ShowScriptOf(options, out);
            return EXIT_SUCCESS;
        }
        Contestants contestants{.Human = makerOf(options.HumanBot), .MakerOf = makerOf};
        // The deploy-only bot takes precedence over a named opponent. With neither, `Opponent`
        // stays empty and `PlayStep` asks `MakerOf` for the game's own bot.
        if (options.OpponentOnlyDeploys) {
            contestants.Opponent = MakeDeployOnlyBot;
        } else if (options.Opponent) {
            contestants.Opponent = makerOf(*options.Opponent);
        }
        for (int played = 0; played < options.Games; ++played) {
            // Flushed after each game, so the lines of finished games are already out if a later
            // one throws.
            out << PlayOneGame(options, std::int64_t{options.Seed} + played, contestants) << std::endl;
        }
        return EXIT_SUCCESS;
    } catch (const std::exception& error) {
        errors << "quorvel-sim: " << error.what() << '\n';
        return EXIT_FAILURE;
    }
}

}  // namespace quorvel::sim
