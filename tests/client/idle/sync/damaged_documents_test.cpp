#include <random>

#include <gmock/gmock.h>

#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "tests/support/idle_store/idle_device.hpp"

namespace quorvel::test {
namespace {

namespace Store = KelvLocalStoragePersistence;

/// The server's copy of an account's Idle save, sent to the device after damage.
class DamagedServerDocuments : public IdleDevice {
protected:
    DamagedServerDocuments() { SignInAs(1); }

    /// One of the ways a document goes wrong on its way: flipped, dropped or added bytes, a cut, another ID, a
    /// declared document type.
    std::string Damage(std::string text) {
        std::uniform_int_distribution<int> kind(0, 6);
        const auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(_random); };
        switch (kind(_random)) {
            case 0:
                for (int i = 0; i < 4; ++i) {
                    text[at()] = static_cast<char>(_random());
                }
                break;
            case 1: text.erase(at(), std::uniform_int_distribution<std::size_t>(1, 40)(_random)); break;
            case 2: text.resize(at()); break;
            case 3: text.insert(at(), std::string(1 + _random() % 30, "<>\"='&;/ 0-9aZ"[_random() % 14])); break;
            case 4: text = "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>" + text; break;
            case 5:
                for (const char* name : {"s1", "\"1\"", "\"0\""}) {
                    if (const std::size_t found = text.find(name); found != std::string::npos) {
                        text.replace(found, std::string_view(name).size(), "\"-7\"");
                        break;
                    }
                }
                break;
            default: break;  // some documents arrive whole
        }
        return text;
    }
    Bytes DamageBytes(Bytes bytes) {
        if (_random() % 2 == 0 && !bytes.empty()) {
            bytes[_random() % bytes.size()] ^= static_cast<std::uint8_t>(1U + _random() % 255);
        }
        return bytes;
    }

    const ServerSave Save = MakeServerSave("s1");
    const std::string &PlayerXml = Save.Player, &SessionXml = Save.Session, &LevelXml = Save.Level;
    const Bytes Oversized = Compressed(std::string(std::size_t{9} << 20U, ' '));
    std::mt19937 _random{29131};
};

TEST_F(DamagedServerDocuments, EachIsRefusedOrIgnoredAndWhatIsStoredIsWhole) {
    int failed = 0, empty = 0, restored = 0, oldApp = 0;
    for (int round = 0; round < 1000; ++round) {
        Forget();
        Downloads.clear();
        KelvRetrieveReturn ret;
        ret.RevToken = "r" + std::to_string(round);
        ret.ServerTime = TimeZk::UtcNow();
        ret.KelvPlayerCompressed = DamageBytes(Compressed(Damage(PlayerXml)));
        const KelvSessionIDTypeNew key(round % 5 == 0 ? "other" : "s1");
        ret.SessionsCompressed.emplace(key, DamageBytes(Compressed(Damage(SessionXml))));
        if (round % 50 == 0) {
            // Expands beyond any save.
            if (round % 100 == 0) {
                ret.KelvPlayerCompressed = Oversized;
            } else {
                ret.SessionsCompressed[key] = Oversized;
            }
        }
        if (round % 7 == 0) {
            ret.SessionsCompressed.emplace(KelvSessionIDTypeNew("s2"), Bytes{0x5d, 0, 0, 0x80, 0});
        }
        int outcomes = 0;
        KelvMain::KelvRetrieve(
            Stack, [&] { ++failed, ++outcomes; }, [&] { ++empty, ++outcomes; },
            [&](const KelvMain::SessionMap& sessions) {
                ++restored, ++outcomes;
                for (const auto& [id, session] : sessions) {
                    EXPECT_EQ(session->ID, id);
                    EXPECT_TRUE(session->LevelID && session->LevelRevision);
                }
            });
        ASSERT_NO_THROW(Server.Take(Message::KelvRetrieveAsync).Answer(ret)) << "round " << round;
        Advance();
        while (!Downloads.empty()) {
            FakeDevice::Download download = std::move(Downloads.front());
            Downloads.pop_front();
            ASSERT_NO_THROW(download.Succeed(DamageBytes(Compressed(Damage(LevelXml))))) << "round " << round;
            Advance();
        }
        if (KelvMain::IsOldApp()) {
            ++oldApp, ++outcomes;
        }
        ASSERT_EQ(outcomes, 1) << "round " << round;
        EXPECT_TRUE(Waits.empty()) << "round " << round;
        for (const Store::PresentIndex& present : Store::PresentIndexes()) {
            EXPECT_TRUE(present.LevelID.has_value());
        }
    }
    // The damage is mixed enough that every way out is taken.
    EXPECT_GT(failed, 0);
    EXPECT_GT(restored, 0);
    RecordProperty("outcomes",
                   fmt::format("failed={} empty={} restored={} oldApp={}", failed, empty, restored, oldApp));
}

}  // namespace
}  // namespace quorvel::test
