#include <gmock/gmock.h>

#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/sync/kelv_refresh.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "shared/protocol/idle/kelv_sync_records.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle_store/idle_device.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

namespace Store = KelvLocalStoragePersistence;
using testing::ElementsAre;
using testing::IsEmpty;

/// An award about to be applied on a device that holds the server's save "r1" and no level in progress.
class RefreshBeforeAnAward : public IdleDevice {
protected:
    RefreshBeforeAnAward() {
        SignInAs(1);
        KelvPlayerVM::Create();
        KelvRevisionTracker::RevTokenFromServer("r1");
    }

    void Refresh() {
        KelvUtility::RefreshKelv(
            Stack, "Finishing...", [this] { ++Awarded; }, [this] { ++CouldNotReload; });
        EXPECT_THAT(Waits, ElementsAre("Finishing..."));
    }
    static KelvGetRevisionsReturn Revisions(std::optional<std::string> token, int sessions) {
        KelvGetRevisionsReturn ret;
        ret.RevToken = std::move(token);
        ret.ServerTime = TimeZk::UtcNow();
        for (int i = 0; i < sessions; ++i) {
            ret.SessionRevisions.emplace(KelvSessionIDTypeNew("s" + std::to_string(i)), 1);
        }
        return ret;
    }
    /// The server's copy: its player and one level in progress.
    void AnswerRetrieve(const std::string& token) {
        const ServerSave save = MakeServerSave("s0");
        Server.Take(Message::KelvRetrieveAsync).Answer(save.Retrieved(token));
        Advance();
        ASSERT_EQ(Downloads.size(), 1u);
        Downloads.front().Succeed(Compressed(save.Level));
    }

    int Awarded = 0;
    int CouldNotReload = 0;
};

TEST_F(RefreshBeforeAnAward, GoesOnAtOnceWhenTheDeviceHoldsTheServersSave) {
    Refresh();
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("r1", 0));
    Advance();
    EXPECT_EQ(Awarded, 1);
    EXPECT_THAT(Waits, IsEmpty());
    EXPECT_THAT(Server.Pending(), IsEmpty()) << "nothing is fetched";

    // A server that holds no save yet has nothing newer either.
    Refresh();
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions(std::nullopt, 0));
    Advance();
    EXPECT_EQ(Awarded, 2);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

// The server's save is fetched first when another device wrote it, and when it holds levels in progress that this
// device lacks even though the token is known here.
TEST_F(RefreshBeforeAnAward, BringsTheServersCopyFirstWhenTheDeviceIsBehind) {
    Refresh();
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("r1", 1));
    Advance();
    EXPECT_EQ(Awarded, 0);
    AnswerRetrieve("r1");
    EXPECT_EQ(Awarded, 1) << "the award follows the reload";
    EXPECT_EQ(Store::PresentIndexes().size(), 1u);
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, 42);

    Downloads.clear();
    Refresh();
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("elsewhere", 1));
    Advance();
    EXPECT_EQ(Awarded, 1);
    AnswerRetrieve("elsewhere");
    EXPECT_EQ(Awarded, 2);
    EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(std::optional<std::string>("elsewhere")));
    EXPECT_EQ(CouldNotReload, 0);
}

TEST_F(RefreshBeforeAnAward, GrantsNothingWhenTheReloadFailsAndRaisesAServerError) {
    Refresh();
    Server.Take(Message::KelvGetRevisionsAsync).Answer(Revisions("elsewhere", 0));
    Advance();
    Server.Take(Message::KelvRetrieveAsync).Fail(ErrorTypes::CouldNotConnect);
    Advance();
    EXPECT_EQ(CouldNotReload, 1);
    EXPECT_EQ(Awarded, 0);

    Refresh();
    EXPECT_THROW(Server.Take(Message::KelvGetRevisionsAsync).Fail(ErrorTypes::ServerError), ServerException);
    EXPECT_THAT(Waits, IsEmpty()) << "the wait ends before the error is raised";
    EXPECT_EQ(Awarded, 0);
    EXPECT_EQ(CouldNotReload, 1);
}

}  // namespace
}  // namespace quorvel::test
