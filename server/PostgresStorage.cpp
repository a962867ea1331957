/*
 * Runs the storage's queries over a pool of libpqxx connections. The public methods pass a lambda
 * to With(), which lends it a connection and puts that connection back once the lambda has
 * returned. The constructor migrates the schema along the same path. Writes open a pqxx::work and
 * must commit, since an uncommitted one rolls back when it goes out of scope; read-only methods
 * use a nontransaction. The mutex guards the idle list and not the queries, so calls from several
 * threads run side by side.
 */
#include "server/PostgresStorage.h"

#include <pqxx/pqxx>

namespace server {

namespace {

// A script's place in the list is its version: index 0 brings a database from version 0 to 1. A
// database remembers how many scripts it has run, so append new ones and leave existing text and
// order alone; an edited script would not run again where it has already run.
const std::vector<std::string_view>& Migrations() {
    static const std::vector<std::string_view> migrations = {
        R"(CREATE TABLE players(
               id BIGSERIAL PRIMARY KEY,
               kind TEXT NOT NULL, title_id TEXT NOT NULL, login_id TEXT NOT NULL,
               created_ms BIGINT NOT NULL,
               level BIGINT NOT NULL DEFAULT 0, floors BIGINT NOT NULL DEFAULT 0,
               UNIQUE(kind, title_id, login_id));
           CREATE TABLE sessions(
               token_hash TEXT PRIMARY KEY,
               player_id BIGINT NOT NULL REFERENCES players(id),
               created_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL);
           CREATE INDEX sessions_created ON sessions(created_ms);
           CREATE TABLE events(
               id BIGSERIAL PRIMARY KEY,
               player_id BIGINT NOT NULL REFERENCES players(id),
               event_id TEXT NOT NULL, value REAL, client_ms BIGINT NOT NULL, received_ms BIGINT NOT NULL);
           CREATE INDEX events_player ON events(player_id);
           CREATE TABLE saves(
               player_id BIGINT NOT NULL REFERENCES players(id),
               revision BIGINT NOT NULL, data TEXT NOT NULL, saved_ms BIGINT NOT NULL,
               PRIMARY KEY(player_id, revision));)",
    };
    return migrations;
}

// Every statement the storage runs, prepared on each connection.
const std::pair<const char*, const char*> Statements[] = {
    {"find_player", "SELECT id FROM players WHERE kind=$1 AND title_id=$2 AND login_id=$3"},
    {"create_player", "INSERT INTO players(kind, title_id, login_id, created_ms) VALUES($1,$2,$3,$4) "
                      "ON CONFLICT(kind, title_id, login_id) DO UPDATE SET kind=EXCLUDED.kind RETURNING id"},
    {"add_session", "INSERT INTO sessions(token_hash, player_id, created_ms, expires_ms) VALUES($1,$2,$3,$4)"},
    {"find_session", "SELECT player_id FROM sessions WHERE token_hash=$1 AND expires_ms>$2"},
    {"count_events", "SELECT COUNT(*) FROM events WHERE player_id=$1"},
    {"get_save", "SELECT revision, data FROM saves WHERE player_id=$1 ORDER BY revision DESC LIMIT 1"},
    {"lock_player", "SELECT id FROM players WHERE id=$1 FOR UPDATE"},
    {"newest_revision", "SELECT COALESCE(MAX(revision), 0) FROM saves WHERE player_id=$1"},
    {"put_save", "INSERT INTO saves(player_id, revision, data, saved_ms) VALUES($1,$2,$3,$4)"},
    {"trim_saves", "DELETE FROM saves WHERE player_id=$1 AND revision<=$2"},
    {"player_progress", "UPDATE players SET level=$1, floors=$2 WHERE id=$3"},
    {"count_saves", "SELECT COUNT(*) FROM saves WHERE player_id=$1"},
    {"players_per_day", "SELECT to_char(to_timestamp(created_ms/1000) AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS d, "
                        "COUNT(*) FROM players WHERE created_ms>=$1 GROUP BY d ORDER BY d"},
    {"sessions_per_day", "SELECT to_char(to_timestamp(created_ms/1000) AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS d, "
                         "COUNT(*) FROM sessions WHERE created_ms>=$1 GROUP BY d ORDER BY d"},
    {"events_by_id", "SELECT event_id, COUNT(*) AS n FROM events GROUP BY event_id ORDER BY n DESC, event_id LIMIT 20"},
    {"players_by_level", "SELECT level, COUNT(*) FROM players GROUP BY level"},
    {"players_by_floors", "SELECT floors, COUNT(*) FROM players GROUP BY floors"},
    {"count_players", "SELECT COUNT(*) FROM players"},
    {"count_all_events", "SELECT COUNT(*) FROM events"},
};

