/*
 * Turns command-line arguments into Options and writes the help text, both from one table, so a
 * new row is parsed and documented at once. ParseOptions takes the arguments in pairs of name and
 * value, and the row's function checks the value and stores it. Only after the last pair are the
 * options checked against each other, so their order on the command line does not matter for those
 * rules. Input that is refused ends in a UserConsumeableException with a message for the user.
 */
#include "tools/sim/core/options.hpp"

#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::sim {
namespace {

using Text = const std::string&;

// Text that is no integer and a number that is too small get the same message: with a least of 2,
// both "abc" and "1" are refused.
int NumberFrom(int least, Text text) {
    const std::optional<int> number = SharedUtility::TryParseInt(text);
    if (!number || *number < least) {
        throw UserConsumeableException(fmt::format("\"{}\" is not a whole number of {} or more", text, least));
    }
    return *number;
}

Bot BotNamed(Text name) {
    const std::optional<Bot> bot = ParseEnumName<Bot>(name);
    if (!bot) {
        throw UserConsumeableException(fmt::format("No bot is named \"{}\"", name));
    }
    return *bot;
}

// One option: its name as typed, the placeholder and help shown by Usage, and the function that
// stores its value. Read is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct OptionRow {
    std::string_view Name;
    std::string_view Value;
    std::string_view Help;
    void (*Read)(Options& options, Text value);
};

// Usage prints the rows in this order. The first argument of NumberFrom is the smallest value an
// option takes, so --seed 0 is accepted and --games 0 is refused. A repeated option overwrites its
// earlier value, except --mod, which appends.
constexpr OptionRow kOptions[] = {
    {"--template", "ID", "the built-in template to play",
     [](Options& o, Text value) { o.Template = TemplateIDType(NumberFrom(0, value)); }},
    {"--seed", "N", "of the first game; each further game takes the next (1)",
     [](Options& o, Text value) { o.Seed = NumberFrom(0, value); }},
    {"--games", "N", "how many games to play (1)", [](Options& o, Text value) { o.Games = NumberFrom(1, value); }},
    {"--bot", "NAME", "plays the human's seat (Prod2_0)", [](Options& o, Text value) { o.HumanBot = BotNamed(value); }},
    {"--opponent", "NAME", "plays the AI seats, or DeployOnly for seats that only deploy (the game's own bot)",
     [](Options& o, Text value) {
         // The word is compared before BotNamed sees it, as it sets a flag instead of choosing a
         // Bot. Assigning the result either way lets a later --opponent with a bot's name switch
         // the flag off again.
         o.OpponentOnlyDeploys = value == "DeployOnly";
         if (!o.OpponentOnlyDeploys) {
             o.Opponent = BotNamed(value);
         }
     }},
    {"--max-turns", "N", "stops a game that has lasted so long (1000)",
     [](Options& o, Text value) { o.MaxTurns = NumberFrom(0, value); }},
    {"--grid", "TERRITORIES", "plays on a generated map of that size",
     [](Options& o, Text value) { o.Grid = NumberFrom(2, value); }},
    {"--players", "N", "the seats of a template that invites nobody else (2)",
     [](Options& o, Text value) { o.Players = NumberFrom(2, value); }},
    {"--save", "FILE", "saves the last game where it ends or is stopped",
     [](Options& o, Text value) { o.Save = value; }},
    {"--resume", "FILE", "plays a saved game on, in place of a template; repeat its --grid and --mod",
     [](Options& o, Text value) { o.Resume = value; }},
    {"--search", "WIDTH", "searches each seed for a script that wins, keeping so many lines each turn",
     [](Options& o, Text value) { o.SearchBeam = NumberFrom(1, value); }},
    {"--variations", "N", "the chances that each bot decides under, for each line of a search (4)",
     [](Options& o, Text value) { o.SearchVariations = NumberFrom(1, value); }},
    {"--lookahead", "TURNS", "a search also scores each continuation by so many turns of one bot (0)",
     [](Options& o, Text value) { o.SearchLookahead = NumberFrom(0, value); }},
    {"--play", "FILE", "plays the script in FILE, one turn to a line, on --seed and shows the standing after each turn",
     [](Options& o, Text value) { o.Play = value; }},
    {"--mod", "FOLDER", "plays with the mod in development in that folder; repeat it for more",
     [](Options& o, Text value) { o.Mods.push_back(value); }},
};

}  // namespace

Options ParseOptions(std::span<const std::string> arguments) {
    Options options;
    for (auto next = arguments.begin(); next != arguments.end(); ++next) {
        // The whole argument must equal a name, so "--seed=5" is unknown and "--seed" "5" is the
        // accepted form.
        const auto row = std::ranges::find(kOptions, *next, &OptionRow::Name);
        if (row == std::end(kOptions)) {
            throw UserConsumeableException(fmt::format("Unknown option \"{}\"; try --help", *next));
        }
        // This step moves on to the value, and the loop's own step then passes it. The value is
        // not compared with the option names: in "--save --seed", "--seed" becomes the file name.
        if (++next == arguments.end()) {
            throw UserConsumeableException(fmt::format("{} needs a value", row->Name));
        }
        row->Read(options, *next);
    }
    // A resumed game may stand without a template, since the saved game takes its place.
    if (!options.Template && !options.Resume) {
        throw UserConsumeableException("--template is required; try --help");
    }
    // Naming --template beside --resume satisfies the check above but is still refused here,
    // because a search starts from the template's own beginning.
    if (options.SearchBeam && (!options.Template || options.Resume || options.Grid || !options.Mods.empty())) {
        throw UserConsumeableException(
            "--search plays a template's own game: give --template and no --resume, "
            "--grid or --mod");
    }
    // Since --search with --play can pass the check before, the pair is refused here.
    if (options.Play &&
        (options.SearchBeam || !options.Template || options.Resume || options.Grid || !options.Mods.empty())) {
        throw UserConsumeableException(
            "--play plays a template's own game: give --template and no --search, --resume, --grid or --mod");
    }
    return options;
}

std::string Usage() {
    std::string usage = "Usage: quorvel-sim --template ID [OPTION VALUE]...\n";
    for (const OptionRow& row : kOptions) {
        // The inner format joins name and placeholder so that the padding covers both. The longest
        // pair, "--grid TERRITORIES", has 18 characters, so a width of 22 leaves 4 spaces before
        // its help; a pair of 22 or more would run into its text.
        usage += fmt::format("  {:<22}{}\n", fmt::format("{} {}", row.Name, row.Value), row.Help);
    }
    return usage +
           "Plays whole games between bots, and prints a line of JSON for each. With --search, prints for each seed\n"
           "the best script found, won or not, as C++ lines, and a line of JSON; the search's progress goes to\n"
           "standard error.\n";
}

}  // namespace quorvel::sim
