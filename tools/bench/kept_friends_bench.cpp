// A kept friends list answered from its encoding made once, beside the same list copied and encoded whole for each
// answer as it had been, for lists of one, ten and a hundred friends: the server's work for an answer past the
// frame's, which the crowd's rounds measure with the rest (`friends_lists_server_us`).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "server/accounts/kept_friends.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel {
namespace {

/// Friends as a list shows them, each with a clan and a last sight.
std::vector<PlayerInfo> FriendsOfBench(int count) {
    std::vector<PlayerInfo> players;
    const DateTime seen = DateTime(638'000'000'000'000'000, DateTimeKind::Utc);
    for (int n = 0; n < count; ++n) {
        players.push_back({.AverageTurnSpeedInSecondsMD = 3600 + n,
                           .CanJoinTournaments = true,
                           .ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(n % 7 + 1), .Name = "Clan of the bench"},
                           .HasSignedUp = true,
                           .LastSeen = seen + TimeSpan::FromMinutes(n),
                           .Level = 10 + n % 40,
                           .Name = "member " + std::to_string(n),
                           .PlayerID = PlayerIDType(1000 + n),
                           .TimesPlayedWithYou = n % 5});
    }
    return players;
}

void KeptFriendsAnswer(benchmark::State& state) {
    const server::KeptFriends kept(FriendsOfBench(static_cast<int>(state.range(0))));
    const bool fromItsEncoding = state.range(1) == 1;
    server::FriendsOfTheMoment moment{.ServerTime = DateTime(638'100'000'000'000'000, DateTimeKind::Utc)};
    for (const PlayerInfo& info : kept.Players()) {
        moment.LastSeen.push_back(*info.LastSeen + TimeSpan::FromSeconds(30));
    }
    for (auto _ : state) {
        if (fromItsEncoding) {
            benchmark::DoNotOptimize(kept.Answer(moment, Serializer::CurrentVersion));
        } else {
            std::optional<GetFriendsReturn> whole =
                GetFriendsReturn{.Players = kept.Players(), .ServerTime = moment.ServerTime};
            for (std::size_t i = 0; i < whole->Players.size(); ++i) {
                whole->Players[i].LastSeen = moment.LastSeen[i];
            }
            BinaryIO io = BinaryIO::Writer(Serializer::CurrentVersion);
            io.Write(whole);
            benchmark::DoNotOptimize(io.TakeBytes());
        }
    }
}

}  // namespace

BENCHMARK(KeptFriendsAnswer)->ArgNames({"friends", "encoded"})->ArgsProduct({{1, 10, 100}, {0, 1}});

}  // namespace quorvel
