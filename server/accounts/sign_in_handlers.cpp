#include "server/accounts/account_handlers.hpp"
#include "server/accounts/account_rules.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/birthdays.hpp"
#include "server/accounts/coin_leaderboard.hpp"
#include "server/accounts/coins.hpp"
#include "server/accounts/level_unlocks.hpp"
#include "server/accounts/password_guard.hpp"
#include "server/accounts/player_records.hpp"
#include "server/accounts/rating_asks.hpp"
#include "server/accounts/secrets.hpp"
#include "server/accounts/toasts.hpp"
#include "server/games/end/game_results.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"

// Signing up, in its forms, and signing in. Hashing a password takes most of a tenth of a second, so these handlers
// hash outside any transaction and check again inside the one that writes.

namespace quorvel::server {
namespace {

struct NewFullAccount {
    std::string Email;
    std::string Name;
    GameColor Color;
};

NewFullAccount CheckNewAccount(const std::string& email, const std::string& name, const GameColor& color,
                               const std::string& password) {
    NewFullAccount checked{CheckedEmail(email), CheckedName(name), CheckedColor(color)};
    CheckPassword(password, checked.Name);
    return checked;
}

void RequireFreeEmail(Transaction& db, const std::string& email, std::optional<PlayerIDType> except = std::nullopt) {
    Require(!Accounts(db).EmailInUse(email, except), ErrorTypes::EmailInUse);
}

std::optional<SignUpReturn> SignedUp(Transaction& db, Accounts& accounts, const Account& account) {
    return SignUpReturn{.AuthToken = accounts.IssueToken(account.ID()), .PlayerInstance = PlayerRecord(db, account)};
}

std::optional<SignUpReturn> SignUp(Call& call, const std::string& email, const std::optional<std::string>& gameToken,
                                   const std::string& desiredUsername, const GameColor& defaultColor,
                                   const std::string& desiredPassword, const std::optional<std::string>&,
                                   Platform fromPlatform, const std::optional<std::string>& speLocalResultsOpt,
                                   const std::optional<std::string>&, const std::optional<Bytes>& kelvLocalResultsOpt) {
    const NewFullAccount checked = CheckNewAccount(email, desiredUsername, defaultColor, desiredPassword);
    CheckedPlatform(fromPlatform);
    // This server hands out no invitations.
    Require(!gameToken, ErrorTypes::InvalidToken);
    call.Server.Db.Read([&](Transaction& db) { RequireFreeEmail(db, checked.Email); });
    const std::string hash = HashPassword(desiredPassword, call.Server.Options.Hashing);

    return call.Server.Db.WriteContending(TagsOfName(checked.Name), [&](Transaction& db) {
        RequireFreeEmail(db, checked.Email);
        Accounts accounts(db);
        Account account{
            .Email = checked.Email, .PasswordHash = hash, .Player = Player::Create({}, std::nullopt, checked.Name)};
        account.Player.DefaultColor = checked.Color;
        // Anyone with an account may design maps; what goes public is reviewed.
        account.Player.MapDevelopmentEnabled = true;
        account = accounts.Create(std::move(account));
        GrantStartingCoins(db, call.Server.Options, account.ID());
        KeepProgressFromDevice(db, account.ID(), speLocalResultsOpt, kelvLocalResultsOpt);
        return SignedUp(db, accounts, account);
    });
}

std::optional<SignUpReturn> CreateSilentAccount(Guest& guest, const std::optional<std::string>& usernameOpt,
                                                const std::optional<GameColor>& defaultColorOpt, Platform fromPlatform,
                                                const std::optional<std::string>& speLocalResultsOpt,
                                                const std::optional<std::string>&,
                                                const std::optional<Bytes>& kelvLocalResultsOpt) {
    CheckedPlatform(fromPlatform);
    const bool named = usernameOpt && !SharedUtility::SmartTrim(*usernameOpt).empty();
    Accounts accounts(guest.Db);
    Account account{
        .Player = Player::Create({}, std::nullopt, named ? std::optional(CheckedName(*usernameOpt)) : std::nullopt)};
    account.Player.Silent = true;
    if (defaultColorOpt) {
        account.Player.DefaultColor = CheckedColor(*defaultColorOpt);
    }
    account = accounts.Create(std::move(account));
    GrantStartingCoins(guest.Db, guest.Request.Server.Options, account.ID());
    KeepProgressFromDevice(guest.Db, account.ID(), speLocalResultsOpt, kelvLocalResultsOpt);
    return SignedUp(guest.Db, accounts, account);
}

/// The silent account that the login record signs in, or `ServerException(AuthFailed)`, `(AlreadySignedUp)`.
Account SilentAccountOf(Call& call, Transaction& db, const Auth& auth) {
    Account account = Accounts(db).Get(CheckLogin(call, db, auth).ID);
    Require(account.Player.Silent, ErrorTypes::AlreadySignedUp);
    return account;
}

std::optional<SignUpReturn> SignUpSilent(Call& call, const Auth& auth, const std::string& email,
                                         const std::string& desiredUsername, const GameColor& defaultColor,
                                         const std::string& desiredPassword) {
    const NewFullAccount checked = CheckNewAccount(email, desiredUsername, defaultColor, desiredPassword);
    call.Server.Db.Read([&](Transaction& db) {
        SilentAccountOf(call, db, auth);
        RequireFreeEmail(db, checked.Email);
    });
    const std::string hash = HashPassword(desiredPassword, call.Server.Options.Hashing);

    std::optional<SignUpReturn> made = call.Server.Db.WriteContending(TagsOfName(checked.Name), [&](Transaction& db) {
        Account account = SilentAccountOf(call, db, auth);
        RequireFreeEmail(db, checked.Email, account.ID());
        account.Email = checked.Email;
        account.PasswordHash = hash;
        account.Player.Silent = false;
        account.Player.DefaultColor = checked.Color;
        account.Player.MapDevelopmentEnabled = true;
        Accounts accounts(db);
        accounts.Rename(account, checked.Name);
        accounts.Save(account);
        // The silent token named the account by number; from now on it goes by its address.
        accounts.RevokeTokens(account.ID());
        return SignedUp(db, accounts, account);
    });
    EndSocketsAfterCommit(call, made.value().PlayerInstance.value().ID);
    return made;
}

void SilentNameAndColor(Caller& who, const std::string& desiredUsername, const GameColor& defaultColor) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    Require(account.Player.Silent, ErrorTypes::SilentAccountOnly);
    accounts.Rename(account, CheckedName(desiredUsername));
    account.Player.DefaultColor = CheckedColor(defaultColor);
    accounts.Save(account);
}

/// Signing in from a second and a third kind of device earns an achievement each.
void NotePlatform(Transaction& db, PlayerIDType player, Platform platform) {
    if (platform == Platform::Unknown || platform == Platform::Tests) {
        return;
    }
    db.Execute("INSERT OR IGNORE INTO platforms_used (account, platform) VALUES (?, ?)",
               {std::int64_t{player.GetValue()}, std::int64_t{static_cast<int>(platform)}});
    const std::int64_t used =
        *db.Integer("SELECT COUNT(*) FROM platforms_used WHERE account = ?", {std::int64_t{player.GetValue()}});
    Accounts accounts(db);
    Account account = accounts.Get(player);
    bool earned = false;
    if (used >= 2) {
        earned |= EarnAchievement(db, account, AchievementEnum::PlayedFromTwoPlatforms, std::nullopt);
    }
    if (used >= 3) {
        earned |= EarnAchievement(db, account, AchievementEnum::PlayedFromThreePlatforms, std::nullopt);
    }
    if (earned) {
        accounts.Save(account);
    }
}

/// A coin season's first is given its trophy on signing in within this many seasons of its end; ranking older
/// seasons again at every sign-in would cost too much.
constexpr int kCoinSeasonsOfTheTrophy = 3;

/// Whether the player, who has not the trophy of the coin leaderboard, placed first in a season that has ended.
bool FirstInAnEndedCoinSeason(Transaction& db, PlayerIDType player) {
    if (Accounts(db).Get(player).Player.Achievements.IsEnabled(AchievementEnum::WonCoinLeaderboard)) {
        return false;
    }
    return CoinLeaderboards(db).FirstInARecentSeason(player, TimeZk::UtcNow(), kCoinSeasonsOfTheTrophy);
}

/// A refused login is a success without a record.
std::optional<SignInReturn> SignIn(Call& call, const Auth& auth, bool throwOnSuspended, bool getBlackList,
                                   bool getToast, Platform fromPlatform, const std::optional<PlayerIDType>&) {
    CheckedPlatform(fromPlatform);
    const std::optional<LoginName> login = ReadLoginName(auth);
    if (!login) {
        return std::nullopt;
    }
    Store& store = call.Server.Db;
    std::optional<PlayerIDType> player;
    try {
        player = store.Read([&](Transaction& db) { return TokenLogin(db, *login); });
    } catch (const ServerException& error) {
        if (error.ErrorType == ErrorTypes::PlayerDeleted) {
            return std::nullopt;
        }
        throw;
    }
    std::string token = login->Secret;
    if (player) {
        if (store.Read([&](Transaction& db) { return Accounts(db).TokenUseDue(token); })) {
            store.Write([&](Transaction& db) { Accounts(db).NoteTokenUsed(*player, token); });
        }
    } else if (login->SilentPlayer()) {
        // A silent account has no password: the secret was a token, and one that is over or ended.
        return std::nullopt;
    } else {
        // What is no token is taken for a typed password, guarded as every password is.
        const std::optional<Account> account =
            store.Read([&](Transaction& db) { return Accounts(db).FindByEmail(login->Email); });
        if (!account || account->Deleted) {
            NoSuchAccount(call, login->Secret);
            return std::nullopt;
        }
        if (!CheckTypedPassword(call, *account, login->Secret)) {
            return std::nullopt;
        }
        player = account->ID();
        // A change of password or address while this one was hashed ended every token; none outlives it.
        std::optional<std::string> issued =
            store.Write([&](Transaction& db) { return Accounts(db).IssueTokenIfUnchanged(*account); });
        if (!issued) {
            return std::nullopt;
        }
        token = std::move(*issued);
    }
    const bool known = store.Read([&](Transaction& db) {
        return db
            .Integer("SELECT 1 FROM platforms_used WHERE account = ? AND platform = ?",
                     {std::int64_t{player->GetValue()}, std::int64_t{static_cast<int>(fromPlatform)}})
            .has_value();
    });
    if (!known) {
        store.Write([&](Transaction& db) { NotePlatform(db, *player, fromPlatform); });
    }
    // The trophy of a coin season is given as its winner signs in after it has ended.
    if (store.Read([&](Transaction& db) { return FirstInAnEndedCoinSeason(db, *player); })) {
        store.Write([&](Transaction& db) {
            Accounts accounts(db);
            Account account = accounts.Get(*player);
            if (EarnAchievement(db, account, AchievementEnum::WonCoinLeaderboard, std::nullopt)) {
                accounts.Save(account);
            }
        });
    }
    if (store.Read([&](Transaction& db) { return BirthdayDue(db, *player); })) {
        store.Write([&](Transaction& db) { TellBirthday(db, *player); });
    }
    // What a level opens is granted as it is reached; an account that reached it before it opened anything is given
    // it here.
    if (store.Read([&](Transaction& db) { return UnlocksDue(Accounts(db).Get(*player).Player); })) {
        store.Write([&](Transaction& db) {
            Accounts accounts(db);
            Account account = accounts.Get(*player);
            if (GrantUnlocksDue(account.Player)) {
                accounts.Save(account);
            }
        });
    }

    return store.Read([&](Transaction& db) {
        const Account account = Accounts(db).Get(*player);
        Require(!(throwOnSuspended && account.Player.IsSuspended()), ErrorTypes::YouAreSuspended);
        SignInReturn reply{.Email = account.Email,
                           .LastModified = TimeZk::UtcNow(),
                           .LBCookieName = call.Server.Options.LBCookieName,
                           .PlayerInstance = PlayerRecord(db, account),
                           .ServerTime = TimeZk::UtcNow(),
                           .Token = std::move(token)};
        if (getBlackList) {
            reply.BlackList = BlockedPlayers(db, account.ID());
        }
        if (getToast) {
            reply.Toasts = UnseenToasts(call.Server.Options, db, account.ID());
            // Only a sign-in that shows notices may open the rating dialog; a refresh of the player does not.
            reply.RatingAsk = ShouldAskForRating(db, account.ID(), TimeZk::UtcNow());
        }
        return std::optional(std::move(reply));
    });
}

/// This server has no way to ask Facebook or Apple whether an identity is real, so it takes none.
[[noreturn]] void RefuseThirdParty(const Auth& initialAuth) {
    const bool apple = initialAuth && (std::holds_alternative<AppleInitialAuth>(*initialAuth) ||
                                       std::holds_alternative<AppleRepeatAuth>(*initialAuth));
    throw ServerException(apple ? ErrorTypes::AppleAuthFailed : ErrorTypes::FacebookAuthFailed,
                          "This server signs in with an e-mail address and a password only");
}

}  // namespace

