// quorvel-server --data DIR [--port N] [--listen ADDRESS] [--files DIR]...
// quorvel-server --data DIR OPERATOR-COMMAND...

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <unistd.h>

#include "server/community/announcements.hpp"
#include "server/community/livestreams.hpp"
#include "server/community/news_notices.hpp"
#include "server/game_server.hpp"
#include "server/net/proxy_header.hpp"
#include "server/operating/operator_actions.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

// What the allocator reads as the process starts, before `MALLOC_CONF`: a thread of its own gives the memory that
// lies unused back to the system, which a request's thread would otherwise stop to do now and then.
extern "C" {
// jemalloc looks this variable up by its exact, unmangled name. Renaming it or moving it into a
// namespace would drop the setting without any error.
const char* malloc_conf = "background_thread:true";
}

namespace {

using quorvel::server::ForTheTerminal;
using quorvel::server::ServerOptions;
using quorvel::server::Store;

/// What the operator asks of the database, instead of serving: a command's row and its values.
struct OperatorCommand {
    // The whole argument as typed, dashes included; `FindOperatorCommand` compares it exactly.
    std::string Option;
    // The names shown in the usage text, and by their number also how many arguments `ReadCommand`
    // takes after the option. They are views, so they must point at text that lasts, as the
    // literals below do.
    std::vector<std::string_view> Values;
    std::string Does;
    // Gets as many values as `Values` names, in the same order, which is why the commands below
    // index them without checking. It returns the line to print and throws when it fails.
    std::function<std::string(Store&, const ServerOptions&, const std::vector<std::string>&)> Run;
};

// The command line once read. `Operator` points into the table of `OperatorCommands` and is null
// when the process is to serve; `Values` is filled only along with it.
struct Command {
    ServerOptions Options;
    const OperatorCommand* Operator = nullptr;
    std::vector<std::string> Values;
};

// Throws instead of calling `Fail`, because it runs inside an operator's command: `main` catches
// the error and ends with 1, without printing the usage. It checks no range, so zero and negative
// numbers reach the action.
int WholeNumber(const std::string& text) {
    const auto number = quorvel::SharedUtility::TryParseInt(text);
    if (!number) {
        throw std::invalid_argument(fmt::format("{} is no whole number", text));
    }
    return *number;
}

// The one table behind both the parsing and the usage text, so a command added here is accepted
// and listed at once. It is built on the first call and not changed afterwards, which keeps
// pointers to its rows valid until the process ends.
const std::vector<OperatorCommand>& OperatorCommands() {
    using namespace quorvel::server;
    static const std::vector<OperatorCommand> kCommands = [] {
        std::vector<OperatorCommand> commands;
        for (const OperatorRight& right : OperatorRights()) {
            // Makes the handler for either direction. The handler refers to the right and does not
            // copy it, so the objects that `OperatorRights` hands out must live as long as this
            // table.
            const auto set = [&right](bool enabled) {
                return [&right, enabled](Store& store, const ServerOptions&, const std::vector<std::string>& values) {
                    return SetRight(store, values[0], right, enabled);
                };
            };
            // Each right gives two commands: an `Option` of "x" would give "--grant-x" and
            // "--revoke-x".
            commands.push_back({.Option = fmt::format("--grant-{}", right.Option),
                                .Values = {"ACCOUNT"},
                                .Does = fmt::format("let the account {}", right.Does),
                                .Run = set(true)});
            commands.push_back({.Option = fmt::format("--revoke-{}", right.Option),
                                .Values = {"ACCOUNT"},
                                .Does = "take that back",
                                .Run = set(false)});
        }
        // Copies the option and its description into strings, so a description may be a temporary,
        // as the list of trophy names is. The value names stay views and must be literals.
        const auto add = [&commands](std::string_view option, std::vector<std::string_view> values,
                                     std::string_view does, auto run) {
            commands.push_back({std::string(option), std::move(values), std::string(does), std::move(run)});
        };
        add("--warn", {"ACCOUNT", "REASON"}, "show the player a warning with the rules, which they must acknowledge",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return Warn(store, v[0], v[1]);
            });
        add("--suspend", {"ACCOUNT", "DAYS", "REASON"}, "refuse the account's requests for so many days",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return Suspend(store, v[0], WholeNumber(v[1]), v[2]);
            });
        // Shares `Suspend` with the command above; having no number of days is what makes it a
        // ban.
        add("--ban", {"ACCOUNT", "REASON"}, "the same for ever",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return Suspend(store, v[0], std::nullopt, v[1]);
            });
        add("--lift-suspension", {"ACCOUNT"}, "end a suspension or a ban",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return LiftSuspension(store, v[0]);
            });
        add("--grant-coins", {"ACCOUNT", "COINS"}, "give the account coins",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return GrantCoins(store, v[0], WholeNumber(v[1]));
            });
        add("--grant-trophy", {"ACCOUNT", "TROPHY"},
            fmt::format("give the player a trophy that people judge: {}", OperatorTrophyNames()),
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return GrantTrophy(store, v[0], v[1]);
            });
        add("--revoke-trophy", {"ACCOUNT", "TROPHY"}, "take that back",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return RevokeTrophy(store, v[0], v[1]);
            });
        // The handler receives the server's options as well as the store. What it returns goes to
        // standard output, not to the log.
        add("--reset-password", {"ACCOUNT"},
            "give a full account a new random password, shown here once, and sign it out everywhere",
            [](Store& store, const ServerOptions& options, const std::vector<std::string>& v) {
                return ResetPassword(store, options, v[0]);
            });
        add("--name-creator", {"ACCOUNT"}, "let players' \"Mail the creator\" write to this account",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return NameCreator(store, v[0]);
            });
        // Both numbers are parsed before `RemovePost` is called, so a mistyped one changes
        // nothing.
        add("--remove-post", {"THREAD", "POST"}, "take away the text of a post of the forums or of mail",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return RemovePost(store, WholeNumber(v[0]), WholeNumber(v[1]));
            });
        add("--reports", {"COUNT"}, "list the newest reports that players filed of other players",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return ListReports(store, WholeNumber(v[0]));
            });
        add("--announce", {"TEXT"}, "show every player this announcement until they close it; it replaces the last",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return Announce(store, v[0]);
            });
        // With no values listed, the argument after this one is read as an option again.
        add("--end-announcement", {}, "show no announcement any longer",
            [](Store& store, const ServerOptions&, const std::vector<std::string>&) { return EndAnnouncement(store); });
        // Each value is one argument of the process, so a title with spaces must be quoted in the
        // shell.
        add("--promote-livestream", {"LINK", "STREAMER", "TITLE", "VIEWERS"},
            "show the live stream at LINK, an http(s) address, on every community tab until it ends",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return PromoteLivestream(store, v[0], v[1], v[2], WholeNumber(v[3]));
            });
        add("--livestream-viewers", {"VIEWERS"}, "say how many watch the promoted live stream now",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return SetLivestreamViewers(store, WholeNumber(v[0]));
            });
        add("--end-livestream", {}, "promote no live stream any longer",
            [](Store& store, const ServerOptions&, const std::vector<std::string>&) { return EndLivestream(store); });
        add("--tell-new-features", {"SUBJECT", "TEXT"}, "leave every player a notice of major new features",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return TellNewFeatures(store, v[0], v[1]);
            });
        add("--tell-blog-post", {"TITLE", "LINK"}, "leave every player a notice of a new post on the blog, at LINK",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return TellBlogPost(store, v[0], v[1]);
            });
        add("--remove-map", {"MAP", "REASON"},
            "take a map that a player designed out of every list, with its drawing, telling its designer why",
            [](Store& store, const ServerOptions& options, const std::vector<std::string>& v) {
                return RemoveMap(store, options, WholeNumber(v[0]), v[1]);
            });
        add("--backup", {"FILE"}, "copy the database, as it stands, to the file",
            [](Store& store, const ServerOptions&, const std::vector<std::string>& v) {
                return BackUp(store.File(), v[0]);
            });
        return commands;
    }();
    return kCommands;
}

