// Storage in a PostgreSQL database, so several servers behind a load balancer share
// one set of players. A pool of connections, each with every statement prepared;
// schema versioned by migrations under an advisory lock, so servers starting together
// migrate once. A connection that failed is dropped, and the next request opens a new one.
#pragma once

#include "server/Storage.h"

#include <pqxx/connection>

#include <memory>
#include <mutex>
#include <vector>

namespace server {

class PostgresStorage final : public Storage {
public:
    // Connects and brings the schema up to date; throws StorageError when it cannot.
    explicit PostgresStorage(std::string connectionString);
    ~PostgresStorage() override;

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

private:
    // Runs `work` on a pooled connection; a database failure becomes a StorageError.
    template <typename Work> auto With(Work&& work);
    std::unique_ptr<pqxx::connection> Connect();

    std::string m_connectionString;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
};

} // namespace server
