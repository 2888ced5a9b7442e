/*
 * Keeps the latest news from the server about itself, and picks the instance that a game's
 * requests go to. `Check` takes in each report and replaces the weighted list of instances when a
 * new one comes; `LBFlagForGame` then maps a game ID onto that list by weight alone, so the same
 * list gives the same answer.
 */
#include "shared/viewmodels/messaging/server_info_vm.hpp"

#include <algorithm>

#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kArea = "ServerInfoVM";

/// "a1,3;b2" is the instance a1 with the weight 3 and b2 with the weight 1.
std::vector<ServerInfoLBFlag> ParseFlags(std::string_view text) {
    std::vector<ServerInfoLBFlag> flags;
    for (const std::string& entry : SharedUtility::SplitOnChar(text, ';')) {
        const std::vector<std::string> pieces = SharedUtility::SplitOnChar(entry, ',');
        Assert::Fatal(!pieces.empty(), "Empty ServerInfoLBFlag");
        // The value goes into a Cookie header as it is.
        if (std::ranges::any_of(pieces[0], [](unsigned char c) { return c < ' ' || c == 0x7f; })) {
            LoggingVM::Log(kArea, "Refusing a flag that holds a control character");
            continue;
        }
        // A weight that is missing or is no number counts as 1.
        flags.push_back({pieces[0], pieces.size() > 1 ? SharedUtility::ParseIntOr(pieces[1], 1) : 1});
    }
    return flags;
}

}  // namespace

ServerInfoVM& ServerInfoVM::Get() {
    return RunState<ServerInfoVM>();
}

void ServerInfoVM::Check(const ServerInfoForClient& info) {
    LatestOpt = info;
    if (CheckAnnouncementOpt) {
        CheckAnnouncementOpt(info.AnnouncementString);
    }
    // The list and its revision change together, so `LBRevision` tells which list is held. A
    // report without flags leaves both alone.
    if (info.LBFlags) {
        LoggingVM::Log(kArea, "Got new LBFlags={}", *info.LBFlags);
        _flags = ParseFlags(*info.LBFlags);
        LBRevision = info.LBRevision;
    }
    if (info.LivestreamRev > LivestreamRev) {
        LivestreamRev = info.LivestreamRev;
        LivestreamOpt = info.LivestreamOpt;
    }
}

std::optional<std::string> ServerInfoVM::LBFlagForGame(GameIDType gameID) const {
    std::int64_t totalWeight = 0;
    for (const ServerInfoLBFlag& flag : _flags) {
        totalWeight += flag.Weight;
    }
    if (totalWeight == 0) {
        // Covers an empty list, and keeps the remainder below from dividing by zero.
        return std::nullopt;
    }
    std::int64_t share = std::abs(std::int64_t{gameID.GetValue()}) % totalWeight;
    // Each instance owns a stretch as long as its weight. With a1 at 3 and b2 at 1, game 7 has the
    // share 7 % 4 = 3, which is past a1; less 3 it is 0, which falls to b2. Game 4 has the share 0
    // and goes to a1.
    for (const ServerInfoLBFlag& flag : _flags) {
        if (share < flag.Weight) {
            LoggingVM::Log(kArea, "LBFlagForGame {} returning {}", gameID, flag.LBString);
            return flag.LBString;
        }
        share -= flag.Weight;
    }
    LoggingVM::Log(kArea, "Warning: Exceeded weights");
    return _flags.back().LBString;
}

}  // namespace quorvel