// Builds the list from the table, in the table's order. "--warn ACCOUNT REASON" has 21 characters
// and is padded to the column of 34, with its words beside it; "--promote-livestream LINK STREAMER
// TITLE VIEWERS" has 48, so its words go on the next line, under the same column.
std::string OperatorUsage() {
    std::string usage;
    for (const OperatorCommand& command : OperatorCommands()) {
        std::string line = command.Option;
        for (const std::string_view value : command.Values) {
            line += fmt::format(" {}", value);
        }
        // A command too long for its column has its words on the next line, as the options above have.
        usage += line.size() < 34 ? fmt::format("  {:<34}{}\n", line, command.Does)
                                  : fmt::format("  {}\n  {:<34}{}\n", line, "", command.Does);
    }
    return usage;
}

// Written by hand, unlike the operator's commands: an option added to `ReadCommand` must be added
// here too. The empty line at its end sets off the list that `OperatorUsage` appends.
constexpr std::string_view kUsage = R"(usage: quorvel-server --data DIR [options]

  --data DIR          keep the database in DIR, which is made if it is missing
  --database postgresql://USER@HOST/NAME
                      keep the database in PostgreSQL instead, the uploaded files staying in DIR; any connection
                      string of libpq's will do, and PGPASSWORD or ~/.pgpass holds a password
  --port N            listen on port N; 0, the default, picks a free one
  --listen ADDRESS    listen on this address (default 127.0.0.1; 0.0.0.0 for every network)
  --files DIR         serve the files below DIR; may be given more than once, the first that has a file wins
  --starting-coins N  give each new account N coins (default 0)
  --no-auto-games     make none of the games that are otherwise always open for anyone to join
  --code-host NAME    let published mods take their files from public repositories of the code host NAME, whose
                      links read https://NAME/user/repository (docs/modding.md, "Mods from a repository")
  --code-host-files URL
                      read the code host's files below URL (default https://NAME/)
  --mail-relay URL    send mail through the relay smtps://HOST:PORT (TLS) or smtp://HOST:PORT (STARTTLS, required);
                      its password, with --mail-user NAME, comes from QUORVEL_MAIL_PASSWORD
  --mail-from ADDRESS the address that mail comes from; needed with --mail-relay
  --mail-authorities FILE
                      trust the relay's certificate if these authorities sign it, besides the system's
  --site URL          the web address that players reach the server at, which links in mail begin with
  --connections-per-address N
                      let one address hold N connections, and N handshakes not yet taken up, at once (default 32);
                      an IPv6 address is counted by its /64 network
  --most-connections N
                      hold N connections at once in all (default: the file descriptors that the process may open,
                      less 128); the last eighth is kept for addresses that hold a connection already
  --socket-frames-per-second N
                      let a socket send N frames a second, and three times as many at once (default 20)
  --socket-read-bytes-per-second N
                      read at most N bytes a second of each socket (default 131072, four of the largest frames
                      that the client sends over it)
  --trusted-proxy ADDRESS
                      take the client's address from the PROXY header (version 1 or 2) that begins each connection
                      from ADDRESS, a load balancer's address or network such as 10.0.0.0/8; may be given more than
                      once (docs/operating.md, "Behind a load balancer")
  --instance NAME     name this process in the load balancer's cookie, AWSELB, which steers a player's requests to
                      it (default quorvel-1); each process of a farm has a name of its own: letters, digits, '.',
                      '_' and '-' (docs/operating.md, "A farm of servers")
  --records-version N for tests: read and write the stored records up to protocol version N, no older than this
                      build's, as a later release would, to upgrade a farm across it (docs/testing.md)
  --log-level LEVEL   write to the log only lines of LEVEL or above: error, warning or info (the default);
                      each line names its level after the time (docs/operating.md, "The log")
  --no-rate-limits    lift every limit on sign-in attempts, new accounts, chat and writes, which a public server
                      needs (docs/performance.md, "Rate limits"): for a network whose every player is trusted
  --help              print this

