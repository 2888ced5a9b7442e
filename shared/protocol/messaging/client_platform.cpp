#include "shared/protocol/messaging/client_platform.hpp"

#include "shared/foundation/core/run_state.hpp"

namespace quorvel::ZkUtility {
namespace {

struct RunningClient {
    Platform Kind = Platform::Unknown;
};

}  // namespace

Platform ClientPlatform() {
    return RunState<RunningClient>().Kind;
}

void SetClientPlatform(Platform platform) {
    RunState<RunningClient>().Kind = platform;
}

std::string_view ClientPlatformString() {
    switch (ClientPlatform()) {
        case Platform::Website: return "Website";
        case Platform::VantorStandalone: return "VantorStandalone";
        case Platform::VantorWeb: return "VantorWeb";
        case Platform::VantorAndroid: return "VantorAndroid";
        case Platform::VantorIOS: return "VantorIOS";
        case Platform::Flash: return "Flash";
        case Platform::ServerInstance: return "ServerInstance";
        case Platform::Tests: return "Tests";
        case Platform::QueueConsumer: return "QueueConsumer";
        case Platform::PMQ: return "PMQ";
        case Platform::IdleAndroid: return "IdleAndroid";
        case Platform::IdleIOS: return "IdleIOS";
        case Platform::Unknown: break;
    }
    return "Unknown";
}

bool IsTouchscreen() {
    const Platform platform = ClientPlatform();
    return platform == Platform::VantorAndroid || platform == Platform::VantorIOS ||
           platform == Platform::IdleAndroid || platform == Platform::IdleIOS;
}

}  // namespace quorvel::ZkUtility
