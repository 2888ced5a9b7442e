/*
 * Runs the game simulator and checks its exit status, the JSON lines it prints and its messages on
 * failure. Simulate calls sim::Run within the test and puts MakeRandomBot in the seats, tests of
 * the real bots call sim::Run without a bot maker, and RunProgram starts the built program as a
 * separate process. Lines are compared after the running time is cut away, since it differs
 * between equal games. The mod test changes LocalHost::Current(), which outlives the test, so it
 * has to put that state back before it ends.
 */
#include "tools/sim/core/simulator.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <sys/wait.h>

#include "shared/ai/bot_factory.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "tests/support/authority/random_bot.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {
namespace {

using testing::HasSubstr;

struct Outcome {
    int Status = 0;
    std::string Output;
    std::string Errors;
};

Outcome Simulate(std::string_view commandLine) {
    std::ostringstream out;
    std::ostringstream errors;
    // Whatever bot the command line names, the maker handed over here yields the random one.
    // Arguments are split at single spaces, so a path with a space in it cannot be passed this
    // way.
    const int status = sim::Run(Split(commandLine, " "), out, errors, [](Bot) { return MakeRandomBot; });
    return {status, out.str(), errors.str()};
}

/// Each game's line without the time it took.
std::vector<std::string> Results(std::string_view commandLine) {
    std::vector<std::string> lines = Split(Simulate(commandLine).Output, "\n");
    // The output ends with a line break, so the split leaves an empty last piece, which is not a
    // game.
    lines.pop_back();
    for (std::string& line : lines) {
        // Cutting here removes the closing brace too, which is why the patterns below end with the
        // digest. A line without this field would make resize throw, as find would return npos.
        line.resize(line.find(R"(,"ms":)"));
    }
    return lines;
}

TEST(Simulator, TheSeedAloneDecidesAGame) {
    // The second game takes the next seed, so a run of one game with seed 5 must give the same
    // line as the second of two games that start from seed 4.
    const auto two = Results("--template 0 --grid 16 --seed 4 --games 2");
    ASSERT_EQ(two.size(), 2u);
    EXPECT_THAT(
        two[0],
        testing::MatchesRegex(
            R"(\{"template":0,"seed":4,"turns":[0-9]+,"finished":true,"won":(true|false),"digest":"[0-9a-f]{16}")"));
    EXPECT_NE(two[0].substr(two[0].find("digest")), two[1].substr(two[1].find("digest")));
    EXPECT_EQ(Results("--template 0 --grid 16 --seed 5"), std::vector{two[1]});
}

// Players meet the level's own bot in the AI seats, so that is what plays them unless another is named.
TEST(Simulator, TheAISeatsGetTheGamesOwnBotUnlessAnotherIsNamed) {
    const std::pair<const char*, Bot> cases[] = {
        {"--template 12", Bot::Prod1_0},
        {"--template 50", Bot::Prod2_0Random},
        {"--template 50 --opponent Veduridevev", Bot::Veduridevev},
    };
    for (const auto& [commandLine, expected] : cases) {
        std::vector<Bot> made;
        std::ostringstream out;
        std::ostringstream errors;
        const auto recordingMaker = [&](Bot bot) {
            made.push_back(bot);
            // The choice of bot is only noted; the random bot plays in its place, so the test
            // depends on which bots are asked for and not on how they play.
            return BotMaker(MakeRandomBot);
        };
        ASSERT_EQ(sim::Run(Split(fmt::format("{} --bot Malvik --max-turns 2", commandLine), " "), out, errors,
                           recordingMaker),
                  0)
            << errors.str();
        // At least one bot beyond the first is needed: Each also passes on an empty range, so the
        // check of the AI seats could otherwise succeed without looking at one.
        ASSERT_GE(made.size(), 2u) << commandLine;
        EXPECT_EQ(made.front(), Bot::Malvik);
        EXPECT_THAT(std::span(made).subspan(1), testing::Each(expected)) << commandLine;
    }
}

// A seed pins a whole game, the bot that plays at random included, so that a scripted win replays.
TEST(Simulator, TheRandomProductionBotPlaysTheSameGameForTheSameSeed) {
    const auto play = [](std::string_view commandLine) {
        std::ostringstream out;
        std::ostringstream errors;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a lambda that returns
        // a value.
        EXPECT_EQ(sim::Run(Split(commandLine, " "), out, errors), 0) << errors.str();
        std::vector<std::string> lines = Split(out.str(), "\n");
        lines.pop_back();
        for (std::string& line : lines) {
            line.resize(line.find(R"(,"ms":)"));
        }
        return lines;
    };
    const auto first = play("--template 51 --bot Prod2_0Random --seed 3 --games 2 --max-turns 12");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(play("--template 51 --bot Prod2_0Random --seed 3 --games 2 --max-turns 12"), first);
    EXPECT_NE(first[0].substr(first[0].find("digest")), first[1].substr(first[1].find("digest")));
}

// The search bot's decisions are pinned by whole games against itself: work that makes it quicker must leave every
// order as it was.
TEST(Simulator, TheSearchBotPlaysTheGamesItHasAlwaysPlayed) {
    // A changed digest means a game that went differently, even if the number of turns and the
    // winner stay the same. The third case is a larger game of ten players, stopped unfinished
    // after 10 turns.
    const std::pair<const char*, const char*> cases[] = {
        {"--template 11 --seed 1", R"("turns":26,"finished":true,"won":true,"digest":"000573293aa85efa")"},
        {"--template 19 --seed 2", R"("turns":25,"finished":true,"won":true,"digest":"33eae0ccd84345d7")"},
        {"--template 0 --grid 300 --players 10 --seed 3 --max-turns 10",
         R"("turns":10,"finished":false,"won":false,"digest":"187337fbf24952b3")"},
    };
    for (const auto& [commandLine, expected] : cases) {
        std::ostringstream out;
        std::ostringstream errors;
        ASSERT_EQ(
            sim::Run(Split(fmt::format("{} --bot Veduridevev --opponent Veduridevev", commandLine), " "), out, errors),
            0)
            << errors.str();
        EXPECT_THAT(out.str(), HasSubstr(expected)) << commandLine;
    }
}

// Under local deployments the game refuses a turn that puts a bonus's armies outside it, and a bot whose turn is
// refused stops the game. Border Country's long road leads every bot to deploy at its front, far from its bonuses.
TEST(Simulator, EveryBotInEverySeatDeploysAsLocalDeploymentsAllow) {
    for (const Bot bot : BotFactory::All()) {
        // Each bot is tried twice: once in the player's seat and once in the AI seats, with the
        // other side left at its default.
        for (const char* seat : {"--bot", "--opponent"}) {
            const std::string commandLine =
                fmt::format("--template 1231015 --seed 1 --games 3 --max-turns 12 {} {}", seat, EnumName(bot));
            std::ostringstream out;
            std::ostringstream errors;
            EXPECT_EQ(sim::Run(Split(commandLine, " "), out, errors), 0) << commandLine << ": " << errors.str();
        }
    }
}

TEST(Simulator, EveryTemplateStartsOnAGridAndStopsAtTheTurnLimit) {
    for (const LazyLoadGameTemplate& each : BuiltInTemplate::All()) {
        // A limit of 0 turns sets each game up and plays nothing, so this covers the start of each
        // template on a board of 400 territories.
        const Outcome outcome = Simulate(fmt::format("--template {} --grid 400 --max-turns 0", each.ID));
        EXPECT_EQ(outcome.Status, 0) << each.TemplateName << ": " << outcome.Errors;
        EXPECT_THAT(outcome.Output, HasSubstr(R"("turns":0,"finished":false,"won":false)"));
    }
}

TEST(Simulator, ASavedGameIsResumedWhereItStoppedUnlessItIsDamaged) {
    const TempDir folder;
    const std::string file = folder.Path() / "game.xml";
    const auto stopped = Results("--template 0 --grid 16 --max-turns 3 --save " + file);
    ASSERT_THAT(stopped, testing::ElementsAre(HasSubstr(R"("turns":3,"finished":false)")));

    // The limit counts turns from the start of the game, not from the resume. With 3 already
    // played nothing is left to do, so the line must equal the one printed before saving.
    EXPECT_EQ(Results("--template 0 --grid 16 --max-turns 3 --resume " + file), stopped);
    EXPECT_THAT(Simulate("--grid 16 --resume " + file).Output, HasSubstr(R"("finished":true)"));
    EXPECT_THAT(Simulate("--grid 20 --resume " + file).Errors, HasSubstr("another map, of 16 territories"));

    // A write that fails leaves no draft behind.
    const std::filesystem::path taken = folder.Path() / "taken";
    // A folder that is not empty stands where the file should go, so the finished draft cannot
    // take its place. The draft beside it must then be gone.
    std::filesystem::create_directories(taken / "inside");
    EXPECT_THAT(Simulate("--template 0 --grid 16 --max-turns 1 --save " + taken.string()).Errors,
                HasSubstr("Cannot write"));
    EXPECT_FALSE(std::filesystem::exists(taken.string() + ".draft"));

    std::filesystem::resize_file(file, 1000);
    const Outcome damaged = Simulate("--grid 16 --resume " + file);
    EXPECT_EQ(damaged.Status, 1);
    // MatchesRegex compares the whole text, so this demands exactly one line, ended by its line
    // break.
    EXPECT_THAT(damaged.Errors, testing::MatchesRegex("quorvel-sim: Cannot resume [^\n]*xml[^\n]*\n"));
}

/// The line that the simulator program prints, without the time, and its exit status.
Outcome RunProgram(const std::string& arguments) {
    // The program's errors are sent into the same pipe, so they arrive in Output and Errors stays
    // empty.
    const std::string command = fmt::format("'{}/bin/quorvel-sim' {} 2>&1", BuildDir().string(), arguments);
    std::FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome;
    if (!pipe) {
        outcome.Status = -1;
        return outcome;
    }
    std::array<char, 4096> buffer{};
    // Reads until fread returns 0; a partly filled buffer is appended only as far as it was
    // filled.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        outcome.Output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    // pclose waits for the program and returns a wait status, not an exit code. A program ended by
    // a signal has no exit code and is given as -1.
    outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (const auto time = outcome.Output.find(R"(,"ms":)"); time != std::string::npos) {
        // Removes the time up to but not including the brace, so the line remains complete JSON,
        // unlike the lines of Results.
        outcome.Output.erase(time, outcome.Output.find('}', time) - time);
    }
    return outcome;
}

// Each step is a process of its own, which knows of the game only what the file holds.
TEST(Simulator, AGameSavedInMidPlayIsTheSameAndPlaysOnInANewProcess) {
    const TempDir folder;
    const std::string file = (folder.Path() / "game.xml").string();
    const Outcome stopped = RunProgram("--template 0 --grid 30 --players 3 --seed 9 --max-turns 4 --save " + file);
    ASSERT_EQ(stopped.Status, 0) << stopped.Output;
    ASSERT_THAT(stopped.Output, HasSubstr(R"("turns":4,"finished":false)"));

    // A resumed game names no template or seed of its own: what counts is its turns and the digest of its standing.
    const auto state = [](const std::string& line) { return line.substr(line.find(R"("turns")")); };
    // The same limit as before, so the new process only loads the game and reports it, and any
    // difference comes from saving or loading.
    const Outcome reloaded = RunProgram("--grid 30 --max-turns 4 --resume " + file);
    EXPECT_EQ(reloaded.Status, 0);
    EXPECT_EQ(state(reloaded.Output), state(stopped.Output));
    const Outcome playedOn = RunProgram("--grid 30 --resume " + file);
    EXPECT_EQ(playedOn.Status, 0);
    EXPECT_THAT(playedOn.Output, HasSubstr(R"("finished":true)"));

    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    const Outcome damaged = RunProgram("--grid 30 --resume " + file);
    EXPECT_EQ(damaged.Status, 1);
    EXPECT_THAT(damaged.Output, testing::MatchesRegex("quorvel-sim: Cannot resume [^\n]*\n"));
}

/// Notes the mods that each game runs, and which of their hooks the game calls.
class ModRecorder : public IModContext {
public:
    // Keeps a reference to the test's list, which must therefore outlive the game that owns this
    // recorder.
    explicit ModRecorder(std::vector<std::string>& seen) : _seen(seen) {}

