#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The moments at which a mod's code can run. The Lua function of a hook has the hook's name.
enum class ModHook {
    Client_PresentConfigureUI = 0,
    Client_SaveConfigureUI = 1,
    Client_PresentSettingsUI = 2,
    Client_PresentMenuUI = 3,
    Client_GameRefresh = 4,
    Client_PresentCommercePurchaseUI = 5,
    Server_Created = 6,
    Server_StartDistribution = 7,
    Server_StartGame = 8,
    ServerClient_ValidateOrders = 9,
    Server_AdvanceTurn_Order = 10,
    Server_AdvanceTurn_Start = 11,
    Server_AdvanceTurn_End = 12,
    Server_GameCustomMessage = 13,
};

std::string_view ToString(ModHook hook);

/// The Lua file that holds a hook's function. The three hooks of a turn share one.
std::string FilenameForHook(ModHook hook);

}  // namespace quorvel