void AddSignInHandlers(HandlerTable& table) {
    table.OnOwn(Message::SignUpThirdPartyAsync,
                [](Call&, const Auth& initialAuth, const std::optional<std::string>&, const std::optional<std::string>&,
                   const std::string&, const GameColor&, const std::optional<std::string>&, Platform,
                   const std::optional<std::string>&, const std::optional<std::string>&,
                   const std::optional<Bytes>&) -> std::optional<SignUpReturn> { RefuseThirdParty(initialAuth); });
    table.OnOwn(Message::SignUpSilentThirdPartyAsync,
                [](Call&, const Auth& initialAuth, const Auth&, const std::optional<std::string>&, const std::string&,
                   const GameColor&) -> std::optional<SignUpReturn> { RefuseThirdParty(initialAuth); });
    table.OnHashing(Message::SignUpAsync, SignUp);
    table.On(Message::CreateSilentAccountAsync, CreateSilentAccount);
    table.OnHashing(Message::SignUpSilentAsync, SignUpSilent);
    table.On(Message::SilentNameAndColorAsync, SilentNameAndColor);
    table.OnSometimesHashing(Message::SignInAsync, SignIn);
    // Ends the token that signs the request in, or every token of the account, and the player's sockets, which were
    // opened with a token: the clients of the tokens that go on open new ones.
    table.On(Message::SignOutAsync, [](Caller& who, bool everywhere) {
        Accounts accounts(who.Db);
        if (everywhere) {
            accounts.RevokeTokens(who.ID);
        } else {
            accounts.EndToken(who.ID, who.Token);
        }
        EndSocketsAfterCommit(who.Request, who.ID);
    });
}

}  // namespace quorvel::server
