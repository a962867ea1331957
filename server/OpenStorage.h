// Opens the storage a --database value names: "postgresql://..." (or "postgres://...")
// is a PostgreSQL connection string; anything else is an SQLite file, by default
// "eggtower.sqlite" in the data folder. Throws StorageError when it cannot be opened.
#pragma once

#include "server/Storage.h"

#include <filesystem>
#include <memory>
#include <string>

namespace server {

std::unique_ptr<Storage> OpenStorage(const std::string& database, const std::filesystem::path& dataFolder);
bool IsPostgresUrl(std::string_view database);

} // namespace server
