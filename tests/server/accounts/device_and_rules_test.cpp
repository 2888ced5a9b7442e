#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

class DeviceAndRules : public ServerTest {
protected:
    const Account Ann = MakeAccount("ann@example.org", "Ann");

    Player Record() {
        return *Client
                    ->Ask(Message::SignInAsync, Ann.Login(), false, false, false, Platform::VantorStandalone,
                          std::optional<PlayerIDType>())
                    .Value->PlayerInstance;
    }
    std::int64_t AdvertEvents() {
        return Core().Db.Read([](server::Transaction& db) {
            return *db.Integer("SELECT COUNT(*) FROM advert_events WHERE kind = 'AdsenseRewarded'");
        });
    }
};

TEST_F(DeviceAndRules, ADeviceFlagOnlyRisesAndNeverRevivesAClearedOne) {
    EXPECT_FALSE(Client->Ask(Message::SetDEAsync, Ann.Login(), 5, PlayerIDType(77), 2).Error);
    EXPECT_EQ(Record().DeFlag, 5);
    EXPECT_FALSE(Client->Ask(Message::SetDEAsync, Ann.Login(), 3, PlayerIDType(77), 2).Error);
    EXPECT_EQ(Record().DeFlag, 5);
    for (const auto& [flag, version] : {std::pair{-1, 2}, {9, 1}}) {
        EXPECT_TRUE(Client->Ask(Message::SetDEAsync, Ann.Login(), flag, PlayerIDType(77), version)
                        .Is(ErrorTypes::ArgumentError));
    }
    EXPECT_EQ(Record().DeFlag, 5);

    Core().Db.Write([&](server::Transaction& db) {
        server::Accounts accounts(db);
        server::Account account = accounts.Get(Ann.ID);
        account.Player.DeFlag = -1;
        accounts.Save(account);
    });
    EXPECT_FALSE(Client->Ask(Message::SetDEAsync, Ann.Login(), 8, PlayerIDType(77), 2).Error);
    EXPECT_EQ(Record().DeFlag, -1);
}

TEST_F(DeviceAndRules, AcceptedRulesAreKeptAndNeverGoBack) {
    EXPECT_FALSE(Client->Ask(Message::AcceptRulesAsync, Ann.Login(), 4).Error);
    EXPECT_EQ(Record().AgreedToRules, 4);
    EXPECT_FALSE(Client->Ask(Message::AcceptRulesAsync, Ann.Login(), 2).Error);
    EXPECT_EQ(Record().AgreedToRules, 4);
}

TEST_F(DeviceAndRules, OnlyGenuineAdvertReportsAreKept) {
    Client->Tell(Message::PalaAsync, Ann.Login(), ZkEncoding::Obfuscate("AdsenseRewarded"), -1);
    Client->Tell(Message::PalaAsync, Ann.Login(), std::string("AdsenseRewarded"), 1);
    Client->Tell(Message::PalaAsync, Ann.Login(), ZkEncoding::Obfuscate("AdsenseRewarded"), 7);
    Client->Tell(Message::PalaAsync, Auth(), ZkEncoding::Obfuscate("AdsenseRewarded"), 1);
    EXPECT_EQ(AdvertEvents(), 1);
}

}  // namespace
}  // namespace quorvel::test
