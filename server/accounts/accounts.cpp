#include "server/accounts/accounts.hpp"

#include <set>

#include "server/accounts/look_alikes.hpp"
#include "server/accounts/player_records.hpp"
#include "server/accounts/secrets.hpp"
#include "server/net/call.hpp"
#include "server/store/row_ids.hpp"
#include "server/store/stored_records.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// Numbers below this are left for the game's own players and tests.
constexpr std::int64_t kFirstPlayerID = 1000;

std::optional<std::string> OptionalText(const Column& column) {
    return column.isNull() ? std::nullopt : std::optional(column.getString());
}

SqlValue Text(const std::optional<std::string>& text) {
    return text ? SqlValue(*text) : SqlValue(nullptr);
}

/// What an account keeps of its own, which goes with it.
constexpr const char* kPersonalTables[] = {
    "blocked_players", "favourite_players",     "device_progress",      "profiles",  "past_names",
    "favourite_games", "favourite_tournaments", "in_app_notifications", "page_links"};

}  // namespace

Account Accounts::FromColumns(const Transaction& db, const Column& email, const Column& passwordHash,
                              const Column& deleted, const Column& record, const Column& version) {
    Account account{.Email = OptionalText(email),
                    .PasswordHash = OptionalText(passwordHash),
                    .Deleted = !deleted.isNull(),
                    .Player = FromStored<Player>(db, record.getSpan(), version)};
    account.AsRead = account.FoundByNow(db.Serial());
    if (db.OnPostgres() && db.Writes()) {
        account.ShownAsRead = ShownAs(account);
    }
    return account;
}

namespace {

std::string AccountsWhere(std::string_view where) {
    return fmt::format("SELECT email, password_hash, deleted, record, version FROM accounts WHERE {}", where);
}

}  // namespace

std::vector<Account> Accounts::LoadAll(std::string_view where, const std::vector<SqlValue>& values) {
    Rows rows = _db.Query(AccountsWhere(where), values);
    std::vector<Account> accounts;
    while (rows.executeStep()) {
        accounts.push_back(FromColumns(_db, rows.getColumn(0), rows.getColumn(1), rows.getColumn(2), rows.getColumn(3),
                                       rows.getColumn(4)));
    }
    return accounts;
}

std::optional<Account> Accounts::Load(std::string_view where, const std::vector<SqlValue>& values) {
    std::vector<Account> found = LoadAll(where, values);
    return found.empty() ? std::nullopt : std::optional(std::move(found.front()));
}

std::optional<Account> Accounts::Find(PlayerIDType id) {
    return Load("id = ?", {std::int64_t{id.GetValue()}});
}

void Accounts::FindAhead(PlayerIDType id) {
    _db.Ahead(AccountsWhere("id = ?"), {std::int64_t{id.GetValue()}});
}

Account Accounts::Get(PlayerIDType id) {
    auto account = Find(id);
    Require(account.has_value(), ErrorTypes::ServerPlayerKeyNotFound);
    return std::move(*account);
}

Account Accounts::TakeSignedIn(Caller& who) {
    // Taken once, so that a handler that saved the account and reads it again finds what it saved.
    if (const std::shared_ptr<Account> read = std::exchange(who.SignedInAccount, nullptr)) {
        return std::move(*read);
    }
    return Get(who.ID);
}

std::optional<Account> Accounts::FindByEmail(std::string_view email) {
    return Load("email = ?", {std::string(email)});
}

bool Accounts::EmailInUse(std::string_view email, std::optional<PlayerIDType> except) {
    // An address that only looks like one in use is taken too, so that nobody signs up as another's look-alike.
    const std::string key = LookAlikeKey(email);
    // A suspended player who deletes the account keeps the address, by its digest alone, until the suspension ends.
    return _db.Integer("SELECT 1 FROM accounts WHERE (email = ? OR email_skeleton = ?) AND id != ?",
                       {std::string(email), key, std::int64_t{except ? except->GetValue() : 0}})
               .has_value() ||
           _db.Integer("SELECT 1 FROM suspended_addresses WHERE digest = ? AND until > ?",
                       {TokenDigest(key), TimeZk::Now().Ticks()})
               .has_value();
}

