// quorvel-server --data DIR [--port N] [--listen ADDRESS] [--files DIR]...
// quorvel-server --data DIR --grant-mod-developer ACCOUNT | --revoke-mod-developer ACCOUNT

#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include "server/game_server.hpp"
#include "server/mods/mod_developers.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"

namespace {

using quorvel::server::ServerOptions;

/// What the operator asked of an account, instead of serving.
struct DeveloperChange {
    std::string Account;
    bool Enabled = false;
};

struct Command {
    ServerOptions Options;
    std::optional<DeveloperChange> Developer;
};

constexpr std::string_view kUsage = R"(usage: quorvel-server --data DIR [options]

  --data DIR        keep the database in DIR, which is made if it is missing
  --port N          listen on port N; 0, the default, picks a free one
  --listen ADDRESS  listen on this address (default 127.0.0.1; 0.0.0.0 for every network)
  --files DIR       serve the files below DIR; may be given more than once, the first that has a file wins
  --code-host HOST  let mods name repositories on this code-hosting service, such as code.example.org
  --no-auto-games   make none of the games that are otherwise always open for anyone to join
  --no-rate-limits  lift every limit on sign-in attempts, new accounts, chat and writes, which a public server
                    needs (docs/performance.md, "Rate limits"): for a network whose every player is trusted
  --help            print this

It prints "Listening on port N" once it answers, and stops on SIGINT or SIGTERM.

For the operator, each of these changes the database in DIR, says what it did and ends without listening; it may
run while the server does:

  --grant-mod-developer ACCOUNT   let the account, named by its e-mail address or player number, develop mods
  --revoke-mod-developer ACCOUNT  take that back; its mods stay

A player who is signed in sees the change at their next sign-in.
)";

[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "quorvel-server: " << message << "\n\n" << kUsage;
    std::exit(2);
}

std::filesystem::path ProgramFolder() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

Command ReadCommand(int argc, char** argv) {
    Command command;
    ServerOptions& options = command.Options;
    options.BuiltInAutoGames = true;
    bool hasData = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Fail(fmt::format("{} needs a value", argument));
            }
            return argv[++i];
        };
        if (argument == "--data") {
            options.DataDir = value();
            hasData = true;
        } else if (argument == "--port") {
            const std::string text = value();
            const auto port = quorvel::SharedUtility::TryParseInt(text);
            if (!port || *port < 0 || *port > 65535) {
                Fail(fmt::format("{} is no port", text));
            }
            options.Port = *port;
        } else if (argument == "--listen") {
            options.Listen = value();
        } else if (argument == "--files") {
            options.FileRoots.emplace_back(value());
        } else if (argument == "--code-host") {
            options.CodeHost = value();
        } else if (argument == "--no-auto-games") {
            options.BuiltInAutoGames = false;
        } else if (argument == "--no-rate-limits") {
            options.Limits = quorvel::server::RateLimits::Off();
        } else if (argument == "--grant-mod-developer" || argument == "--revoke-mod-developer") {
            if (command.Developer) {
                Fail("give one account change at a time");
            }
            command.Developer = DeveloperChange{.Account = value(), .Enabled = argument == "--grant-mod-developer"};
        } else if (argument == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            Fail(fmt::format("unknown option {}", argument));
        }
    }
    if (!hasData) {
        Fail("--data is needed");
    }
    options.FileRoots.push_back(options.DataDir / "files");
    options.FileRoots.push_back(ProgramFolder() / "../share/quorvel");
    options.Log = [](const std::string& line) {
        std::cerr << fmt::format("{} {}\n", quorvel::ToString(quorvel::TimeZk::Now()), line);
    };
    return command;
}

/// The operator's change to an account, on the database of a server that may be running.
int ChangeDeveloper(const ServerOptions& options, const DeveloperChange& change) {
    if (!std::filesystem::exists(options.DatabaseFile())) {
        std::cerr << "quorvel-server: " << options.DataDir.string() << " holds no database\n";
        return 1;
    }
    quorvel::server::Store store(options.DatabaseFile());
    std::cout << quorvel::server::SetModDeveloper(store, change.Account, change.Enabled) << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Command command = ReadCommand(argc, argv);
    const ServerOptions& options = command.Options;
    if (command.Developer) {
        try {
            return ChangeDeveloper(options, *command.Developer);
        } catch (const std::exception& error) {
            std::cerr << "quorvel-server: " << error.what() << "\n";
            return 1;
        }
    }
    // The threads that the server starts must not take the signals that stop it.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        std::filesystem::create_directories(options.DataDir);
        quorvel::server::GameServer server(options);
        server.Start();
        std::cout << "Listening on port " << server.Port() << std::endl;
        int signal = 0;
        sigwait(&stopping, &signal);
        server.Stop();
    } catch (const std::exception& error) {
        std::cerr << "quorvel-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
