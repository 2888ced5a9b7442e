#include "server/accounts/account_handlers.hpp"
#include "server/accounts/account_rules.hpp"
#include "server/accounts/accounts.hpp"
#include "server/net/handler_table.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/requests/account_requests.hpp"

// The settings of one's own account that need no password.

namespace quorvel::server {
namespace {

/// Loads the caller's account, lets `change` alter its record, and saves it.
template <class Change>
void ChangePlayer(Caller& who, Change change) {
    Accounts accounts(who.Db);
    Account account = accounts.TakeSignedIn(who);
    change(account.Player);
    accounts.Save(account);
}

/// Minutes between UTC and the furthest time zones.
constexpr int kWidestTimezone = 16 * 60;

}  // namespace

void AddAccountSettingsHandlers(HandlerTable& table) {
    table.On(Message::ChangeTimezoneAsync, [](Caller& who, int minutes) {
        Require(minutes >= -kWidestTimezone && minutes <= kWidestTimezone, ErrorTypes::ArgumentError);
        ChangePlayer(who, [&](Player& player) { player.Timezone = minutes; });
    });
    table.On(Message::ChangeReceiveCardDialogAsync, [](Caller& who, bool enable) {
        ChangePlayer(who, [&](Player& player) { player.EnableReceiveCardDialog = enable; });
    });
    table.On(Message::ChangeNeverPopsUpCoinWheelAsync, [](Caller& who, bool never) {
        ChangePlayer(who, [&](Player& player) { player.Flags.Set(PlayerFlags::NeverPopsUpCoinWheel, never); });
    });
    table.On(Message::ChangeAdvertisementsAsync, [](Caller& who, bool fullScreen, bool bottom, bool website, bool mc) {
        ChangePlayer(who, [&](Player& player) {
            player.ShowAdsInGameFullScreen = fullScreen;
            player.ShowAdsInGameBottom = bottom;
            player.ShowAdsWebsite = website;
            player.ShowAdsMC = mc;
        });
    });
    table.On(Message::ChangeDefaultColorAsync,
             [](Caller& who, const GameColor& color, const std::optional<GameColor>& alternate) {
                 CheckedColor(color);
                 if (alternate) {
                     CheckedColor(*alternate);
                     Require(alternate->Index != color.Index, ErrorTypes::AlternateColorCannotMatchDefaultColor);
                 }
                 ChangePlayer(who, [&](Player& player) {
                     player.DefaultColor = color;
                     player.AlternateColor = alternate;
                 });
             });
}

}  // namespace quorvel::server