Account Accounts::Create(Account account) {
    std::int64_t id = NewRowId(_db, "accounts", kFirstPlayerID + 1);
    // Every client knows that number as the game's creator's, which the operator gives to an account by name.
    if (id == Constants::RootPlayerID.GetValue()) {
        id = NewRowId(_db, "accounts", id + 1);
    }
    account.Player.ID = PlayerIDType(static_cast<int>(id));
    account.Player.Created = TimeZk::UtcNow();
    _db.Execute("INSERT INTO accounts (id, silent, created, record) VALUES (?, 1, ?, x'')",
                {id, std::int64_t{account.Player.Created.Ticks()}});
    if (account.Player.Name) {
        Rename(account, *account.Player.Name);
    }
    Save(account);
    return account;
}

std::string TagsOfName(std::string_view name) {
    return "tags of " + LookAlikeKey(name);
}

void Accounts::Rename(Account& account, const std::string& name) {
    Player& player = account.Player;
    if (player.Name && LookAlikeKey(*player.Name) == LookAlikeKey(name) && player.NameTag >= 1) {
        player.Name = name;
        return;
    }
    // The smallest number that no other player of the name, or of one that looks like it, holds: a look-alike of a
    // name shows a tag of its own rather than passing for the player who has it.
    std::set<std::int64_t> taken;
    Rows rows = _db.Query(
        "SELECT name_tag FROM accounts WHERE (name_key = ? OR name_skeleton = ?) AND deleted IS NULL AND id != ?",
        {NameKey(name), LookAlikeKey(name), std::int64_t{player.ID.GetValue()}});
    while (rows.executeStep()) {
        taken.insert(rows.getColumn(0).getInt64());
    }
    int tag = 1;
    while (taken.contains(tag)) {
        ++tag;
    }
    player.Name = name;
    player.NameTag = tag;
}

namespace {

/// What finds an account as it is stored: its id and the columns that it is found by, byte for byte, as the
/// account's own values (a name or an address whose case changed is not as stored), and the values that it binds.
std::string AsStored(const Account& account, std::vector<SqlValue>& values, std::string_view table = "") {
    const Player& player = account.Player;
    std::string where = fmt::format("{}id = ?", table);
    values.emplace_back(std::int64_t{player.ID.GetValue()});
    const auto same = [&](std::string_view column, const std::optional<std::string>& value) {
        if (value) {
            where += fmt::format(" AND {}{} = ? COLLATE BINARY", table, column);
            values.emplace_back(*value);
        } else {
            where += fmt::format(" AND {}{} IS NULL", table, column);
        }
    };
    same("email", account.Email);
    same("password_hash", account.PasswordHash);
    same("name", player.Name);
    where += fmt::format(" AND {}name_tag = ? AND {}silent = ? AND {}deleted IS {}NULL", table, table, table,
                         account.Deleted ? "NOT " : "");
    values.emplace_back(std::int64_t{player.NameTag});
    values.emplace_back(std::int64_t{player.Silent});
    return where;
}

/// The columns that an account is found by, in the order that `FoundByValues` gives them.
constexpr std::string_view kFoundBy =
    "email = ?, email_skeleton = ?, password_hash = ?, name = ?, name_key = ?, "
    "name_skeleton = ?, name_tag = ?, silent = ?, deleted = ?";

std::vector<SqlValue> FoundByValues(const Account& account) {
    const Player& player = account.Player;
    return {Text(account.Email),
            account.Email ? SqlValue(LookAlikeKey(*account.Email)) : SqlValue(nullptr),
            Text(account.PasswordHash),
            Text(player.Name),
            player.Name ? SqlValue(NameKey(*player.Name)) : SqlValue(nullptr),
            player.Name ? SqlValue(LookAlikeKey(*player.Name)) : SqlValue(nullptr),
            std::int64_t{player.NameTag},
            std::int64_t{player.Silent},
            account.Deleted ? SqlValue(std::int64_t{TimeZk::UtcNow().Ticks()}) : SqlValue(nullptr)};
}

}  // namespace

