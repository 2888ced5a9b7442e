/*
 * Polls the server for two report counts and raises AdminRefresh when an answer has been read.
 * Tick can be called freely, as it posts only when its conditions hold, and the reply runs through
 * Apply into Tier1 and Tier2. Clear empties both counts but leaves the stopwatch alone, so the
 * next request still waits out the interval.
 */
#include "client/shell/vantor_admin.hpp"

#include <nlohmann/json.hpp>

#include "client/platform/network/http_request.hpp"
#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

constexpr std::string_view kArea = "VantorAdmin";
constexpr TimeSpan kBetweenRequests = TimeSpan::FromSeconds(90);

// A member that is absent gives nullopt, so a count the server did not send stays distinct from a
// count of zero.
std::optional<int> CountOf(const JsonValue& counts, std::string_view tier) {
    const JsonValue* count = JsonValueUtility::FindMember(counts, tier);
    return count ? std::optional(JsonValueUtility::AsIntOrZero(*count)) : std::nullopt;
}

}  // namespace

VantorAdmin& VantorAdmin::Get() {
    return RunState<VantorAdmin>();
}

void VantorAdmin::Tick() {
    const std::optional<std::string> token = SignIn::AuthToken();
    if (!ConfigurationVM::HasServer() || !SignIn::HasFlag(PlayerFlags::Tier1ReportTriage) || !token ||
        (_sinceLastRequest && _sinceLastRequest->Elapsed() < kBetweenRequests)) {
        return;
    }
    // The interval starts before the request goes out, so a failed or unreadable answer is also
    // followed by the full 90 seconds of waiting.
    _sinceLastRequest.emplace();

    const std::string player = fmt::format("pid={}", SignIn::CurrentPlayer().ID);
    const std::string body = player + "&Auth=" + UrlEncode(*token);
    const HttpRequest request{.Url = ConfigurationVM::Settings().HttpRoot + "Admin/GetAdminJson",
                              .PostData = Bytes(body.begin(), body.end())};
    // Logs `player` rather than `body`, because `body` also holds the auth token.
    LoggingVM::Log(kArea, "Posting {} to {}", player, request.Url);
    request.StartRequest(_lifetime.Bind([this](const HttpResult& result) {
        if (result.ErrorMessage) {
            LoggingVM::Log(kArea, "Failed {}", *result.ErrorMessage);
        } else {
            Apply(AsText(result.Response));
        }
    }));
}

void VantorAdmin::Clear() {
    Tier1 = Tier2 = std::nullopt;
    AdminRefresh.Raise();
}

void VantorAdmin::Apply(std::string_view reply) {
    JsonValue parsed;
    try {
        parsed = JsonValueUtility::Parse(reply);
    } catch (const std::exception&) {
        // The earlier counts stay as they were and nothing is raised, so the display keeps the
        // last good answer.
        LoggingVM::Log(kArea, "Json failed to parse: {} -NoTruncate-", reply);
        return;
    }
    const JsonValue& counts = JsonValueUtility::AsObjectOrThrow(parsed);
    Tier1 = CountOf(counts, "Tier1Reports");
    Tier2 = CountOf(counts, "Tier2Reports");
    LoggingVM::Log(kArea, "Got {} {}", SharedUtility::TextOf(Tier1), SharedUtility::TextOf(Tier2));
    AdminRefresh.Raise();
}

}  // namespace quorvel
