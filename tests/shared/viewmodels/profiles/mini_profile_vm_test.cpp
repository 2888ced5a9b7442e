/*
 * Drives the tag line of a profile card through a fake client: a test signs in, builds a card,
 * answers the profile request by hand and calls Advance before it reads the text. The fixture's
 * redraw counter is shared by the cards it builds, so it shows whether a reply reached a card.
 */
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/protocol/requests/profile_requests.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

using testing::IsEmpty;

struct MiniProfile : testing::Test, FakeClient {
    int Redrawn = 0;

    // The redraw callback points back at the fixture, so a card must not outlive its test.
    std::unique_ptr<MiniProfileVM> Card(bool isAI, bool supress = false) {
        return std::make_unique<MiniProfileVM>(
            PlayerIDType(9), "Bo", "Bo", 12, isAI, [this] { ++Redrawn; }, supress);
    }
};

TEST_F(MiniProfile, LoadsTheTagLineOfAHuman) {
    SignInAs(7);
    const auto card = Card(false);
    EXPECT_EQ(card->TagLineText, "Loading...");
    Profile profile;
    profile.Tagline = "Hi";
    Server.Take(Message::GetProfileAsync).Answer(profile);
    Advance();
    EXPECT_EQ(card->TagLineText, "Tagline: Hi");
    EXPECT_EQ(Redrawn, 1);

    // This second card sends no request, but its text is still read only after another Advance.
    const auto again = Card(false);
    EXPECT_THAT(Server.Pending(), IsEmpty()) << "The profile is kept for a while";
    Advance(1);
    EXPECT_EQ(again->TagLineText, "Tagline: Hi");
}

TEST_F(MiniProfile, LoadsNothingForComputersOrWhileSignedOut) {
    EXPECT_EQ(Card(false)->TagLineText,
              "Sign up for free to customize your picture, name and settings.  It's painless, promise!");
    SignInAs(7);
    EXPECT_EQ(Card(true)->TagLineText, "(Computer-Controlled AI)");
    EXPECT_EQ(Card(false, true)->TagLineText, "");
    EXPECT_THAT(Server.Pending(), IsEmpty());
    EXPECT_EQ(MiniProfileVM::VacationString(std::nullopt), std::nullopt);
    EXPECT_THAT(MiniProfileVM::VacationString(DateTime::Utc({.Year = 2027, .Month = 3, .Day = 9})),
                testing::Optional(testing::StartsWith("On vacation until ")));
}

TEST_F(MiniProfile, ACardClosedBeforeTheReplyIsLeftAlone) {
    SignInAs(7);
    // The card is destroyed with its request pending, so the answer finds nothing to redraw and
    // the count stays 0.
    Card(false).reset();
    EXPECT_NO_THROW(Server.Take(Message::GetProfileAsync).Answer(Profile()));
    Advance();
    EXPECT_EQ(Redrawn, 0);
}

}  // namespace
}  // namespace quorvel::test