// Keys of pg_advisory_xact_lock: one number of ours, for the migrations.
constexpr long long MigrationLock = 0x45676754; // "EggT"

} // namespace

// A call that finds no idle connection opens its own, so the pool grows with the number of calls
// running at once. If `work` throws, the local pointer still owns the connection and closes it
// instead of returning it to the pool. `work` must return a value, which is why lambdas with
// nothing to report return 0.
template <typename Work> auto PostgresStorage::With(Work&& work) {
    std::unique_ptr<pqxx::connection> connection;
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            connection = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    try {
        // Connecting is inside the try, so a failed connect is reported as StorageError too, and
        // outside the lock, so a slow one does not hold up other calls.
        if (!connection) connection = Connect();
        auto result = work(*connection);
        // The lambda's transaction object is gone by now, which matters because libpqxx allows one
        // transaction at a time on a connection.
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(connection));
        return result;
    } catch (const pqxx::failure& error) {
        // The connection may be broken or mid-transaction: drop it.
        throw StorageError(std::string("postgresql: ") + error.what());
    }
}

std::unique_ptr<pqxx::connection> PostgresStorage::Connect() {
    auto connection = std::make_unique<pqxx::connection>(m_connectionString);
    for (const auto& [name, sql] : Statements)
        connection->prepare(name, sql);
    return connection;
}

PostgresStorage::PostgresStorage(std::string connectionString) : m_connectionString(std::move(connectionString)) {
    With([](pqxx::connection& c) {
        pqxx::work w(c);
        // Held until this transaction ends, so a second server waits here and then reads the
        // version the first one stored.
        w.exec_params("SELECT pg_advisory_xact_lock($1)", MigrationLock);
        w.exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        auto rows = w.exec("SELECT version FROM schema_version");
        int version = rows.empty() ? 0 : rows[0][0].as<int>();
        const int latest = static_cast<int>(Migrations().size());
        if (version > latest)
            throw StorageError("database schema " + std::to_string(version) + " is newer than this server's " +
                               std::to_string(latest));
        // PostgreSQL rolls back table changes as well, so a failing script also undoes those
        // before it in this run and the stored version stays as it was. Without a version row v
        // starts at 0; when version equals latest nothing runs.
        for (int v = version; v < latest; ++v)
            w.exec(std::string(Migrations()[static_cast<std::size_t>(v)]));
        w.exec("DELETE FROM schema_version");
        w.exec_params("INSERT INTO schema_version(version) VALUES($1)", latest);
        w.commit();
        return 0;
    });
}

PostgresStorage::~PostgresStorage() = default;

std::optional<std::int64_t> PostgresStorage::FindOrCreatePlayer(std::string_view kind, std::string_view titleId,
                                                                std::string_view id, bool create, std::int64_t nowMs) {
    return With([&](pqxx::connection& c) -> std::optional<std::int64_t> {
        pqxx::work w(c);
        const std::string k(kind), t(titleId), i(id);
        auto found = w.exec_prepared("find_player", k, t, i);
        if (!found.empty()) return found[0][0].as<std::int64_t>();
        if (!create) return std::nullopt;
        // Another server may insert the same player after the lookup above. The upsert then
        // touches that existing row, so RETURNING still yields its id; with DO NOTHING there would
        // be no row, and exec_prepared1 throws unless it gets exactly one.
        auto created = w.exec_prepared1("create_player", k, t, i, nowMs);
        w.commit();
        return created[0].as<std::int64_t>();
    });
}

void PostgresStorage::AddSession(std::int64_t player, std::string_view tokenHash, std::int64_t nowMs,
                                 std::int64_t expiresMs) {
    With([&](pqxx::connection& c) {
        pqxx::work w(c);
        w.exec_prepared("add_session", std::string(tokenHash), player, nowMs, expiresMs);
        w.commit();
        return 0;
    });
}

// The statement asks for expires_ms > nowMs, so a session is over in the very millisecond it
// expires.
std::optional<std::int64_t> PostgresStorage::FindSession(std::string_view tokenHash, std::int64_t nowMs) {
    return With([&](pqxx::connection& c) -> std::optional<std::int64_t> {
        pqxx::nontransaction w(c);
        auto found = w.exec_prepared("find_session", std::string(tokenHash), nowMs);
        if (found.empty()) return std::nullopt;
        return found[0][0].as<std::int64_t>();
    });
}

