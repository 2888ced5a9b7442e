#include "server/store/postgres.hpp"

#include <array>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <libpq-fe.h>

#include "server/store/kept_reads.hpp"

namespace quorvel::server {
namespace {

// PostgreSQL's numbers of the types that are read apart.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

// SQLite's codes of the types of values.
constexpr int kSqliteInteger = 1;
constexpr int kSqliteFloat = 2;
constexpr int kSqliteText = 3;
constexpr int kSqliteBlob = 4;
constexpr int kSqliteNull = 5;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

/// A blob as PostgreSQL writes it in text, `\x` and two hex digits a byte.
std::string FromHex(std::string_view text) {
    std::string bytes;
    if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') {
        return std::string(text);
    }
    bytes.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1])));
    }
    return bytes;
}

/// Statements that end or begin transactions, which are sent as they stand.
bool ControlsTransaction(std::string_view sql) {
    for (std::string_view start : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE"}) {
        if (sql.starts_with(start)) {
            return true;
        }
    }
    return false;
}

/// Statements that read and write nothing, and so may wait to be sent with the next statement that does.
bool MayWait(std::string_view sql) {
    return sql.starts_with("BEGIN") || sql.starts_with("SAVEPOINT ") || sql.starts_with("RELEASE ");
}

/// This side's watch on the connection (`ConnectWatched`): one not made within 3 s fails, one whose data goes
/// unacknowledged for 5 s ends, and an idle one is asked after 2 s whether its peer is there, every second, three
/// times.
constexpr const char* kWatched[][2] = {
    {"connect_timeout", "3"},     {"keepalives", "1"},       {"keepalives_idle", "2"},
    {"keepalives_interval", "1"}, {"keepalives_count", "3"}, {"tcp_user_timeout", "5000"},
};

/// Reads what is left of a pipeline's answers, up to the end that its sync marks.
void ReadToTheSync(pg_conn* connection) {
    while (pg_result* got = PQgetResult(connection)) {
        const bool synced = PQresultStatus(got) == PGRES_PIPELINE_SYNC;
        PQclear(got);
        if (synced) {
            return;
        }
    }
}

}  // namespace

pg_conn* ConnectWatched(const std::string& address) {
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : kWatched) {
        keys.push_back(key);
        values.push_back(value);
    }
    // The address comes after the defaults, so that what it says holds.
    keys.push_back("dbname");
    values.push_back(address.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 1);
}

PostgresRows::PostgresRows(pg_result* result) : _result(result), _texts(PQnfields(result)) {}

PostgresRows::~PostgresRows() {
    PQclear(_result);
}

bool PostgresRows::Step() {
    if (_row + 1 >= PQntuples(_result)) {
        _row = PQntuples(_result);
        return false;
    }
    ++_row;
    std::ranges::fill(_texts, std::nullopt);
    return true;
}

int PostgresRows::Changed() const {
    const char* count = PQcmdTuples(_result);
    return *count ? std::atoi(count) : 0;
}

int PostgresRows::Columns() const {
    return PQnfields(_result);
}

bool PostgresRows::IsNull(int column) const {
    return PQgetisnull(_result, _row, column) != 0;
}

const std::string& PostgresRows::Text(int column) const {
    std::optional<std::string>& text = _texts.at(column);
    if (!text) {
        const std::string_view raw(PQgetvalue(_result, _row, column), PQgetlength(_result, _row, column));
        switch (PQftype(_result, column)) {
            case kBytea: text = FromHex(raw); break;
            case kBool: text = raw == "t" ? "1" : "0"; break;
            default: text = std::string(raw);
        }
    }
    return *text;
}

std::int64_t PostgresRows::Integer(int column) const {
    if (IsNull(column)) {
        return 0;
    }
    const std::string& text = Text(column);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) {
        return value;
    }
    // A real number or a numeric loses what follows its point, as SQLite's does.
    return static_cast<std::int64_t>(std::strtod(text.c_str(), nullptr));
}

double PostgresRows::Real(int column) const {
    return IsNull(column) ? 0.0 : std::strtod(Text(column).c_str(), nullptr);
}

