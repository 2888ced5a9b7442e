/*
 * Checks how the record of the signed-in player is fetched again, and how an account flag is kept
 * on the device. Refresh starts the fetch and hands back its pending request, so a test can sign
 * out or cut the connection before the reply.
 */
#include "shared/viewmodels/session/player_refresh.hpp"

#include <gmock/gmock.h>

#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

struct PlayerRefresh : testing::Test, FakeClient {
    int Refreshes = 0;

    auto Refresh(StackRef stackOpt) {
        // The callback runs only for an accepted reply, so failures and late replies leave the
        // count alone.
        SignIn::RefreshPlayer(stackOpt, [this](auto&) { ++Refreshes; });
        return Server.Take(Message::SignInAsync);
    }
};

TEST_F(PlayerRefresh, ReplacesTheRecordOnlyWhileItsPlayerIsSignedIn) {
    const SignInReturn renamed{.PlayerInstance = Player::Create(PlayerIDType(5), std::nullopt, "Bea"),
                               .ServerTime = TimeZk::UtcNow()};
    SignInAs(5);
    Refresh(Stack).Answer(renamed);
    EXPECT_EQ(SignIn::CurrentPlayer().Name, "Bea");

    const auto late = Refresh(Stack);
    SignIn::DoSignOut();
    late.Answer(renamed);
    EXPECT_FALSE(SignIn::IsSignedIn());
    EXPECT_EQ(Refreshes, 1);
    EXPECT_TRUE(Waits.empty());
}

TEST_F(PlayerRefresh, GivesUpQuietlyOnlyBehindAWaitAndOnlyForAPassingFailure) {
    SignInAs(5);
    EXPECT_NO_THROW(Refresh(Stack).Disconnect());
    EXPECT_THROW(Refresh({}).Disconnect(), ServerException);
    // An empty answer is not a passing failure, so it throws even with a stack.
    EXPECT_THROW(Refresh(Stack).Answer(std::nullopt), ServerException);
    EXPECT_EQ(Refreshes, 0);
    EXPECT_TRUE(Waits.empty());
}

TEST_F(PlayerRefresh, TheDeviceRemembersItsHighestAccountFlag) {
    // The stored text is a flag and a player id. Over "5,77", flag 7 raises the flag but keeps 77,
    // 3 changes nothing and is reported, and -1 clears the entry. The reported case stands last
    // because its request stays pending until after the loop.
    const struct {
        const char* Before;
        int Flag;
        const char* After;
        bool Reported = false;
    } cases[] = {{"", 0, ""},         {"", 2, "2,9"},   {"5", 2, "2,9"},          {"5,77", 7, "7,77"},
                 {"5,77", 5, "5,77"}, {"5,77", -1, ""}, {"5,77", 3, "5,77", true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.Flag);
        const LocalStorageVM::Bucket bucket = LocalStorageVM::SharedBucket();
        *each.Before ? bucket->SetValue("DE2", each.Before) : bucket->DeleteValue("DE2");
        SignInAs(9).DeFlag = each.Flag;
        DEVM::CheckDEStartup([] {});
        EXPECT_EQ(LocalStorageVM::GetStringOr(*bucket, "DE2", ""), each.After);
        EXPECT_EQ(Server.Pending().size(), each.Reported ? 1u : 0u);
    }
    const auto report = Server.Take(Message::SetDEAsync).Arguments;
    EXPECT_EQ(std::pair(std::get<1>(report), std::get<2>(report)), std::pair(5, PlayerIDType(77)));
}

}  // namespace
}  // namespace quorvel::test
