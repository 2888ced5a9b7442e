#include "tests/support/game_server/test_database.hpp"

#include <cstdlib>
#include <functional>

#include <fmt/format.h>

#include "server/store/postgres.hpp"

namespace quorvel::test {
namespace {

const char* Cluster() {
    const char* cluster = std::getenv("QUORVEL_TEST_POSTGRES");
    return cluster && *cluster ? cluster : nullptr;
}

}  // namespace

bool OnPostgres() {
    return Cluster() != nullptr;
}

server::StoreLocation TestStore(const std::filesystem::path& file) {
    const char* cluster = Cluster();
    if (!cluster) {
        return file;
    }
    const std::string schema =
        fmt::format("test_{:016x}", std::hash<std::string>()(std::filesystem::absolute(file).lexically_normal()));
    // Servers that start at once on one folder would otherwise both make its schema, and one fail.
    server::PostgresSession(cluster).Script(fmt::format(
        "BEGIN; SELECT pg_advisory_xact_lock(hashtext('{0}')); CREATE SCHEMA IF NOT EXISTS {0}; COMMIT", schema));
    return server::StoreLocation::Postgres(fmt::format("{} options='-csearch_path={}'", cluster, schema));
}

std::string TestDatabase(const std::filesystem::path& folder) {
    return OnPostgres() ? TestStore(folder / "quorvel.db").Database : std::string();
}

}  // namespace quorvel::test