void PostgresStorage::AddEvents(std::int64_t player, const std::vector<sdk::protocol::Event>& events,
                                std::int64_t nowMs) {
    With([&](pqxx::connection& c) {
        pqxx::work w(c);
        // COPY: one round trip for the whole batch; the library escapes every field.
        pqxx::stream_to stream(w, "events",
                               std::vector<std::string>{"player_id", "event_id", "value", "client_ms", "received_ms"});
        for (const auto& event : events) {
            // The string must outlive the insertion below, which is handed a pointer into it. A
            // null pointer becomes SQL NULL, so an event without a value stays distinct from one
            // with the value 0.
            const std::string value = event.value ? pqxx::to_string(*event.value) : std::string();
            stream << std::make_tuple(player, event.id, event.value ? value.c_str() : nullptr, event.timeMs, nowMs);
        }
        stream.complete();
        w.commit();
        return 0;
    });
}

std::int64_t PostgresStorage::CountEvents(std::int64_t player) {
    return With([&](pqxx::connection& c) {
        pqxx::nontransaction w(c);
        return w.exec_prepared1("count_events", player)[0].as<std::int64_t>();
    });
}

std::optional<StoredSave> PostgresStorage::GetSave(std::int64_t player) {
    return With([&](pqxx::connection& c) -> std::optional<StoredSave> {
        pqxx::nontransaction w(c);
        auto found = w.exec_prepared("get_save", player);
        if (found.empty()) return std::nullopt;
        return StoredSave{found[0][0].as<std::int64_t>(), found[0][1].as<std::string>()};
    });
}

// Writes only on top of the revision the caller last saw. With no save yet the newest revision
// counts as 0, so a first save sends base 0 and becomes revision 1. If two devices both send base
// 3, one stores 4; the other waits for the row lock, reads 4 and gets {false, 4}.
SaveWriteResult PostgresStorage::PutSave(std::int64_t player, std::int64_t baseRevision, std::string_view data,
                                         std::int64_t level, std::int64_t floors, std::int64_t nowMs) {
    return With([&](pqxx::connection& c) -> SaveWriteResult {
        pqxx::work w(c);
        // The player's row is the lock that orders two devices' writes.
        w.exec_prepared("lock_player", player);
        const auto newest = w.exec_prepared1("newest_revision", player)[0].as<std::int64_t>();
        if (newest != baseRevision) return {false, newest};
        const std::int64_t revision = newest + 1;
        w.exec_prepared("put_save", player, revision, std::string(data), nowMs);
        // The bound is inclusive: if 5 revisions were kept, writing 12 would delete 7 and below
        // and leave 8 to 12.
        w.exec_prepared("trim_saves", player, revision - sdk::protocol::KeptSaveRevisions);
        // In the same transaction as the save, so the level and floors charted for a player match
        // the newest revision.
        w.exec_prepared("player_progress", level, floors, player);
        w.commit();
        return {true, revision};
    });
}

std::int64_t PostgresStorage::CountSaveRevisions(std::int64_t player) {
    return With([&](pqxx::connection& c) {
        pqxx::nontransaction w(c);
        return w.exec_prepared1("count_saves", player)[0].as<std::int64_t>();
    });
}

// `sinceMs` limits the two per-day lists; the other figures cover the whole tables. Days are cut
// at midnight UTC, and a day without rows is absent rather than 0. The queries run outside a
// common transaction, so rows added between them can make a total differ slightly from the sum of
// its parts.
Stats PostgresStorage::GetStats(std::int64_t sinceMs) {
    return With([&](pqxx::connection& c) {
        pqxx::nontransaction w(c);
        Stats stats;
        for (const auto& row : w.exec_prepared("players_per_day", sinceMs))
            stats.playersPerDay.emplace_back(row[0].as<std::string>(), row[1].as<std::int64_t>());
        for (const auto& row : w.exec_prepared("sessions_per_day", sinceMs))
            stats.sessionsPerDay.emplace_back(row[0].as<std::string>(), row[1].as<std::int64_t>());
        for (const auto& row : w.exec_prepared("events_by_id"))
            stats.eventsById.emplace_back(row[0].as<std::string>(), row[1].as<std::int64_t>());
        for (const auto& row : w.exec_prepared("players_by_level"))
            stats.playersByLevel[row[0].as<std::int64_t>()] = row[1].as<std::int64_t>();
        for (const auto& row : w.exec_prepared("players_by_floors"))
            stats.playersByFloors[row[0].as<std::int64_t>()] = row[1].as<std::int64_t>();
        stats.players = w.exec_prepared1("count_players")[0].as<std::int64_t>();
        stats.events = w.exec_prepared1("count_all_events")[0].as<std::int64_t>();
        return stats;
    });
}

} // namespace server