int PostgresRows::Type(int column) const {
    if (IsNull(column)) {
        return kSqliteNull;
    }
    switch (PQftype(_result, column)) {
        case kBool:
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: return kSqliteInteger;
        case kNumeric: return Text(column).find('.') == std::string::npos ? kSqliteInteger : kSqliteFloat;
        case kFloat4:
        case kFloat8: return kSqliteFloat;
        case kBytea: return kSqliteBlob;
        default: return kSqliteText;
    }
}

bool PostgresSession::Connected() const {
    return PQstatus(_connection) == CONNECTION_OK;
}

const char* PostgresRows::Name(int column) const {
    return PQfname(_result, column);
}

PostgresSession::PostgresSession(const std::string& address) : _connection(ConnectWatched(address)) {
    if (PQstatus(_connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(_connection);
        PQfinish(_connection);
        throw PostgresError(fmt::format("Could not connect to PostgreSQL: {}", message), "08001");
    }
    // What the schema's steps say of tables that exist already is no news.
    PQsetNoticeProcessor(
        _connection, [](void*, const char*) {}, nullptr);
    // A commit returns once it is on the disk of the database's server, whatever that server's default.
    Script("SET synchronous_commit = on; SET client_encoding = 'UTF8'");
    // No statement waits long for a lock that another session holds, and the database's side of the connection
    // watches its peer as this side does, so that the locks of a process that stopped answering are freed within
    // seconds, even while a statement of it runs. A database's server whose system cannot watch so keeps its own.
    Script(fmt::format("SET lock_timeout = {}", kLongestLockWaitMS));
    constexpr std::array<std::string_view, 4> kWatches = {"tcp_keepalives_idle = 2", "tcp_keepalives_interval = 1",
                                                          "tcp_keepalives_count = 3", "tcp_user_timeout = 5000"};
    try {
        Script(fmt::format("SET {}", fmt::join(kWatches, "; SET ")));
    } catch (const PostgresError&) {
        // Each that the system has, one at a time.
        for (const std::string_view watch : kWatches) {
            try {
                Script(fmt::format("SET {}", watch));
            } catch (const PostgresError&) {
            }
        }
    }
    // A long value that a write compresses, a game's or an account's record, is compressed with lz4 where the
    // database's server has it: PostgreSQL's own compression took a twentieth of its core under a crowd's writes.
    // Values compressed either way are read alike, so a server without it keeps its own.
    try {
        Script("SET default_toast_compression = lz4");
    } catch (const PostgresError&) {
    }
}

PostgresSession::~PostgresSession() {
    DropAhead();
    ForgetBackend();
    PQfinish(_connection);
}

void PostgresSession::NameBackendIn(KeptReads& kept) {
    ForgetBackend();
    _backend = PQbackendPID(_connection);
    _backendNamedIn = &kept;
    kept.OwnConnectionOpened(_backend);
}

void PostgresSession::ForgetBackend() {
    if (KeptReads* kept = std::exchange(_backendNamedIn, nullptr)) {
        kept->OwnConnectionGone(_backend);
    }
}

void PostgresSession::Fail(pg_result* result, std::string_view sql, bool sentLater) {
    if (PQstatus(_connection) != CONNECTION_OK) {
        // What a commit sent before the loss did is not known here: its drops, if it went through, are heard.
        ForgetBackend();
    }
    // Both texts live in the result: they are copied before it is freed.
    const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string state = field ? field : "08006";
    std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(_connection);
    PQclear(result);
    while (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    PostgresError error(fmt::format("{} in: {}", message, sql), state);
    error.SentLater = sentLater;
    _metAnother = _metAnother || error.MetAnother();
    if (sentLater && !_sentLaterFailed) {
        _sentLaterFailed = true;
        _sentLaterFailure = std::make_exception_ptr(error);
    }
    throw error;
}

std::optional<TableShape> PostgresSession::ShapeOf(std::string_view table) {
    if (const auto found = _shapes.find(table); found != _shapes.end()) {
        return found->second;
    }
    if (_piping) {
        // Its questions wait for their answers, which the pipeline's statements go before.
        AfterWaiting(nullptr, {}, {}, {});
    }
    const std::string name(table);
    const char* values[] = {name.c_str()};
    const auto column = [&](const char* sql) {
        CountRoundTrip();
        pg_result* result = PQexecParams(_connection, sql, 1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            Fail(result, sql);
        }
        std::vector<std::string> names;
        for (int row = 0; row < PQntuples(result); ++row) {
            names.emplace_back(PQgetvalue(result, row, 0));
        }
        PQclear(result);
        return names;
    };
    if (column("SELECT 1 WHERE to_regclass($1) IS NOT NULL").empty()) {
        return std::nullopt;
    }
    TableShape shape;
    shape.Key = column(
        "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE i.indrelid = to_regclass($1) AND i.indisprimary ORDER BY array_position(i.indkey::int2[], a.attnum)");
    shape.Columns = column("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0");
    const std::vector<std::string> numbered = column(
        "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass($1) AND attidentity <> '' AND attnum > 0");
    if (!numbered.empty()) {
        shape.Numbered = numbered.front();
    }
    _shapes.emplace(name, shape);
    return shape;
}

const PostgresSession::Prepared& PostgresSession::Prepare(std::string_view key) {
    if (const auto found = _prepared.find(key); found != _prepared.end()) {
        return found->second;
    }
    const std::string_view sql = key.substr(0, key.find('\0'));
    Prepared prepared{fmt::format("s{}", _prepared.size()),
                      StatementForPostgres(sql, [this](std::string_view table) { return ShapeOf(table); })};
    if (!ControlsTransaction(prepared.Statement.Sql)) {
        // The types of the values, one letter each after the text: whole numbers, reals and blobs are sent as
        // such; texts and nulls take the type of where they stand.
        std::vector<Oid> types;
        for (char type : key.substr(sql.size() + 1)) {
            types.push_back(type == 'i' ? kInt8 : type == 'r' ? kFloat8 : type == 'b' ? kBytea : 0);
        }
        if (_piping) {
            // Prepared in the pipeline, ahead of the statements that name it.
            if (PQsendPrepare(_connection, prepared.Name.c_str(), prepared.Statement.Sql.c_str(),
                              static_cast<int>(types.size()), types.data()) != 1) {
                Fail(nullptr, prepared.Statement.Sql);
            }
            _inFlight.push_back({.Sql = prepared.Statement.Sql});
        } else {
            CountRoundTrip();
            pg_result* result = PQprepare(_connection, prepared.Name.c_str(), prepared.Statement.Sql.c_str(),
                                          static_cast<int>(types.size()), types.data());
            if (PQresultStatus(result) != PGRES_COMMAND_OK) {
                Fail(result, prepared.Statement.Sql);
            }
            PQclear(result);
        }
    }
    return _prepared.emplace(std::string(key), std::move(prepared)).first->second;
}

const std::string& PostgresSession::Control(const std::string& sql) {
    if (const auto found = _controls.find(sql); found != _controls.end()) {
        return found->second;
    }
    std::string name = fmt::format("c{}", _controls.size());
    if (_piping) {
        // Prepared in the pipeline, ahead of the statements that name it.
        if (PQsendPrepare(_connection, name.c_str(), sql.c_str(), 0, nullptr) != 1) {
            Fail(nullptr, sql);
        }
        _inFlight.push_back({.Sql = sql});
        return _controls.emplace(sql, std::move(name)).first->second;
    }
    CountRoundTrip();
    pg_result* result = PQprepare(_connection, name.c_str(), sql.c_str(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        Fail(result, sql);
    }
    PQclear(result);
    return _controls.emplace(sql, std::move(name)).first->second;
}

std::vector<const char*> PostgresSession::Bound::Pointers() const {
    std::vector<const char*> pointers(Texts.size());
    for (std::size_t i = 0; i < Texts.size(); ++i) {
        pointers[i] = Texts[i] ? Texts[i]->data() : nullptr;
    }
    return pointers;
}

std::string PostgresSession::Bound::Match() const {
    std::string match = Key;
    for (const std::optional<std::string>& text : Texts) {
        // Each value's length before it, so that no two lists of values read alike.
        match.push_back('\0');
        match += text ? fmt::format("{}:{}", text->size(), *text) : std::string("-");
    }
    return match;
}

PostgresSession::Bound PostgresSession::Bind(std::string_view sql, const std::vector<SqlValue>& values) {
    Bound bound{.Key = std::string(sql),
                .Texts = std::vector<std::optional<std::string>>(values.size()),
                .Lengths = std::vector<int>(values.size()),
                .Formats = std::vector<int>(values.size())};
    bound.Key.push_back('\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        char type = 't';
        std::visit(
            [&]<class T>(const T& held) {
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    type = 'n';
                } else if constexpr (std::is_same_v<T, Bytes>) {
                    type = 'b';
                    bound.Texts[i].emplace(reinterpret_cast<const char*>(held.data()), held.size());
                    bound.Formats[i] = 1;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    type = 'i';
                    bound.Texts[i] = std::to_string(held);
                } else if constexpr (std::is_same_v<T, double>) {
                    type = 'r';
                    bound.Texts[i] = fmt::format("{}", held);
                } else {
                    bound.Texts[i] = held;
                }
                if (bound.Texts[i]) {
                    bound.Lengths[i] = static_cast<int>(bound.Texts[i]->size());
                }
            },
            values[i]);
        bound.Key.push_back(type);
    }
    return bound;
}

bool PostgresSession::Reading() const {
    return _reading ||
           (!_waiting.empty() && _waiting.front().starts_with("BEGIN") && _waiting.front().ends_with("READ ONLY"));
}

void PostgresSession::DropAhead() {
    _ahead.clear();
    for (auto& [match, result] : _aheadRows) {
        PQclear(result);
    }
    _aheadRows.clear();
}

void PostgresSession::Ahead(std::string_view sql, const std::vector<SqlValue>& values) {
    if (!Reading()) {
        return;
    }
    Bound bound = Bind(sql, values);
    const Prepared& prepared = Prepare(bound.Key);
    if (ControlsTransaction(prepared.Statement.Sql) || prepared.Statement.ReturnsInsertedRow ||
        prepared.Statement.Values != static_cast<int>(values.size())) {
        return;
    }
    std::string match = bound.Match();
    _ahead.push_back({std::move(match), &prepared, std::move(bound)});
}

void PostgresSession::Later(std::string_view sql, const std::vector<SqlValue>& values,
                            std::function<void(PostgresRows&)> use) {
    Bound bound = Bind(sql, values);
    const Prepared& prepared = Prepare(bound.Key);
    // A write's number of the row it inserts is not waited for either: nothing reads it.
    if (Reading() || !InTransaction() || ControlsTransaction(prepared.Statement.Sql) ||
        (use && prepared.Statement.ReturnsInsertedRow) ||
        prepared.Statement.Values != static_cast<int>(values.size())) {
        const std::unique_ptr<PostgresRows> rows = Run(sql, values);
        if (use) {
            use(*rows);
        }
        return;
    }
    _later.push_back({.Statement = &prepared,
                      .Values = std::move(bound),
                      .Use = std::move(use),
                      .After = _waiting.size(),
                      .Within = _savepoints.empty() ? 0 : _savepoints.back().Id});
}

void PostgresSession::ExecuteLater(std::string_view sql, const std::vector<SqlValue>& values) {
    Later(sql, values, nullptr);
}

bool PostgresSession::NothingSentSince() const {
    return _later.empty() || _later.back().After < _waiting.size();
}

bool PostgresSession::OnlyLaterWritesInside(std::string_view name) const {
    if (_savepoints.empty() || _savepoints.back().Shares || _savepoints.back().Name != name || _waiting.empty() ||
        !_waiting.back().starts_with("SAVEPOINT ") || std::string_view(_waiting.back()).substr(10) != name ||
        NothingSentSince()) {
        return false;
    }
    const std::uint64_t id = _savepoints.back().Id;
    for (auto later = _later.rbegin(); later != _later.rend() && later->After == _waiting.size(); ++later) {
        if (later->Use || later->Within != id) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<PostgresRows> PostgresSession::Run(std::string_view sql, const std::vector<SqlValue>& values) {
    const Bound bound = Bind(sql, values);
    const std::string& key = bound.Key;
    const std::vector<const char*> pointers = bound.Pointers();
    const std::vector<int>& lengths = bound.Lengths;
    const std::vector<int>& formats = bound.Formats;
    const Prepared& prepared = Prepare(key);
    const std::string& text = prepared.Statement.Sql;
    if (text.starts_with("BEGIN")) {
        _metAnother = false;
        _sentLaterFailed = false;
        _subtransactions = 0;
    }
    if (prepared.Statement.Values != static_cast<int>(values.size())) {
        throw std::invalid_argument(
            fmt::format("{} values for the {} of {}", values.size(), prepared.Statement.Values, text));
    }
    TakeCommitsAnswer();
    if ((!_aheadRows.empty() || !_ahead.empty()) && !ControlsTransaction(text)) {
        const std::string match = bound.Match();
        if (const auto found = std::ranges::find(_aheadRows, match, &std::pair<std::string, pg_result*>::first);
            found != _aheadRows.end()) {
            pg_result* result = found->second;
            _aheadRows.erase(found);
            return std::make_unique<PostgresRows>(result);
        }
        // A read asked for before it was sent goes once, as itself.
        if (const auto queued = std::ranges::find(_ahead, match, &ReadAhead::Match); queued != _ahead.end()) {
            _ahead.erase(queued);
        }
    }
    const auto nothing = [this] {
        return std::make_unique<PostgresRows>(PQmakeEmptyPGresult(_connection, PGRES_COMMAND_OK));
    };
    if (text.starts_with("ROLLBACK TO ")) {
        // What was asked for later inside the savepoint is undone with it, unsent.
        const std::string name = text.substr(12);
        const auto inside = std::ranges::find(_savepoints.rbegin(), _savepoints.rend(), name, &Savepoint::Name);
        if (inside != _savepoints.rend()) {
            std::erase_if(_later, [&](const SentLater& later) { return later.Within >= inside->Id; });
        }
    }
    if (MayWait(text)) {
        const std::string name = text.starts_with("SAVEPOINT ") ? text.substr(10) : text.substr(8);
        const bool sharing =
            text.starts_with("SAVEPOINT ") && !_waiting.empty() && _waiting.back() == text && NothingSentSince();
        if (text.starts_with("BEGIN") && InTransaction()) {
            // Sent as it stands, for PostgreSQL to warn of.
        } else if (sharing) {
            // A savepoint of the same name, with nothing run since the one before it, which it shares: to roll
            // back to either is to roll back to the same state.
            _savepoints.push_back({name, true, ++_savepointsBegun});
            return nothing();
        } else if (text.starts_with("RELEASE ") && !_savepoints.empty() && _savepoints.back().Shares) {
            _savepoints.pop_back();
            return nothing();
        } else if (text.starts_with("RELEASE ") && !_waiting.empty() && _waiting.back() == "SAVEPOINT " + name &&
                   NothingSentSince()) {
            // Nothing ran inside the savepoint.
            _waiting.pop_back();
            if (!_savepoints.empty()) {
                _savepoints.pop_back();
            }
            --_subtransactions;
            return nothing();
        } else if (text.starts_with("RELEASE ") && OnlyLaterWritesInside(name)) {
            // Everything inside the savepoint is a write sent later, whose failure fails the whole commit whether or
            // not it ran in a savepoint: the database is spared the subtransaction, and its writes belong to the
            // savepoint around it, if any, to be undone with it.
            _waiting.pop_back();
            _savepoints.pop_back();
            const std::uint64_t outer = _savepoints.empty() ? 0 : _savepoints.back().Id;
            for (SentLater& later : _later) {
                if (later.After > _waiting.size()) {
                    later.After = _waiting.size();
                    later.Within = outer;
                }
            }
            --_subtransactions;
            return nothing();
        } else {
            if (text.starts_with("SAVEPOINT ")) {
                _savepoints.push_back({name, false, ++_savepointsBegun});
                ++_subtransactions;
            } else if (text.starts_with("RELEASE ") && !_savepoints.empty()) {
                _savepoints.pop_back();
            }
            _waiting.push_back(text);
            return nothing();
        }
    }
    const bool ends = text == "COMMIT" || text == "ROLLBACK";
    if (ends) {
        _savepoints.clear();
        DropAhead();
    }
    if (text == "ROLLBACK") {
        // What it would have read is undone with it, and what it would have told; what was sent of it ahead is
        // answered apart, as a failure among it would stop the rollback in its pipeline.
        _later.clear();
        _notices.clear();
        DropInFlight();
    }
    if (text == "COMMIT" && !_reading && !_notices.empty()) {
        // The notices go in the commit's pipeline, sent later like any statement whose count nothing waits for, as
        // few as their length allows: no round trip of their own.
        static constexpr std::string_view kNotify = "SELECT pg_notify('quorvel_pushes_' || md5(current_schema()), ?)";
        static constexpr std::size_t kLongestNotices = 7900;
        std::string notices;
        const auto send = [&] {
            Bound bound = Bind(kNotify, {std::exchange(notices, {})});
            const Prepared* notify = &Prepare(bound.Key);
            _later.push_back({.Statement = notify,
                              .Values = std::move(bound),
                              .Use = nullptr,
                              .After = _waiting.size(),
                              .Within = 0});
        };
        for (const std::string& notice : std::exchange(_notices, {})) {
            if (!notices.empty() && notices.size() + notice.size() > kLongestNotices) {
                send();
            }
            notices += notice;
        }
        send();
    }
    if (ends && _later.empty() && !_piping && !_waiting.empty() && _waiting.front().starts_with("BEGIN")) {
        // The transaction ran no statement, and so was never begun.
        _waiting.clear();
        _notices.clear();
        return nothing();
    }
    if (ends) {
        // Ended with the transaction, but for what the reads still to go need before them, their begin among it.
        _waiting.resize(_later.empty() ? 0 : std::min(_waiting.size(), _later.back().After));
        _notices.clear();
    }
    if (text.starts_with("ROLLBACK TO ") && !_waiting.empty() && _waiting.back() == "SAVEPOINT " + text.substr(12) &&
        NothingSentSince()) {
        // Nothing ran inside the savepoint, which still waits, to be released.
        return nothing();
    }
    if (text.starts_with("ROLLBACK TO ")) {
        ++_subtransactions;
    }
    if (_reading && text == "COMMIT") {
        _reading = false;
        const std::string& commit = Control(text);
        if (PQsendQueryPrepared(_connection, commit.c_str(), 0, nullptr, nullptr, nullptr, 0) == 1) {
            _commitSent = true;
            return nothing();
        }
        Fail(nullptr, text);
    }
    if (ends) {
        _reading = false;
    }
    pg_result* result = nullptr;
    if (!_waiting.empty() || !_ahead.empty() || !_later.empty() || _piping) {
        result = AfterWaiting(&prepared, pointers, lengths, formats);
    } else if (ControlsTransaction(text)) {
        const std::string& control = Control(text);
        CountRoundTrip();
        result = PQexecPrepared(_connection, control.c_str(), 0, nullptr, nullptr, nullptr, 0);
    } else {
        CountRoundTrip();
        result = PQexecPrepared(_connection, prepared.Name.c_str(), static_cast<int>(values.size()), pointers.data(),
                                lengths.data(), formats.data(), 0);
    }
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Fail(result, prepared.Statement.Sql);
    }
    if (prepared.Statement.Sql == "COMMIT" && std::string_view(PQcmdStatus(result)) == "ROLLBACK") {
        // A transaction that a failure ended is rolled back by its commit, which must not pass for one.
        PQclear(result);
        throw PostgresError("The transaction had failed, so its commit rolled it back", "25P02");
    }
    if (prepared.Statement.ReturnsInsertedRow) {
        if (const int rows = PQntuples(result); rows > 0) {
            _lastInsert = std::strtoll(PQgetvalue(result, rows - 1, 0), nullptr, 10);
        }
    }
    auto rows = std::make_unique<PostgresRows>(result);
    if (prepared.Statement.ReturnsInsertedRow) {
        // The number was the store's own question, not the statement's rows.
        while (rows->Step()) {
        }
    }
    return rows;
}

void PostgresSession::SendInPipeline() {
    const std::vector<std::string> waiting = std::exchange(_waiting, {});
    const std::vector<ReadAhead> ahead = std::exchange(_ahead, {});
    const std::vector<SentLater> later = std::exchange(_later, {});
    // Each control prepared first, if this connection has not yet sent it: before the pipeline, or in it.
    std::vector<const std::string*> controls;
    controls.reserve(waiting.size());
    for (const std::string& each : waiting) {
        controls.push_back(&Control(each));
    }
    if (!_piping) {
        if (PQenterPipelineMode(_connection) != 1) {
            Fail(nullptr, "the statements that waited");
        }
        _piping = true;
    }
    bool sent = true;
    const auto send = [&](const std::string& name, const Bound* values, InFlight flight) {
        if (values) {
            const std::vector<const char*> pointers = values->Pointers();
            sent = sent && PQsendQueryPrepared(_connection, name.c_str(), static_cast<int>(pointers.size()),
                                               pointers.data(), values->Lengths.data(), values->Formats.data(), 0) == 1;
        } else {
            sent = sent && PQsendQueryPrepared(_connection, name.c_str(), 0, nullptr, nullptr, nullptr, 0) == 1;
        }
        _inFlight.push_back(std::move(flight));
    };
    // What goes, in its order: the statements that wait, each statement asked for later among them where it was
    // asked, then the reads ahead.
    std::size_t nextLater = 0;
    const auto laterUpTo = [&](std::size_t at) {
        for (; nextLater < later.size() && later[nextLater].After <= at; ++nextLater) {
            const SentLater& each = later[nextLater];
            send(each.Statement->Name, &each.Values,
                 {.Sql = each.Statement->Statement.Sql, .Use = each.Use, .LaterWrite = !each.Use});
        }
    };
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        laterUpTo(i);
        send(*controls[i], nullptr, {.Sql = waiting[i]});
    }
    laterUpTo(std::numeric_limits<std::size_t>::max());
    for (const ReadAhead& read : ahead) {
        send(read.Statement->Name, &read.Values, {.Sql = read.Statement->Statement.Sql, .Ahead = read.Match});
    }
    if (!sent) {
        LeavePipeline();
        Fail(nullptr, "the statements that waited");
    }
    Sent(waiting);
}

void PostgresSession::SendWaiting() {
    if (Reading() || !_savepoints.empty() || (_waiting.empty() && _later.empty()) || !InTransaction()) {
        return;
    }
    SendInPipeline();
    // Pushed to the database's server now, rather than with the next statement.
    if (PQflush(_connection) != 0) {
        LeavePipeline();
        Fail(nullptr, "the statements that waited");
    }
}

void PostgresSession::LeavePipeline() {
    _inFlight.clear();
    _piping = false;
    PQexitPipelineMode(_connection);
}

void PostgresSession::DropInFlight() {
    if (!_piping) {
        return;
    }
    const std::size_t flying = _inFlight.size();
    CountRoundTrip();
    if (PQpipelineSync(_connection) == 1) {
        for (std::size_t i = 0; i < flying; ++i) {
            while (pg_result* got = PQgetResult(_connection)) {
                PQclear(got);
            }
        }
        ReadToTheSync(_connection);
    }
    LeavePipeline();
}

pg_result* PostgresSession::AfterWaiting(const Prepared* prepared, const std::vector<const char*>& pointers,
                                         const std::vector<int>& lengths, const std::vector<int>& formats) {
    const std::string_view text = prepared ? std::string_view(prepared->Statement.Sql) : std::string_view();
    // Prepared before the pipeline, where this connection has not yet sent it and no pipeline runs.
    const std::string* control = prepared && ControlsTransaction(text) ? &Control(std::string(text)) : nullptr;
    SendInPipeline();
    bool sent = true;
    if (prepared) {
        sent = (control ? PQsendQueryPrepared(_connection, control->c_str(), 0, nullptr, nullptr, nullptr, 0)
                        : PQsendQueryPrepared(_connection, prepared->Name.c_str(), static_cast<int>(pointers.size()),
                                              pointers.data(), lengths.data(), formats.data(), 0)) == 1;
    }
    CountRoundTrip();
    sent = sent && PQpipelineSync(_connection) == 1;
    std::vector<InFlight> flights = std::exchange(_inFlight, {});
    if (!sent) {
        LeavePipeline();
        Fail(nullptr, prepared ? text : std::string_view("the statements that waited"));
    }
    // Each statement's result is followed by none; the first that failed stopped those after it.
    pg_result* failure = nullptr;
    std::string failed;
    bool failedLater = false;
    pg_result* last = nullptr;
    std::vector<std::pair<std::function<void(PostgresRows&)>*, pg_result*>> laterRows;
    const std::size_t before = flights.size();
    for (std::size_t i = 0; i < before + (prepared ? 1 : 0); ++i) {
        bool kept = false;
        while (pg_result* got = PQgetResult(_connection)) {
            if (!failure && PQresultStatus(got) == PGRES_FATAL_ERROR) {
                failure = got;
                failed = i < before ? flights[i].Sql : std::string(text);
                // A statement sent later failed beside whatever carried it, perhaps another write's: the writes
                // of the transaction cannot tell whose failure it is, and are told so (`SentLaterFailed`).
                failedLater = i < before && flights[i].LaterWrite;
            } else if (i == before && !last && !failure) {
                last = got;
            } else if (i < before && (flights[i].Use || flights[i].Ahead) && !kept && !failure &&
                       PQresultStatus(got) == PGRES_TUPLES_OK) {
                kept = true;
                if (flights[i].Use) {
                    laterRows.emplace_back(&flights[i].Use, got);
                } else {
                    _aheadRows.emplace_back(*flights[i].Ahead, got);
                }
            } else {
                PQclear(got);
            }
        }
    }
    ReadToTheSync(_connection);
    LeavePipeline();
    // Each read that ran is given its rows, even where a statement after it failed: it ran before the failure.
    std::exception_ptr used;
    for (auto& [use, result] : laterRows) {
        PostgresRows rows(result);
        try {
            (*use)(rows);
        } catch (...) {
            used = used ? used : std::current_exception();
        }
    }
    if (failure) {
        PQclear(last);
        Fail(failure, failed, failedLater);
    }
    if (used && text != "COMMIT") {
        // Once a commit is done it stands: what a read's use failed to fill is left as it was.
        PQclear(last);
        std::rethrow_exception(used);
    }
    if (prepared && !last) {
        Fail(nullptr, text);
    }
    return last;
}

std::string PostgresSession::WaitingThen(std::string_view sql) {
    std::string text;
    for (const std::string& waiting : _waiting) {
        text += waiting + "; ";
    }
    Sent(std::exchange(_waiting, {}));
    return text + std::string(sql);
}

void PostgresSession::Sent(const std::vector<std::string>& waiting) {
    if (!waiting.empty() && waiting.front().starts_with("BEGIN") && waiting.front().ends_with("READ ONLY")) {
        _reading = true;
    }
}

void PostgresSession::TakeCommitsAnswer() {
    if (!std::exchange(_commitSent, false)) {
        return;
    }
    // Whatever it says, the read had nothing to keep; a connection that broke says so at the next statement.
    while (pg_result* got = PQgetResult(_connection)) {
        PQclear(got);
    }
}

void PostgresSession::NotifyAtCommit(std::string notice) {
    if (std::ranges::find(_notices, notice) == _notices.end()) {
        _notices.push_back(std::move(notice));
    }
}

void PostgresSession::Script(const std::string& sql) {
    TakeCommitsAnswer();
    if (sql.starts_with("ROLLBACK") && !sql.starts_with("ROLLBACK TO")) {
        // Undone unread, as `Run` undoes them.
        _later.clear();
        DropInFlight();
    }
    if (!_later.empty() || _piping) {
        // The reads asked for before it, and what was sent ahead, go first.
        AfterWaiting(nullptr, {}, {}, {});
    }
    CountRoundTrip();
    pg_result* result = PQexec(_connection, WaitingThen(sql).c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Fail(result, sql);
    }
    PQclear(result);
}

bool PostgresSession::InTransaction() {
    if (!_waiting.empty() || _piping) {
        // Begun, or inside a transaction that the database's server knows of.
        return true;
    }
    TakeCommitsAnswer();
    const PGTransactionStatusType status = PQtransactionStatus(_connection);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

}  // namespace quorvel::server
