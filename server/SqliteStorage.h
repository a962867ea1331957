// Storage in one SQLite file: WAL journal, a busy timeout, the schema versioned by
// migrations (PRAGMA user_version). Each request thread borrows a connection of its
// own from a small pool; every statement is prepared once per connection and bound.
#pragma once

#include "server/Storage.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace server {

class SqliteConnection;

class SqliteStorage final : public Storage {
public:
    // Opens (creating when missing) the database file and brings its schema up to date.
    // Throws StorageError when the file cannot be opened or migrated.
    explicit SqliteStorage(std::filesystem::path file);
    ~SqliteStorage() override;

    std::optional<std::int64_t> FindOrCreatePlayer(std::string_view kind, std::string_view titleId,
                                                   std::string_view id, bool create, std::int64_t nowMs) override;
    void AddSession(std::int64_t player, std::string_view tokenHash, std::int64_t nowMs,
                    std::int64_t expiresMs) override;
    std::optional<std::int64_t> FindSession(std::string_view tokenHash, std::int64_t nowMs) override;
    void AddEvents(std::int64_t player, const std::vector<sdk::protocol::Event>& events,
                   std::int64_t nowMs) override;
    std::int64_t CountEvents(std::int64_t player) override;
    std::optional<StoredSave> GetSave(std::int64_t player) override;
    SaveWriteResult PutSave(std::int64_t player, std::int64_t baseRevision, std::string_view data,
                            std::int64_t level, std::int64_t floors, std::int64_t nowMs) override;
    std::int64_t CountSaveRevisions(std::int64_t player) override;
    Stats GetStats(std::int64_t sinceMs) override;

    // The schema version the migrations bring a database to.
    static int SchemaVersion();

private:
    // A pooled connection, returned to the pool when the lease ends.
    class Lease;
    Lease Borrow();
    void Return(std::unique_ptr<SqliteConnection> connection);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<SqliteConnection>> m_idle;
};

} // namespace server
