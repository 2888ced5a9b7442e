// An Idle session as the device keeps it, opened as the game opens a level in progress: read, attached to its level,
// map and player, and set aside when it cannot be read or play cannot start from it; a session that opens plays on
// without a fault and is written again.
#include <memory>
#include <optional>

#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "tests/fuzz/fuzz_input.hpp"
#include "tests/fuzz/idle_device.hpp"
#include "tests/fuzz/idle_play.hpp"

using namespace quorvel;
namespace Store = KelvLocalStoragePersistence;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string level = KelvLevelSerialization::Serialize(*fuzz::IdleLevel().Level);
    test::FakeClient& device = fuzz::IdleDevice();
    KelvPlayerVM::Create();
    const auto bucket = LocalStorageVM::PlayerSpecificBucket();
    bucket->SetValue(Store::SessionKey(0), std::string(fuzz::Text(data, size)));
    bucket->SetValue(Store::LevelKey(0), level);
    Store::SetPresentIndexes({{0, fuzz::IdleLevel().Level->ID}});

    std::shared_ptr<KelvSession> opened;
    std::optional<std::string> failed;
    Store::Load(
        device.Stack, 0, [&](std::shared_ptr<KelvSession> session) { opened = std::move(session); },
        [&](const std::string& reason) { failed = reason; });
    device.Advance();
    fuzz::Check(!opened != !failed, "a level in progress either opens or fails");
    fuzz::Check(device.Waits.empty(), "nothing is left waiting");
    if (failed) {
        fuzz::Check(fuzz::SetAside(Store::SessionKey(0)) && Store::PresentIndexes().empty(),
                    "a session that is refused is set aside");
        return 0;
    }
    fuzz::PlayOn(*opened);
    KelvSessionSerialization::Serialize(*opened);
    return 0;
}
