/*
 * Runs the static revision tracker against a dictionary in place of local storage, with a clock, a
 * player and a reason that the test sets. A new token enters the stored list unconfirmed;
 * confirming it drops the older ones, a failure removes it, and a token from the server enters as
 * confirmed. The tests follow the list through these changes, through its size limit and through
 * its older and damaged stored forms. The hooks have to be set before the tracker is used, which
 * the fixture does.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"

// The revision tokens of the device's uploads, kept per player in local storage.

namespace quorvel {
namespace {

using Tracker = KelvRevisionTracker;

class IdleRevisionTokens : public testing::Test {
protected:
    void SetUp() override {
        // The hooks capture the fixture and look at its members on each call, so a test changes
        // the signed-in player or the reason by plain assignment.
        Tracker::SetHooks(
            {.Read = [this](std::string_view key) -> std::optional<std::string> {
                 const auto found = Storage.find(std::string(key));
                 return found == Storage.end() ? std::nullopt : std::optional(found->second);
             },
             .Write = [this](std::string_view key, const std::string& value) { Storage[std::string(key)] = value; },
             .Remove = [this](std::string_view key) { Storage.erase(std::string(key)); },
             .SignedInPlayer = [this] { return Player; },
             .LastMadeDirtyReason = [this] { return Reason; }});
    }
    // The tracker is static and outlives the fixture: without this its hooks would keep pointing
    // at a destroyed one.
    void TearDown() override { Tracker::SetHooks({}); }

    /// A token made a minute after the one before.
    std::string Next() {
        Clock.Advance(TimeSpan::FromMinutes(1));
        return Tracker::GenerateRevToken();
    }

    ManualClock Clock{DateTime::Utc({2026, 3, 4, 5, 6, 7, 89})};
    Dictionary<std::string, std::string> Storage;
    PlayerIDType Player{7};
    std::optional<std::string> Reason = "Conquered";
};

TEST_F(IdleRevisionTokens, ATokenTellsWhenWhereAndWhyAndIsStoredCompactly) {
    const std::string token = Tracker::GenerateRevToken();
    // Taken before Next() moves the clock, so it is the moment of the first token.
    const std::int64_t created = SharedUtility::MillisecondsSinceEpoch(TimeZk::NowNoOffset());
    // The reason is cut where a long random part leaves it less than its whole length within 50 characters.
    EXPECT_THAT(token, testing::MatchesRegex("2026-03-04 05:06:07:089 [0-9]+ [A-Za-z0-9]{8,18} Conq[a-z]*"));
    // "Conquered" has 9 letters, so the expected size is everything before the reason plus 9,
    // capped at 50. With 44 characters before it, 53 is cut to 50 and "Conque" remains.
    EXPECT_EQ(token.size(), std::min<std::size_t>(50, token.size() - token.substr(token.rfind(' ') + 1).size() + 9));
    Reason = std::nullopt;
    // Without a reason the space before it is still written.
    EXPECT_THAT(Next(), testing::EndsWith(" "));
    Reason = std::string(60, 'r');
    EXPECT_EQ(Next().size(), 50u);

    const std::string stored = Storage.at(std::string(Tracker::Key));
    const auto json = nlohmann::ordered_json::parse(stored);
    // Generating a token also stores it: the first one and the two from Next().
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0].dump(), fmt::format(R"({{"t":"{}","c":false,"d":{}}})", token, created));
    // Parsing and dumping would hide any spacing, so the raw text is compared as well.
    EXPECT_TRUE(stored.starts_with(fmt::format(R"([{{"t":"{}","c":false,"d":{}}},{{"t":")", token, created)));
}

TEST_F(IdleRevisionTokens, AConfirmationDropsEveryOlderToken) {
    const std::string a = Next();
    const std::string b = Next();
    const std::string c = Next();
    Tracker::RevTokenConfirmed(b);
    EXPECT_EQ(Tracker::AllRevTokens(), (HashSet<std::string>{b, c}));
    // Confirming the older one again, or one that is gone, removes nothing newer.
    Tracker::RevTokenConfirmed(a);
    Tracker::RevTokenConfirmed(b);
    EXPECT_EQ(Tracker::AllRevTokens(), (HashSet<std::string>{b, c}));
    // A failure takes out the token itself and leaves the confirmed b.
    Tracker::RevTokenFailed(c);
    EXPECT_FALSE(Tracker::KnownRevToken(c));
    EXPECT_TRUE(Tracker::KnownRevToken(b));
    EXPECT_THROW(Tracker::KnownRevToken(std::string()), AssertFailedException);
    EXPECT_THROW(Tracker::RevTokenFromServer(std::nullopt), AssertFailedException);
}

TEST_F(IdleRevisionTokens, TheServersTokenIsConfirmedAndTwoConfirmedCollapseToTheNewer) {
    const std::string mine = Next();
    Tracker::RevTokenConfirmed(mine);
    Clock.Advance(TimeSpan::FromMinutes(1));
    Tracker::RevTokenFromServer("from another device");
    // The second confirmed token does not yet push out the first; that happens when the next one
    // is generated.
    EXPECT_EQ(Tracker::AllRevTokens(), (HashSet<std::string>{mine, "from another device"}));
    const std::string next = Next();
    EXPECT_EQ(Tracker::AllRevTokens(), (HashSet<std::string>{"from another device", next}));
    // This token is already in the list, so it becomes confirmed and everything older goes.
    Tracker::RevTokenFromServer(next);
    EXPECT_EQ(Tracker::AllRevTokens(), (HashSet<std::string>{next}));
}

TEST_F(IdleRevisionTokens, TheListKeepsTwoThousandAndOneAtMost) {
    nlohmann::ordered_json stored = nlohmann::ordered_json::array();
    for (int i = 0; i < Tracker::MaxRevTokens; ++i) {
        stored.push_back({{"t", fmt::format("old{}", i)}, {"c", false}, {"d", 1700000000000 + i}});
    }
    Storage[std::string(Tracker::Key)] = stored.dump();
    Next();
    // The 2000 stored tokens all stay beside the new one; the next token then pushes out old0
    // alone.
    EXPECT_EQ(Tracker::AllRevTokens().size(), 2001u);
    EXPECT_TRUE(Tracker::KnownRevToken("old0"));
    Next();
    EXPECT_EQ(Tracker::AllRevTokens().size(), 2001u);
    EXPECT_FALSE(Tracker::KnownRevToken("old0"));
    EXPECT_TRUE(Tracker::KnownRevToken("old1"));
}

TEST_F(IdleRevisionTokens, StorageOfEveryAgeIsReadAndADamagedListIsDropped) {
    Storage[std::string(Tracker::BackcompatKey)] = "one,two,one";
    EXPECT_EQ(Tracker::AllRevTokens(), (HashSet<std::string>{"one", "two"}));
    // Reading the older comma-separated form does not convert it; the next generated token writes
    // the new form.
    EXPECT_FALSE(Storage.contains(std::string(Tracker::Key)));
    Next();
    EXPECT_TRUE(Storage.contains(std::string(Tracker::Key)));

    // Another player has a list of their own; coming back reads this one's again.
    Player = PlayerIDType(8);
    Storage[std::string(Tracker::Key)] = R"([{"t":"x","c":true}])";
    EXPECT_TRUE(Tracker::AllRevTokens().empty()) << "a record without its date spoils the list";
    Tracker::Reset(true);
    EXPECT_FALSE(Storage.contains(std::string(Tracker::Key)));
    EXPECT_FALSE(Storage.contains(std::string(Tracker::BackcompatKey)));
}

}  // namespace
}  // namespace quorvel
