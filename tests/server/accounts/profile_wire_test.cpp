#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "server/accounts/player_records.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/achievements/achievement_enum.hpp"
#include "shared/protocol/players/profile.hpp"

namespace quorvel::test {
namespace {

using server::ProfileOfTheMoment;
using server::ProfileWire;

DateTime Day(int day) {
    return DateTime(630'822'816'000'000'000 + day * TimeSpan::TicksPerDay, DateTimeKind::Utc);
}

/// A profile with something in the fields around and between those of the moment, and in nested records.
FullProfileData FilledProfile() {
    FullProfileData profile;
    profile.AchievementsPercentage = 0.25;
    profile.AchievementsUnlocked = {AchievementEnum::PlayedFromTwoPlatforms};
    profile.Bio = "Plays slowly";
    profile.ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(7), .Name = "Clan", .IconIncre = 2};
    profile.IdleFor = TimeSpan::FromMinutes(3);
    profile.ImageIncre = 4;
    profile.InvitedByName = "Inviter";
    profile.Reserved = true;
    profile.LadderData.emplace_back();
    profile.Level = 12;
    profile.NameOpt = "Member";
    profile.PastNames.push_back({.DateAbandoned = Day(8033), .Name = "Before"});
    profile.RankedGameJson = "{}";
    profile.ServerTime = Day(8497);
    profile.Tag = 1234;
    profile.Tournaments.push_back({.TournamentName = "Cup", .WinningRank = 2});
    return profile;
}

Bytes WrittenWhole(FullProfileData profile, const ProfileOfTheMoment& moment, std::uint16_t version) {
    profile.IdleFor = moment.IdleFor;
    profile.IsOnBlackList = moment.IsOnBlackList;
    profile.IsOnInviteList = moment.IsOnInviteList;
    profile.ServerTime = moment.ServerTime;
    BinaryIO io = BinaryIO::Writer(version);
    io.Write(std::optional<FullProfileData>(profile));
    return io.TakeBytes();
}

TEST(ProfileWire, EachAnswerIsTheProfileWrittenWholeWithTheFieldsOfItsMoment) {
    const std::uint16_t version = Serializer::CurrentVersion;
    for (const FullProfileData& profile : {FullProfileData(), FilledProfile()}) {
        const ProfileWire wire;
        const ProfileOfTheMoment moments[] = {
            {.ServerTime = Day(8961)},
            {.IdleFor = TimeSpan::FromSeconds(90),
             .IsOnBlackList = false,
             .IsOnInviteList = true,
             .ServerTime = Day(8962)},
            {.IsOnBlackList = true, .ServerTime = Day(9232)},
            {.IdleFor = TimeSpan(), .IsOnInviteList = false, .ServerTime = Day(9691)},
        };
        for (const ProfileOfTheMoment& moment : moments) {
            const Bytes answer = wire.Answer(profile, moment, version);
            EXPECT_EQ(answer, WrittenWhole(profile, moment, version));
            // And it reads back as the profile with its moment.
            BinaryIO reader = BinaryIO::Reader(answer, version);
            const auto read = reader.Read<std::optional<FullProfileData>>();
            ASSERT_TRUE(read);
            EXPECT_EQ(read->IdleFor, moment.IdleFor);
            EXPECT_EQ(read->IsOnBlackList, moment.IsOnBlackList);
            EXPECT_EQ(read->IsOnInviteList, moment.IsOnInviteList);
            EXPECT_EQ(read->ServerTime, moment.ServerTime);
            EXPECT_EQ(read->NameOpt, profile.NameOpt);
            EXPECT_EQ(read->PastNames.size(), profile.PastNames.size());
            EXPECT_TRUE(reader.Unread().empty());
        }
        // An answer at a version other than the one that the encoding was made at is written whole at its own.
        const auto older = static_cast<std::uint16_t>(version - 1);
        EXPECT_EQ(wire.Answer(profile, moments[1], older), WrittenWhole(profile, moments[1], older));
    }
}

TEST(ProfileWire, AKeptProfileWhoseAchievementsAreWorkedOutAgainIsEncodedAfresh) {
    server::KeptProfile kept{.Profile = FilledProfile()};
    const ProfileOfTheMoment moment{.ServerTime = Day(8961)};
    const Bytes before = kept.Wire->Answer(kept.Profile, moment, Serializer::CurrentVersion);
    server::KeptProfile aged = kept;
    server::ShowAchievements(aged, 5);
    ASSERT_NE(aged.Profile.AchievementsUnlocked, kept.Profile.AchievementsUnlocked);
    EXPECT_EQ(aged.Wire->Answer(aged.Profile, moment, Serializer::CurrentVersion),
              WrittenWhole(aged.Profile, moment, Serializer::CurrentVersion));
    EXPECT_EQ(kept.Wire->Answer(kept.Profile, moment, Serializer::CurrentVersion), before);
}

}  // namespace
}  // namespace quorvel::test
