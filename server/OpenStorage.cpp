/*
 * Picks the storage from the form of the database string, and creates an SQLite file's parent
 * folders before opening it.
 */
#include "server/OpenStorage.h"

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace server {

bool IsPostgresUrl(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::unique_ptr<Storage> OpenStorage(const std::string& database, const std::filesystem::path& dataFolder) {
    if (IsPostgresUrl(database)) return std::make_unique<PostgresStorage>(database);
    std::filesystem::path file = database.empty() ? dataFolder / "eggtower.sqlite" : std::filesystem::path(database);
    std::error_code error;
    // With the error_code overload a failure here does not throw; opening the file comes next
    // either way.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    return std::make_unique<SqliteStorage>(file);
}

} // namespace server