    bool InvokeHook(ServerGame&, ModHook hook, const ModHookArguments&, std::optional<ModIDType>) override {
        _seen.push_back(EnumName(hook));
        return false;
    }

private:
    std::vector<std::string>& _seen;
};

TEST(Simulator, PlaysWithModsInDevelopmentFromTheirFolders) {
    const TempDir folder;
    const std::filesystem::path mod = folder.Path() / "TidyMod";
    std::filesystem::create_directories(mod / "images");
    std::ofstream(mod / "Server_StartGame.lua") << "function Server_StartGame(game, standing) end";
    std::ofstream(mod / "images" / "unit.png") << "PNG";

    std::vector<std::string> seen;
    // This hook belongs to the shared host, not to one run. It lists each mod's id, name, code
    // files and other files when a game starts, then hands over a recorder that adds hook names to
    // the same list.
    LocalHost::Current().CreateModContext = [&](ModContextOptions options) {
        for (const auto& each : options.Mods) {
            seen.push_back(fmt::format("{} {}: {} / {}", each->ID, each->Name, fmt::join(Keys(each->CodeFiles()), ","),
                                       fmt::join(Keys(each->OtherFiles()), ",")));
        }
        return std::make_unique<ModRecorder>(seen);
    };
    const std::string file = folder.Path() / "game.xml";
    const Outcome played =
        Simulate(fmt::format("--template 0 --grid 16 --max-turns 2 --mod {} --save {}", mod.string(), file));
    EXPECT_EQ(played.Status, 0) << played.Errors;
    EXPECT_THAT(seen, testing::IsSupersetOf({"1 TidyMod: Server_StartGame.lua / images/unit.png", "Server_StartGame",
                                             "Server_AdvanceTurn_Start"}));

    seen.clear();
    // The saved game stands at 2 turns, so a limit of 3 plays one more. The list was cleared
    // first, so the hook found below was called after the resume.
    EXPECT_EQ(Simulate(fmt::format("--grid 16 --max-turns 3 --mod {} --resume {}", mod.string(), file)).Status, 0);
    EXPECT_THAT(seen, testing::Contains("Server_AdvanceTurn_End"));
    // Forgets the mod loaded by the earlier runs, so that the next one has only its own command
    // line to find mod 1 with.
    LocalHost::Current().ModCache.clear();
    EXPECT_THAT(Simulate("--grid 16 --resume " + file).Errors,
                HasSubstr("It was played with mod 1, which has no --mod folder: repeat its --mod"));

    // A link in the folder could reach any file of the machine.
    std::filesystem::create_symlink(file, mod / "stolen.lua");
    EXPECT_THAT(Simulate("--template 0 --grid 16 --mod " + mod.string()).Errors, HasSubstr("holds a link, stolen.lua"));
    // The link has to go before the last check, or the folder would be refused for it and the
    // missing mod runner would never be reported.
    std::filesystem::remove(mod / "stolen.lua");

    // Serves the next check, which needs a host that cannot run mods, and also takes away a lambda
    // that refers to this test's list. The checks in this test do not stop it early, so this line
    // is reached when one fails.
    LocalHost::Current().CreateModContext = nullptr;
    EXPECT_THAT(Simulate("--template 0 --grid 16 --mod " + mod.string()).Errors,
                HasSubstr("Nothing has been installed to run mods"));
    LocalHost::Current().ModCache.clear();
}

// In the first boss level the player starts on 96 beside a neutral 16 of two armies, with two blockade cards.
TEST(Simulator, PlaysAScriptFileShowingTheStandingAfterEachTurn) {
    const TempDir folder;
    const std::string file = folder.Path() / "script.txt";
    // Two turns: the comment and the blank line are skipped, and the spaces around the last line
    // do no harm.
    std::ofstream(file) << "# deploy, then attack too\nD96:5\n\n  D96:5 A96>16:7  \n";
    const Outcome shown = Simulate("--template 57 --seed 1 --play " + file);
    ASSERT_EQ(shown.Status, 0) << shown.Errors;
    const std::vector<std::string> lines = Split(shown.Output, "\n");
    // The whole standing at the start and after the last turn, a summary of each turn between.
    const auto turn1 = std::ranges::find_if(lines, [](const std::string& line) { return line.starts_with("turn 1:"); });
    ASSERT_NE(turn1, lines.end());
    EXPECT_THAT(*turn1, HasSubstr("4 territories"));
    // The next line of output, reached by indexing from the iterator. Taking 16 raises the count
    // from 4 territories to 5.
    EXPECT_THAT(turn1[1], testing::StartsWith("turn 2: 5 territories"));
    const std::string last = shown.Output.substr(shown.Output.find("turn 2:"));
    // Territory 16 passes from neutral, written as 0, to player 1. Seven armies go in against two,
    // and six are left there.
    EXPECT_THAT(last, HasSubstr("changed hands (territory:from>to): 16:0>1 "));
    EXPECT_THAT(last, HasSubstr("ours 96 Maxwell Crater: 12 armies; borders 15n:2 29n:2"));
    EXPECT_THAT(last, HasSubstr("ours 16 Encke Dome: 6 armies"));
    EXPECT_THAT(last, HasSubstr("our cards: Emergency Blockade Card Emergency Blockade Card Reinforcement Card(5)"));
    EXPECT_THAT(last, HasSubstr("Boss 398/400 on 82"));
    // The last piece of the split is the empty one after the final line break, so the summary is
    // the one before it.
    EXPECT_EQ(lines.end()[-2], R"({"template":57,"seed":1,"won":false,"turns":2})");
    // The standing shown is the game that the script plays on that seed.
    EXPECT_EQ(Simulate("--template 57 --seed 1 --play " + file).Output, shown.Output);
}

TEST(Simulator, RefusesWithOneLineAndStatusOne) {
    // Bad options, values out of range, unreadable files and settings that exclude each other.
    // /dev/zero does exist but is not a regular file, and reading it would never reach an end, so
    // it must be refused before it is read.
    const std::pair<const char*, const char*> cases[] = {
        {"--seed 1", "--template is required"},
        {"--template", "needs a value"},
        {"--template 0 --speed 3", "Unknown option"},
        {"--template 0 --games 0", "1 or more"},
        {"--template 0 --bot Nobody", "No bot is named"},
        {"--resume no/such/file", "no/such/file is not a file"},
        {"--resume /dev/zero", "/dev/zero is not a file"},
        {"--template 57 --play /dev/zero", "/dev/zero is not a file"},
        {"--template 0 --grid 16 --max-turns 0 --save no/such/file", "Cannot write"},
        {"--template 7777", "No built-in template"},
        {"--template 0 --mod no/such/folder", "The mod folder no/such/folder does not exist"},
        {"--template 0 --grid 4 --players 9", "TooManyPlayers"},
        {"--template 50 --search 0", "1 or more"},
        {"--template 0 --grid 16 --search 4", "--search plays a template's own game"},
        {"--template 57 --play no/such/file", "no/such/file is not a file"},
        {"--template 0 --grid 16 --play any", "--play plays a template's own game"},
    };
    for (const auto& [commandLine, message] : cases) {
        const Outcome outcome = Simulate(commandLine);
        EXPECT_EQ(outcome.Status, 1) << commandLine;
        EXPECT_THAT(outcome.Errors, HasSubstr(message));
        // One line break means one message: a refusal prints neither a second line of explanation
        // nor a result.
        EXPECT_EQ(std::ranges::count(outcome.Errors, '\n'), 1);
        EXPECT_EQ(outcome.Output, "");
    }
}

}  // namespace
}  // namespace quorvel::test