bool Accounts::SaveRecordIfFoundAsStored(const Account& account) {
    StoredRecord record = Stored(_db, account.Player);
    Bytes listing = StoredBeside(record, SearchResultOf(account));
    std::vector<SqlValue> values{std::move(record.Record), std::move(listing), record.Version};
    const std::string where = AsStored(account, values);
    return _db.Execute(fmt::format("UPDATE accounts SET record = ?, listing = ?, version = ? WHERE {}", where),
                       values) > 0;
}

namespace {

/// What a save that may have written the columns that the account is found by drops: all that the account's own
/// row holds, but not what its profile shows from other tables.
constexpr auto kSavedRecordAndFoundBy =
    static_cast<KeptReads::Change>(KeptReads::SignIns | KeptReads::Mail | KeptReads::Shown);

}  // namespace

void Accounts::Save(const Account& account) {
    const Player& player = account.Player;
    const std::int64_t id = player.ID.GetValue();
    const KeptReads::ShownAs shown = ShownAs(account);
    // Before the save's drop, which leaves nothing to make it from.
    KeepProfileThroughSave(_db, account, shown);
    // Most saves change the record alone, such as a setting: the columns that the account is found by, and the
    // indexes over them, are written only when one of them changed, which the record's own update finds in the
    // same statement. What shows the account goes from what the processes keep, unless it shows the account as it
    // is saved, and with those columns what signs it in and its mail.
    if (_db.OnPostgres()) {
        // One statement, whose count nothing waits for, so that it goes to the database with the next statement of
        // the write, or its commit. A live account's row is written by its number: the record alone where the
        // transaction read the columns that the account is found by as they are, and otherwise whole, as the account
        // holds it, where PostgreSQL rewrites the row on its page and leaves every index alone when those columns
        // hold what they held, and writes their index entries only when one changed. A row updated by its key alone
        // cannot be read through another index: a condition on the other columns as well let the planner take the index
        // of names, whose entries end with the id, on a table that it had no statistics of, and walk all of it at every
        // save.
        StoredRecord record = Stored(_db, player);
        Bytes listing = StoredBeside(record, SearchResultOf(account));
        // Where this transaction read the account, and the columns that it is found by are as read, they were
        // written as they stood, and what shows it is all that may have changed.
        const bool asRead = _db.Serial() != 0 && account.AsRead && *account.AsRead == account.FoundByNow(_db.Serial());
        // It writes this account's row alone, which the drop below tells of.
        _db.NextStatementWritesAccount(player.ID);
        if (!account.Deleted && asRead && !_db.FoundByWrittenIn(player.ID)) {
            // The columns that it is found by hold what this transaction read, and no save since wrote them: the
            // record alone, without working out the look-alike keys again from what they were made from.
            _db.ExecuteLater("UPDATE accounts SET record = ?, listing = ?, version = ? WHERE id = ?",
                             {std::move(record.Record), std::move(listing), record.Version, id});
        } else if (!account.Deleted) {
            _db.FoundByWritten(player.ID);
            std::vector<SqlValue> values = FoundByValues(account);
            values.emplace_back(std::move(record.Record));
            values.emplace_back(std::move(listing));
            values.emplace_back(record.Version);
            values.emplace_back(id);
            _db.ExecuteLater(
                fmt::format("UPDATE accounts SET {}, record = ?, listing = ?, version = ? WHERE id = ?", kFoundBy),
                values);
        } else {
            // A deleted account keeps the moment that it went where it is found as stored: the record alone where
            // it is, every column where it is not.
            _db.FoundByWritten(player.ID);
            std::vector<SqlValue> values{std::move(record.Record), std::move(listing), record.Version};
            const std::string where = AsStored(account, values, "a.");
            std::ranges::move(FoundByValues(account), std::back_inserter(values));
            values.emplace_back(id);
            _db.ExecuteLater(
                fmt::format("WITH saved (record, listing, version) AS (VALUES (?, ?, ?)), "
                            "kept AS (UPDATE accounts a SET record = saved.record, listing = saved.listing, "
                            "version = saved.version FROM saved WHERE {} RETURNING a.id) "
                            "UPDATE accounts a SET {}, record = saved.record, listing = saved.listing, "
                            "version = saved.version FROM saved WHERE a.id = ? AND NOT EXISTS (SELECT 1 FROM kept)",
                            where, kFoundBy),
                values);
        }
        // Otherwise what signs the account in and its mail go with what shows it.
        if (asRead && account.ShownAsRead == shown) {
            // What every process keeps of the account stays as it is: a setting that nothing shows, say.
            _db.DropKeptHere(player.ID, KeptReads::Shown, shown);
            return;
        }
        _db.DropKept(player.ID, asRead ? KeptReads::Shown : kSavedRecordAndFoundBy, shown);
        return;
    }
    if (SaveRecordIfFoundAsStored(account)) {
        _db.DropKept(player.ID, KeptReads::Shown, shown);
        return;
    }
    _db.DropKept(player.ID, kSavedRecordAndFoundBy, shown);
    StoredRecord record = Stored(_db, player);
    Bytes listing = StoredBeside(record, SearchResultOf(account));
    std::vector<SqlValue> values = FoundByValues(account);
    values.emplace_back(std::move(record.Record));
    values.emplace_back(std::move(listing));
    values.emplace_back(record.Version);
    values.emplace_back(id);
    _db.Execute(fmt::format("UPDATE accounts SET {}, record = ?, listing = ?, version = ? WHERE id = ?", kFoundBy),
                values);
}