It prints "Listening on port N" once it answers, and stops on SIGINT or SIGTERM.

For the operator, each of these changes the database in DIR, says what it did and ends without listening; it may
run while the server does. ACCOUNT is an e-mail address or a player number.

)";

// For a wrong command line only, with exit code 2, where a failure while running gives 1. As it
// never returns, callers may use the value that they have just checked without an else.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "quorvel-server: " << message << "\n\n" << kUsage << OperatorUsage();
    std::exit(2);
}

// Asks Linux for the path of the running program, so the result does not depend on the working
// directory or on how the program was called. If the link cannot be read the path is empty, and
// what is built on it becomes relative to the working directory.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

// Null means that no operator's command has this name, and `ReadCommand` then reports an unknown
// option.
const OperatorCommand* FindOperatorCommand(std::string_view argument) {
    for (const OperatorCommand& command : OperatorCommands()) {
        if (command.Option == argument) {
            return &command;
        }
    }
    return nullptr;
}

// Reads the arguments once, from left to right. An option given twice keeps its last value, except
// `--files` and `--trusted-proxy`, which add up, and the operator's commands, of which a second is
// refused. Checks that concern several options wait until after the loop, so their order on the
// command line does not matter. Any error ends the process in `Fail`, so a command that is
// returned has passed every check here.
Command ReadCommand(int argc, char** argv) {
    Command command;
    ServerOptions& options = command.Options;
    options.BuiltInAutoGames = true;
    bool hasData = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Moves `i` on, so the loop does not see the value as an option. The next argument is
        // taken as it is, even if it begins with dashes. `argument` still names the option itself,
        // which the error message relies on.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Fail(fmt::format("{} needs a value", argument));
            }
            return argv[++i];
        };
        // For options where 0 makes no sense. Those that allow 0, such as the port and the
        // starting coins, do their own check.
        const auto positive = [&] {
            const std::string text = value();
            const auto count = quorvel::SharedUtility::TryParseInt(text);
            if (!count || *count < 1) {
                Fail(fmt::format("{} needs a whole number above 0, not {}", argument, text));
            }
            return *count;
        };
        if (argument == "--data") {
            options.DataDir = value();
            hasData = true;
        } else if (argument == "--database") {
            options.Database = value();
        } else if (argument == "--log-level") {
            // The words must match exactly, in lower case.
            const std::string level = value();
            if (level == "error") {
                options.LeastLogged = quorvel::server::LogSeverity::Error;
            } else if (level == "warning") {
                options.LeastLogged = quorvel::server::LogSeverity::Warning;
            } else if (level == "info") {
                options.LeastLogged = quorvel::server::LogSeverity::Info;
            } else {
                Fail(fmt::format("{} is no log level: error, warning or info", level));
            }
        } else if (argument == "--port") {
            const std::string text = value();
            const auto port = quorvel::SharedUtility::TryParseInt(text);
            // 0 passes, as it asks for any free port; `main` prints the one in use.
            if (!port || *port < 0 || *port > 65535) {
                Fail(fmt::format("{} is no port", text));
            }
            options.Port = *port;
        } else if (argument == "--listen") {
            options.Listen = value();
        } else if (argument == "--files") {
            // Kept in the order given. The built-in folders are added after the loop and so come
            // behind all of these.
            options.FileRoots.emplace_back(value());
        } else if (argument == "--starting-coins") {
            const std::string text = value();
            const auto coins = quorvel::SharedUtility::TryParseInt(text);
            if (!coins || *coins < 0 || *coins > ServerOptions::kMostStartingCoins) {
                Fail(fmt::format("{} is no number of coins from 0 to {}", text, ServerOptions::kMostStartingCoins));
            }
            options.StartingCoins = *coins;
        } else if (argument == "--code-host") {
            options.CodeHost.Host = value();
        } else if (argument == "--code-host-files") {
            options.CodeHost.FilesRoot = value();
            if (!options.CodeHost.FilesRoot.starts_with("https://") &&
                !options.CodeHost.FilesRoot.starts_with("http://")) {
                Fail(fmt::format("{} is no web address", options.CodeHost.FilesRoot));
            }
            // The root is kept with a slash at its end, however it was given, so "files" and
            // "files/" at the end of an address come to the same.
            if (!options.CodeHost.FilesRoot.ends_with('/')) {
                options.CodeHost.FilesRoot += '/';
            }
        } else if (argument == "--mail-relay") {
            options.Mail.Url = value();
            // Only the beginning is checked here. The sender address and the site that a relay
            // needs may come later on the command line, so they are checked after the loop.
            if (!options.Mail.Url.starts_with("smtps://") && !options.Mail.Url.starts_with("smtp://")) {
                Fail(fmt::format("{} is no relay: smtps://HOST:PORT or smtp://HOST:PORT", options.Mail.Url));
            }
        } else if (argument == "--mail-user") {
            options.Mail.User = value();
        } else if (argument == "--mail-from") {
            options.Mail.From = value();
        } else if (argument == "--mail-authorities") {
            options.Mail.AuthoritiesFile = value();
        } else if (argument == "--site") {
            options.Mail.Site = value();
            if (!options.Mail.Site.starts_with("https://") && !options.Mail.Site.starts_with("http://")) {
                Fail(fmt::format("{} is no web address", options.Mail.Site));
            }
            // The same rule as for the code host's files: one slash always ends the address.
            if (!options.Mail.Site.ends_with('/')) {
                options.Mail.Site += '/';
            }
        } else if (argument == "--no-auto-games") {
            options.BuiltInAutoGames = false;
        } else if (argument == "--connections-per-address") {
            const int count = positive();
            // One number sets two separate limits: 32 allows 32 open connections and, besides
            // them, 32 handshakes.
            options.ConnectionsPerAddress = count;
            options.HandshakesPerAddress = count;
        } else if (argument == "--most-connections") {
            options.MostConnections = positive();
        } else if (argument == "--socket-frames-per-second") {
            const int count = positive();
            options.SocketFramesPerSecond = count;
            // The burst is three times the rate: 20 frames a second allow 60 at once. Multiplying
            // by 3.0 works in floating point, so a very large count cannot overflow an int.
            options.SocketFrameBurst = 3.0 * count;
        } else if (argument == "--socket-read-bytes-per-second") {
            options.SocketReadBytesPerSecond = static_cast<std::size_t>(positive());
        } else if (argument == "--trusted-proxy") {
            std::string network = value();
            try {
                // Built only to see whether it accepts the text, then thrown away. A bad network
                // is thus reported with the usage at once, and not when the server starts. It gets
                // a copy, so `network` is still whole when it is moved into the options below.
                quorvel::server::TrustedProxies({network});
            } catch (const std::invalid_argument& refused) {
                Fail(refused.what());
            }
            options.TrustedProxies.push_back(std::move(network));
        } else if (argument == "--instance") {
            std::string name = value();
            // From 1 to 64 characters: "eu-west.1" fits, "eu west" does not. The cast is needed
            // because `isalnum` is undefined for negative values, which a plain char beyond ASCII
            // can have.
            const bool fits = !name.empty() && name.size() <= 64 && std::ranges::all_of(name, [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
            });
            if (!fits) {
                Fail(fmt::format("{} is no name for an instance", name));
            }
            options.InstanceName = std::move(name);
        } else if (argument == "--records-version") {
            const int version = positive();
            // The upper bound is the largest 16-bit number, so the cast below loses nothing. The
            // lower bound is this build's own version, which is itself allowed.
            if (version < quorvel::Serializer::CurrentVersion || version > 65'535) {
                Fail(fmt::format("{} is no version from {} to 65535", version, quorvel::Serializer::CurrentVersion));
            }
            options.RecordsRead = static_cast<std::uint16_t>(version);
        } else if (argument == "--no-rate-limits") {
            // Replaces the whole set of limits, not single ones.
            options.Limits = quorvel::server::RateLimits::Off();
        } else if (argument == "--help") {
            // Takes effect as soon as it is reached: a mistake before it is still reported as an
            // error, while anything after it is not read. Help that was asked for goes to standard
            // output with exit code 0.
            std::cout << kUsage << OperatorUsage();
            std::exit(0);
        } else if (const OperatorCommand* found = FindOperatorCommand(argument)) {
            // Checked before the values are taken, so a second command is refused even if its own
            // values are missing.
            if (command.Operator) {
                Fail("give one operator's command at a time");
            }
            command.Operator = found;
            // Takes exactly the number of values that the command names. If the line ends too
            // soon, `value` fails and names the command; a surplus argument falls to the loop and
            // is read as an option.
            for (std::size_t v = 0; v < found->Values.size(); ++v) {
                command.Values.push_back(value());
            }
        } else {
            Fail(fmt::format("unknown option {}", argument));
        }
    }
    // Needed with `--database` too, since uploaded files stay in this folder, and for the
    // operator's commands as well.
    if (!hasData) {
        Fail("--data is needed");
    }
    // These checks hold for operator's commands as well, as the whole line is read before either
    // path is chosen. The mail options have no such check when no relay is named.
    if (options.Mail.Named()) {
        if (options.Mail.From.empty() || options.Mail.Site.empty()) {
            Fail("--mail-relay needs --mail-from and --site");
        }
        // The relay's password is read from the environment, where neither the process list nor the log shows it.
        if (const char* password = std::getenv("QUORVEL_MAIL_PASSWORD")) {
            options.Mail.Password = password;
        }
        // A relay without a user is allowed; `Deliver` then sets no name or password.
        if (!options.Mail.User.empty() && options.Mail.Password.empty()) {
            Fail("--mail-user needs its password in QUORVEL_MAIL_PASSWORD");
        }
    }
    // Added last so that a folder from `--files` wins over them when both hold the same file. The
    // second is found from the program's place: a program in /opt/quorvel/bin gets
    // /opt/quorvel/bin/../share/quorvel.
    options.FileRoots.push_back(options.DataDir / "files");
    options.FileRoots.push_back(ProgramFolder() / "../share/quorvel");
    // Puts the time before each line and passes the text through `ForTheTerminal`. The line is put
    // together first and then handed to standard error in one piece, newline included.
    options.Log = [](const std::string& line) {
        std::cerr << fmt::format("{} {}\n", quorvel::ToString(quorvel::TimeZk::Now()), ForTheTerminal(line));
    };
    return command;
}

