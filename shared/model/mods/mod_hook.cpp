/*
 * Maps hooks to their Lua function names and to the files holding those functions.
 */
#include "shared/model/mods/mod_hook.hpp"

#include <algorithm>
#include <array>

namespace quorvel {

std::string_view ToString(ModHook hook) {
    // Indexed by the enumerator's value, so the order must match ModHook.
    static constexpr auto kNames = std::to_array<std::string_view>({
        "Client_PresentConfigureUI",
        "Client_SaveConfigureUI",
        "Client_PresentSettingsUI",
        "Client_PresentMenuUI",
        "Client_GameRefresh",
        "Client_PresentCommercePurchaseUI",
        "Server_Created",
        "Server_StartDistribution",
        "Server_StartGame",
        "ServerClient_ValidateOrders",
        "Server_AdvanceTurn_Order",
        "Server_AdvanceTurn_Start",
        "Server_AdvanceTurn_End",
        "Server_GameCustomMessage",
    });
    return kNames.at(static_cast<std::size_t>(hook));
}

std::string FilenameForHook(ModHook hook) {
    std::string_view name = ToString(hook);
    // A second underscore marks a turn's phase, which is cut off: Server_AdvanceTurn_End gives
    // "Server_AdvanceTurn.lua", while Server_Created keeps its whole name.
    if (std::ranges::count(name, '_') == 2) {
        name = name.substr(0, name.rfind('_'));
    }
    return std::string(name) + ".lua";
}

}  // namespace quorvel