void Accounts::Delete(PlayerIDType id) {
    Account account = Get(id);
    const Player& old = account.Player;
    if (old.IsSuspended() && account.Email) {
        const Bytes digest = TokenDigest(LookAlikeKey(*account.Email));
        _db.Execute("DELETE FROM suspended_addresses WHERE digest = ? OR until <= ?", {digest, TimeZk::Now().Ticks()});
        _db.Execute("INSERT INTO suspended_addresses (digest, until) VALUES (?, ?)",
                    {digest, old.SuspendedUntil.Ticks()});
    }
    Player gone = Player::Create(id, std::nullopt, std::nullopt);
    gone.Created = old.Created;
    gone.Silent = old.Silent;
    account = Account{.Deleted = true, .Player = gone};
    Save(account);
    const std::vector<SqlValue> key{std::int64_t{id.GetValue()}};
    for (const char* table : kPersonalTables) {
        _db.Execute(fmt::format("DELETE FROM {} WHERE account = ?", table), key);
    }
}

std::optional<std::string> Accounts::IssueTokenIfUnchanged(const Account& checked) {
    const std::optional<Account> now = Find(checked.ID());
    if (!now || now->Deleted || now->PasswordHash != checked.PasswordHash || now->Email != checked.Email) {
        return std::nullopt;
    }
    return IssueToken(checked.ID());
}

std::string Accounts::IssueToken(PlayerIDType id) {
    std::string token = RandomToken();
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    const std::int64_t account = id.GetValue();
    _db.DropKept(id, KeptReads::SignIns);
    _db.Execute("DELETE FROM login_tokens WHERE account = ? AND (created <= ? OR COALESCE(last_used, created) <= ?)",
                {account, now - Sessions::kLastsFor.Ticks(), now - Sessions::kIdleFor.Ticks()});
    _db.Execute(
        "DELETE FROM login_tokens WHERE account = ? AND digest IN (SELECT digest FROM login_tokens WHERE account = ? "
        "ORDER BY COALESCE(last_used, created) DESC, created DESC LIMIT -1 OFFSET ?)",
        {account, account, std::int64_t{Sessions::kTokensPerAccount - 1}});
    _db.Execute("INSERT INTO login_tokens (digest, account, created, last_used) VALUES (?, ?, ?, ?)",
                {TokenDigest(token), account, now, now});
    return token;
}