/// The operator's command, on the database of a server that may be running.
int RunOperatorCommand(const Command& command) {
    const ServerOptions& options = command.Options;
    // Looks for the file first, so that a mistyped folder gives a clear message and exit code 1. A
    // database named with `--database` has no file to look for, so the check is passed over.
    if (options.Database.empty() && !std::filesystem::exists(options.DatabaseFile())) {
        std::cerr << "quorvel-server: " << options.DataDir.string() << " holds no database\n";
        return 1;
    }
    Store store(quorvel::server::StoreLocation::Either(options.DatabaseFile(), options.Database));
    // Errors thrown by the command, including a value that is no whole number, go through to
    // `main`. The store is already open by then.
    std::cout << ForTheTerminal(command.Operator->Run(store, options, command.Values)) << std::endl;
    return 0;
}

}  // namespace

// Ends with 0 after a finished command or an orderly stop and with 1 when something failed; a
// wrong command line has already ended the process with 2 inside `ReadCommand`.
int main(int argc, char** argv) {
    const Command command = ReadCommand(argc, argv);
    const ServerOptions& options = command.Options;
    // Comes before the signals are blocked, so Ctrl+C still interrupts an operator's command in
    // the usual way.
    if (command.Operator) {
        try {
            return RunOperatorCommand(command);
        } catch (const std::exception& error) {
            std::cerr << "quorvel-server: " << ForTheTerminal(error.what()) << "\n";
            return 1;
        }
    }
    // The threads that the server starts must not take the signals that stop it.
    sigset_t stopping;
    // A new thread inherits the signal mask of the thread that starts it, so the mask must be set
    // before the server exists. A signal that arrives during the start is not lost: it stays
    // pending until `sigwait` below takes it.
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    // Writing to a connection that the other side has closed then fails with an error in that
    // call, where the default action would end the whole process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // Does nothing when the folder is there already. A failure throws and is reported below
        // like any other failed start.
        std::filesystem::create_directories(options.DataDir);
        quorvel::server::GameServer server(options);
        server.Start();
        // Printed only after `Start` has returned, and with the port really in use, which matters
        // when port 0 was asked for. `std::endl` flushes it, so a program that reads the output
        // through a pipe sees it at once.
        std::cout << "Listening on port " << server.Port() << std::endl;
        int signal = 0;
        // The main thread sleeps here for as long as the server runs. Because the signal is taken
        // by this call and not by a handler, the shutdown below is ordinary code and may lock,
        // allocate and log.
        sigwait(&stopping, &signal);
        server.Finish();
        server.Stop();
    } catch (const std::exception& error) {
        // Reached when the folder cannot be made or when building, starting or stopping the server
        // throws.
        std::cerr << "quorvel-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
