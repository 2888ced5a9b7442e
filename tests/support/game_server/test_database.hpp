#pragma once

#include <filesystem>
#include <string>

#include "server/store/store.hpp"

// The server's tests run on both stores: on SQLite, and on PostgreSQL when QUORVEL_TEST_POSTGRES names a cluster
// (tools/scripts/with-postgres makes one). Each folder of a test's data then has a schema of its own in that cluster,
// so that a test sees only its own rows, and a server started again on the same folder finds them again.

namespace quorvel::test {

/// Whether the tests run on PostgreSQL.
bool OnPostgres();

/// Where a store on `file` keeps its data in this run: the file, or the schema made for it.
server::StoreLocation TestStore(const std::filesystem::path& file);

/// The `--database` of a server whose data is in `folder`: empty on SQLite.
std::string TestDatabase(const std::filesystem::path& folder);

}  // namespace quorvel::test
