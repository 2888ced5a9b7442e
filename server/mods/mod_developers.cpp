#include "server/mods/mod_developers.hpp"

#include <stdexcept>

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel::server {

std::string SetModDeveloper(Store& store, std::string_view account, bool enabled) {
    return store.Write([&](Transaction& db) {
        Accounts accounts(db);
        std::optional<Account> found = accounts.FindByEmail(account);
        if (!found) {
            if (const auto number = SharedUtility::TryParseInt(std::string(account)); number && *number > 0) {
                found = accounts.Find(PlayerIDType(*number));
            }
        }
        if (!found || found->Deleted) {
            throw std::invalid_argument(fmt::format("no account has the address or number {}", account));
        }
        const bool was = found->Player.Flags.IsEnabled(PlayerFlags::ModDevelopmentEnabled);
        found->Player.Flags.Set(PlayerFlags::ModDevelopmentEnabled, enabled);
        accounts.Save(*found);
        const std::string who = fmt::format("{} (player {})", found->Player.Name.value_or("A player"), found->ID());
        if (was == enabled) {
            return fmt::format("{} {} develop mods already", who, enabled ? "may" : "may not");
        }
        return fmt::format("{} {} develop mods", who, enabled ? "may now" : "may no longer");
    });
}

}  // namespace quorvel::server
