/*
 * Checks that a friends list encoded once can answer for many moments, each with its own last
 * sights and server time. The expected bytes come from writing the whole list afresh with those
 * values filled in, and the two must match exactly. The answers are also read back, so that the
 * fields are checked by value. Lists of none, one and three friends, an older version, a copy and
 * a changed list are covered.
 */
#include "server/accounts/kept_friends.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/players/player_summaries.hpp"

namespace quorvel::test {
namespace {

using server::FriendsOfTheMoment;
using server::KeptFriends;

// Gives times whole days apart, so each day number stands for a different time and a misplaced one
// is noticed.
DateTime SightDay(int day) {
    return DateTime(630'822'816'000'000'000 + day * TimeSpan::TicksPerDay, DateTimeKind::Utc);
}

/// Entries with something in the fields around each last sight, and in the clan nested in them.
std::vector<PlayerInfo> ThreeFriends() {
    std::vector<PlayerInfo> players(3);
    players[0] = {.AverageTurnSpeedInSecondsMD = 3600,
                  .CanJoinTournaments = true,
                  .ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(7), .Name = "Clan", .IconIncre = 2},
                  .HasSignedUp = true,
                  .LastSeen = SightDay(8961),
                  .Level = 12,
                  .Name = "Ann",
                  .PlayerID = PlayerIDType(101),
                  .TimesPlayedWithYou = 4,
                  .TurnSpeedCount = 9};
    // Bob has no last sight but does have another date, which must stay as it is when a sight is
    // put in for him.
    players[1] = {.Reserved = true, .Name = "Bob", .OnVacationUntil = SightDay(8970), .PlayerID = PlayerIDType(102)};
    players[2] = {
        .LastSeen = SightDay(8800), .Name = "Cat", .PlayerID = PlayerIDType(103), .ProfileToken = 5, .Tag = 77};
    return players;
}

// The list is taken by value because its sights are overwritten. The moment needs at least one
// sight for each player, as at() throws when there are fewer.
Bytes ListWrittenWhole(std::vector<PlayerInfo> players, const FriendsOfTheMoment& moment, std::uint16_t version) {
    for (std::size_t i = 0; i < players.size(); ++i) {
        players[i].LastSeen = moment.LastSeen.at(i);
    }
    BinaryIO io = BinaryIO::Writer(version);
    // Written as an optional because the test reads the answer back as one.
    io.Write(std::optional(GetFriendsReturn{.Players = std::move(players), .ServerTime = moment.ServerTime}));
    return io.TakeBytes();
}

// Each entry's sight is its own, so that sights spliced into the wrong entries, or the server's time among them,
// give other bytes.
TEST(KeptFriends, EachAnswerIsTheListWrittenWholeWithTheSightsAndTheTimeOfItsMoment) {
    const std::uint16_t version = Serializer::CurrentVersion;
    const std::vector<PlayerInfo> three = ThreeFriends();
    for (const std::vector<PlayerInfo>& players : {std::vector<PlayerInfo>(), {three[0]}, three}) {
        SCOPED_TRACE(players.size());
        const KeptFriends kept(players);
        std::vector<FriendsOfTheMoment> moments;
        const auto sights = [&](auto of) {
            std::vector<std::optional<DateTime>> seen;
            for (std::size_t i = 0; i < players.size(); ++i) {
                seen.push_back(of(i));
            }
            return seen;
        };
        // The first moment repeats the sights that the list was made with, so Bob's stays absent.
        moments.push_back(
            {.LastSeen = sights([&](std::size_t i) { return players[i].LastSeen; }), .ServerTime = SightDay(8962)});
        // Friends get days 9000, 9001 and 9002, and the server 9100, so no two times can be
        // swapped unseen.
        moments.push_back({.LastSeen = sights([](std::size_t i) { return std::optional(SightDay(9000 + int(i))); }),
                           .ServerTime = SightDay(9100)});
        // Turns the list's own sights round: Ann and Cat lose theirs and Bob gains one. In the
        // shorter lists there is no index 1, so no sight is present at all.
        moments.push_back({.LastSeen = sights([](std::size_t i) {
                               return i == 1 ? std::optional(SightDay(9200)) : std::optional<DateTime>();
                           }),
                           .ServerTime = SightDay(9232)});
        for (const FriendsOfTheMoment& moment : moments) {
            const Bytes answer = kept.Answer(moment, version);
            EXPECT_EQ(answer, ListWrittenWhole(players, moment, version));
            BinaryIO reader = BinaryIO::Reader(answer, version);
            const auto read = reader.Read<std::optional<GetFriendsReturn>>();
            ASSERT_TRUE(read);
            ASSERT_EQ(read->Players.size(), players.size());
            for (std::size_t i = 0; i < players.size(); ++i) {
                // Checked together with the name, so that each sight is seen to belong to its own
                // friend.
                EXPECT_EQ(read->Players[i].LastSeen, moment.LastSeen[i]);
                EXPECT_EQ(read->Players[i].Name, players[i].Name);
            }
            EXPECT_EQ(read->ServerTime, moment.ServerTime);
            // Nothing may be left over after the server's time.
            EXPECT_TRUE(reader.Unread().empty());
        }
        // An answer at a version other than the one that the encoding was made at is written whole at its own.
        const auto older = static_cast<std::uint16_t>(version - 1);
        // The subtraction is done in int, hence the cast back to the version's type above.
        EXPECT_EQ(kept.Answer(moments[1], older), ListWrittenWhole(players, moments[1], older));
        // A copy, as the process keeps one, answers from the same encoding.
        const KeptFriends copy = kept;
        EXPECT_EQ(copy.Answer(moments[2], version), ListWrittenWhole(players, moments[2], version));
    }
}

TEST(KeptFriends, AListThatChangedIsEncodedAfresh) {
    const FriendsOfTheMoment moment{.LastSeen = {std::nullopt, std::nullopt, std::nullopt},
                                    .ServerTime = SightDay(8961)};
    const KeptFriends before(ThreeFriends());
    const Bytes answered = before.Answer(moment, Serializer::CurrentVersion);
    std::vector<PlayerInfo> renamed = ThreeFriends();
    // A longer name shifts what is written after it, so places remembered from the old list would
    // no longer fit the sights.
    renamed[1].Name = "Robert";
    renamed[2].Level = 30;
    const KeptFriends after(renamed);
    EXPECT_EQ(after.Answer(moment, Serializer::CurrentVersion),
              ListWrittenWhole(renamed, moment, Serializer::CurrentVersion));
    // The older object must still give its first answer, which shows that making the new one did
    // not alter its encoding.
    EXPECT_EQ(before.Answer(moment, Serializer::CurrentVersion), answered);
}

}  // namespace
}  // namespace quorvel::test
