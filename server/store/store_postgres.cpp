#include <fmt/format.h>

#include "server/store/dialect.hpp"
#include "server/store/postgres.hpp"
#include "server/store/store.hpp"

// What the store does alike on both databases, as each does it: the values of a row, and the connections to
// PostgreSQL.

namespace quorvel::server {

bool Column::isNull() const {
    return _lite ? _lite->isNull() : _postgres->IsNull(_index);
}

std::int64_t Column::getInt64() const {
    return _lite ? _lite->getInt64() : _postgres->Integer(_index);
}

double Column::getDouble() const {
    return _lite ? _lite->getDouble() : _postgres->Real(_index);
}

std::string Column::getString() const {
    if (_lite) {
        return _lite->getString();
    }
    return _postgres->IsNull(_index) ? std::string() : _postgres->Text(_index);
}

const char* Column::getText() const {
    if (_lite) {
        return _lite->getText();
    }
    return _postgres->IsNull(_index) ? "" : _postgres->Text(_index).c_str();
}

const void* Column::getBlob() const {
    if (_lite) {
        return _lite->getBlob();
    }
    return _postgres->IsNull(_index) ? nullptr : _postgres->Text(_index).data();
}

int Column::getBytes() const {
    if (_lite) {
        return _lite->getBytes();
    }
    return _postgres->IsNull(_index) ? 0 : static_cast<int>(_postgres->Text(_index).size());
}

int Column::getType() const {
    return _lite ? _lite->getType() : _postgres->Type(_index);
}

const char* Column::getName() const {
    return _lite ? _lite->getName() : _postgres->Name(_index);
}

bool Transaction::MetAnother() const {
    return _postgres && _postgres->MetAnother();
}

bool Rows::executeStep() {
    return _postgres ? _postgres->Step() : _statement->executeStep();
}

int Rows::exec() {
    return _postgres ? _postgres->Changed() : _statement->exec();
}

Column Rows::getColumn(int index) {
    if (_postgres) {
        if (index < 0 || index >= _postgres->Columns()) {
            throw std::out_of_range(fmt::format("No column {} among {}", index, _postgres->Columns()));
        }
        return {*_postgres, index};
    }
    return Column(_statement->getColumn(index));
}

int Rows::getColumnCount() const {
    return _postgres ? _postgres->Columns() : _statement->getColumnCount();
}

std::unique_ptr<Store::Connection> Store::OpenPostgres(bool writing) {
    auto connection = std::make_unique<Connection>();
    connection->Postgres = std::make_shared<PostgresSession>(_postgres);
    connection->Postgres->CountRoundTripsIn(&_roundTrips);
    connection->Postgres->NameBackendIn(_kept);
    if (writing) {
        // A write is short and asks the database without pause, so one that sits idle belongs to a process that
        // stopped or lost the database: its transaction ends, and its locks with it, for the others' writes.
        connection->Postgres->Script(fmt::format("SET idle_in_transaction_session_timeout = {}", kLongestIdleWriteMS));
    }
    connection->QueryOnly = !writing;
    return connection;
}

void Store::MigrateAlone(const std::vector<Migration>& migrations) {
    // The lock, the groundwork and every step are of this one connection: a server that dies while it brings the
    // database up to date frees the lock only once its connection has ended, and with it whatever transaction the
    // connection ran, so that the next server to take the lock never runs a step beside the one still running.
    constexpr std::int64_t kSchemaLock = 0x5175'6f72'5374'6f72;
    PostgresSession alone(_postgres);
    // It waits for as long as another server brings the database up to date, and a step may take long.
    alone.Script("SET lock_timeout = 0");
    alone.Script(fmt::format("SELECT pg_advisory_lock({})", kSchemaLock));
    alone.Script(fmt::format("BEGIN; {} COMMIT;", PostgresGroundwork()));
    Migrate(migrations, [&](const std::function<void(Transaction&)>& step) {
        Transaction transaction(alone);
        transaction.Execute("BEGIN IMMEDIATE");
        try {
            step(transaction);
            transaction.Execute("COMMIT");
        } catch (...) {
            if (alone.InTransaction()) {
                alone.Script("ROLLBACK");
            }
            throw;
        }
    });
}

}  // namespace quorvel::server