std::optional<PlayerIDType> Accounts::TokenOwner(std::string_view token) {
    const auto owner = _db.Integer("SELECT account FROM login_tokens WHERE digest = ?", {TokenDigest(token)});
    return owner ? std::optional(PlayerIDType(static_cast<int>(*owner))) : std::nullopt;
}

bool Accounts::TokenUseDue(std::string_view token) {
    return _db
        .Integer("SELECT 1 FROM login_tokens WHERE digest = ? AND COALESCE(last_used, created) <= ?",
                 {TokenDigest(token), TimeZk::UtcNow().Ticks() - Sessions::kNoteUseEvery.Ticks()})
        .has_value();
}

void Accounts::NoteTokenUsed(PlayerIDType id, std::string_view token) {
    _db.DropKept(id, KeptReads::SignIns);
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    _db.Execute("UPDATE login_tokens SET last_used = ? WHERE digest = ? AND COALESCE(last_used, created) <= ?",
                {now, TokenDigest(token), now - Sessions::kNoteUseEvery.Ticks()});
}

void Accounts::EndToken(PlayerIDType id, std::string_view token) {
    _db.DropKept(id, KeptReads::SignIns);
    _db.Execute("DELETE FROM login_tokens WHERE digest = ?", {TokenDigest(token)});
}

void Accounts::RevokeTokens(PlayerIDType id, std::optional<std::string_view> keep) {
    _db.DropKept(id, KeptReads::SignIns);
    _db.Execute("DELETE FROM page_links WHERE account = ?", {std::int64_t{id.GetValue()}});
    if (keep) {
        _db.Execute("DELETE FROM login_tokens WHERE account = ? AND digest != ?",
                    {std::int64_t{id.GetValue()}, TokenDigest(*keep)});
    } else {
        _db.Execute("DELETE FROM login_tokens WHERE account = ?", {std::int64_t{id.GetValue()}});
    }
}

std::string Accounts::IssuePageLink(PlayerIDType id, std::string_view path, TimeSpan lasts) {
    std::string token = RandomToken();
    const std::int64_t now = TimeZk::UtcNow().Ticks();
    const std::int64_t account = id.GetValue();
    _db.Execute("DELETE FROM page_links WHERE account = ? AND expires <= ?", {account, now});
    _db.Execute(
        "DELETE FROM page_links WHERE account = ? AND digest IN (SELECT digest FROM page_links WHERE account = ? "
        "ORDER BY expires DESC LIMIT -1 OFFSET ?)",
        {account, account, std::int64_t{Sessions::kPageLinksPerAccount - 1}});
    _db.Execute("INSERT INTO page_links (digest, account, path, expires) VALUES (?, ?, ?, ?)",
                {TokenDigest(token), account, std::string(path), now + lasts.Ticks()});
    return token;
}

std::optional<PlayerIDType> Accounts::RedeemPageLink(std::string_view token, std::string_view path) {
    const Bytes digest = TokenDigest(token);
    const auto owner = _db.Integer("SELECT account FROM page_links WHERE digest = ? AND path = ? AND expires > ?",
                                   {digest, std::string(path), TimeZk::UtcNow().Ticks()});
    // Used once, whatever page it was tried on.
    _db.Execute("DELETE FROM page_links WHERE digest = ?", {digest});
    return owner ? std::optional(PlayerIDType(static_cast<int>(*owner))) : std::nullopt;
}

}  // namespace quorvel::server
