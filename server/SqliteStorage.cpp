/*
 * Keeps players, sessions, analytics events and save revisions in SQLite tables. A method borrows
 * a connection as a Lease, runs cached statements on it through Query objects, and hands the
 * connection back when the lease is destroyed. Locals must be declared in the order lease,
 * transaction, query: destruction runs backwards, so statements are reset before a rollback, and
 * the rollback ends before another thread can take the connection. Threads share the idle list
 * under m_mutex; competing writers are left to SQLite's own locks. A failed bind or step throws
 * StorageError.
 */
#include "server/SqliteStorage.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <unordered_map>

namespace server {

namespace {

// Each entry brings the schema from its index to the next version; never edit one
// that has shipped, append a new one.
const std::vector<std::string_view>& Migrations() {
    static const std::vector<std::string_view> migrations = {
        R"(CREATE TABLE players(
               id INTEGER PRIMARY KEY,
               kind TEXT NOT NULL, title_id TEXT NOT NULL, login_id TEXT NOT NULL,
               created_ms INTEGER NOT NULL,
               level INTEGER NOT NULL DEFAULT 0, floors INTEGER NOT NULL DEFAULT 0,
               UNIQUE(kind, title_id, login_id));
           CREATE TABLE sessions(
               token_hash TEXT PRIMARY KEY,
               player_id INTEGER NOT NULL REFERENCES players(id),
               created_ms INTEGER NOT NULL, expires_ms INTEGER NOT NULL);
           CREATE INDEX sessions_created ON sessions(created_ms);
           CREATE TABLE events(
               id INTEGER PRIMARY KEY,
               player_id INTEGER NOT NULL REFERENCES players(id),
               event_id TEXT NOT NULL, value REAL, client_ms INTEGER NOT NULL, received_ms INTEGER NOT NULL);
           CREATE INDEX events_player ON events(player_id);
           CREATE TABLE saves(
               player_id INTEGER NOT NULL REFERENCES players(id),
               revision INTEGER NOT NULL, data TEXT NOT NULL, saved_ms INTEGER NOT NULL,
               PRIMARY KEY(player_id, revision));)",
    };
    return migrations;
}

} // namespace

// One connection with its prepared statements, used by one thread at a time.
class SqliteConnection {
public:
    explicit SqliteConnection(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and the error text
            // belongs to it, so the text is copied before the close. The destructor does not run
            // for a constructor that throws, hence the explicit close; closing a null handle does
            // nothing.
            const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw StorageError("cannot open " + file.string() + ": " + reason);
        }
        // A statement that meets another connection's lock can retry for up to 5 seconds before it
        // fails as busy.
        sqlite3_busy_timeout(m_db, 5000);
        // WAL mode is stored in the file, but the other two settings belong to the connection and
        // must be set on every open. Without foreign_keys=ON the REFERENCES clauses of the schema
        // would not be enforced.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    }
    ~SqliteConnection() {
        // Statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        for (auto& [sql, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs fixed SQL text of ours (no outside input in it).
    void Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string reason = message ? message : sqlite3_errmsg(m_db);
            sqlite3_free(message);
            throw StorageError("sqlite: " + reason);
        }
    }

    // A prepared statement, reset and with its parameters bound in order.
    class Query {
    public:
        Query(sqlite3* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
        // The statement stays in the connection's cache, so it is reset rather than finalized. The
        // reset ends a read that stopped before its last row, and clearing the bindings keeps old
        // values out of the next use.
        ~Query() {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
        Query& Bind(std::int64_t value) { return Check(sqlite3_bind_int64(m_statement, ++m_index, value)); }
        Query& Bind(double value) { return Check(sqlite3_bind_double(m_statement, ++m_index, value)); }
        // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call. The
        // length is passed, so no terminating zero is needed.
        Query& Bind(std::string_view text) {
            return Check(sqlite3_bind_text(m_statement, ++m_index, text.data(), static_cast<int>(text.size()),
                                           SQLITE_TRANSIENT));
        }
        Query& BindNull() { return Check(sqlite3_bind_null(m_statement, ++m_index)); }
        // Whether a row came; throws on an error.
        bool Step() {
            const int rc = sqlite3_step(m_statement);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
        }
        // Columns count from 0, while parameters count from 1. A value may be read only after Step
        // returned true and before the next Step or the end of the Query.
        std::int64_t Int(int column) const { return sqlite3_column_int64(m_statement, column); }
        std::string Text(int column) const {
            // The text is fetched before its byte count, because fetching it may convert the value
            // and change its length. SQL NULL becomes an empty string.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
            return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                        : std::string();
        }

    private:
        Query& Check(int rc) {
            if (rc != SQLITE_OK) throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
            return *this;
        }
        sqlite3* m_db;
        sqlite3_stmt* m_statement;
        // Raised before each bind, so chained calls fill parameters 1, 2, 3 in the order of the
        // question marks. BindNull also takes a place.
        int m_index = 0;
    };

    // The cache compares the pointer, not the text, so pass string literals only: a temporary
    // buffer could be reused at the same address for other SQL. Two live Query objects from one
    // literal would share a statement, and the end of one would reset the other, so let the first
    // go out of scope before preparing it again.
    Query Prepare(const char* sql) {
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
                throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(m_db));
            it = m_statements.emplace(sql, statement).first;
        }
        return Query(m_db, it->second);
    }

    // A transaction that rolls back unless committed. BEGIN IMMEDIATE takes the write
    // lock at once, so a read-then-write inside cannot be overtaken by another writer.
    class Transaction {
    public:
        // If the lock cannot be had, Step throws here and the destructor never runs, so no
        // rollback is tried without a transaction.
        explicit Transaction(SqliteConnection& connection) : m_connection(connection) {
            m_connection.Prepare("BEGIN IMMEDIATE").Step();
        }
        ~Transaction() {
            // Calls SQLite directly and ignores the result, since Exec could throw and a
            // destructor must not.
            if (!m_done) sqlite3_exec(m_connection.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void Commit() {
            m_connection.Prepare("COMMIT").Step();
            // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
            m_done = true;
        }

    private:
        SqliteConnection& m_connection;
        bool m_done = false;
    };

    int UserVersion() {
        auto query = Prepare("PRAGMA user_version");
        return query.Step() ? static_cast<int>(query.Int(0)) : 0;
    }

private:
    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements; // keyed by our SQL literals
};

// Owns a borrowed connection and gives it back on destruction, also when an exception unwinds the
// caller. It must not outlive the storage it refers to.
class SqliteStorage::Lease {
public:
    Lease(SqliteStorage& owner, std::unique_ptr<SqliteConnection> connection)
        : m_owner(owner), m_connection(std::move(connection)) {}
    ~Lease() {
        // A lease that was moved from holds null and returns nothing, so a connection enters the
        // pool once.
        if (m_connection) m_owner.Return(std::move(m_connection));
    }
    Lease(Lease&& other) noexcept : m_owner(other.m_owner), m_connection(std::move(other.m_connection)) {}
    SqliteConnection* operator->() { return m_connection.get(); }
    SqliteConnection& operator*() { return *m_connection; }

private:
    SqliteStorage& m_owner;
    std::unique_ptr<SqliteConnection> m_connection;
};

// The entry at index 0 leads from version 0 to 1, so the number of entries is the newest version:
// 1 with the single entry above.
int SqliteStorage::SchemaVersion() { return static_cast<int>(Migrations().size()); }

SqliteStorage::SqliteStorage(std::filesystem::path file) : m_file(std::move(file)) {
    auto db = Borrow();
    // The write lock is taken before the version is read. Of two servers starting on one file, the
    // second waits, then reads the raised version and skips the migrations. Tables and version
    // number commit together or not at all.
    SqliteConnection::Transaction transaction(*db);
    const int version = db->UserVersion();
    if (version > SchemaVersion())
        throw StorageError("database schema " + std::to_string(version) + " is newer than this server's " +
                           std::to_string(SchemaVersion()));
    // A new file reports version 0, so entry 0 runs and the version becomes 1; on the next start
    // the loop has nothing to do.
    for (int v = version; v < SchemaVersion(); ++v)
        db->Exec(std::string(Migrations()[static_cast<std::size_t>(v)]).c_str());
    // The version is ours, not outside input; PRAGMA takes no parameters.
    db->Exec(("PRAGMA user_version=" + std::to_string(SchemaVersion())).c_str());
    transaction.Commit();
}

// Defined here because destroying the pool needs the complete SqliteConnection, which the header
// only declares.
SqliteStorage::~SqliteStorage() = default;

SqliteStorage::Lease SqliteStorage::Borrow() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    // Reached with the mutex released, so a slow open does not hold up other threads. The pool has
    // no upper limit: it grows to the highest number of leases held at once.
    return Lease(*this, std::make_unique<SqliteConnection>(m_file));
}

void SqliteStorage::Return(std::unique_ptr<SqliteConnection> connection) {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(connection));
}

std::optional<std::int64_t> SqliteStorage::FindOrCreatePlayer(std::string_view kind, std::string_view titleId,
                                                              std::string_view id, bool create, std::int64_t nowMs) {
    auto db = Borrow();
    {
        auto find = db->Prepare("SELECT id FROM players WHERE kind=? AND title_id=? AND login_id=?");
        find.Bind(kind).Bind(titleId).Bind(id);
        // The common case of a returning player ends here without taking the write lock.
        if (find.Step()) return find.Int(0);
    }
    if (!create) return std::nullopt;
    // Two first logins of one device may race: the unique key keeps one player.
    auto insert = db->Prepare("INSERT INTO players(kind, title_id, login_id, created_ms) VALUES(?,?,?,?) "
                              "ON CONFLICT(kind, title_id, login_id) DO UPDATE SET kind=excluded.kind RETURNING id");
    // On a conflict the update writes kind back unchanged, just so that RETURNING yields the
    // existing player's id; DO NOTHING would give no row and end in the throw below. The existing
    // created_ms is kept.
    insert.Bind(kind).Bind(titleId).Bind(id).Bind(nowMs);
    if (!insert.Step()) throw StorageError("sqlite: player not created");
    return insert.Int(0);
}

void SqliteStorage::AddSession(std::int64_t player, std::string_view tokenHash, std::int64_t nowMs,
                               std::int64_t expiresMs) {
    auto db = Borrow();
    auto insert = db->Prepare("INSERT INTO sessions(token_hash, player_id, created_ms, expires_ms) VALUES(?,?,?,?)");
    // A single statement commits by itself, so no Transaction is needed. A token hash already
    // present or an unknown player breaks a constraint and throws.
    insert.Bind(tokenHash).Bind(player).Bind(nowMs).Bind(expiresMs).Step();
}

std::optional<std::int64_t> SqliteStorage::FindSession(std::string_view tokenHash, std::int64_t nowMs) {
    auto db = Borrow();
    // The comparison is strict: a session with expires_ms 1000 is found at 999 but no longer at
    // 1000. Expired rows are passed over, not deleted.
    auto find = db->Prepare("SELECT player_id FROM sessions WHERE token_hash=? AND expires_ms>?");
    find.Bind(tokenHash).Bind(nowMs);
    if (find.Step()) return find.Int(0);
    return std::nullopt;
}

void SqliteStorage::AddEvents(std::int64_t player, const std::vector<sdk::protocol::Event>& events,
                              std::int64_t nowMs) {
    auto db = Borrow();
    // The batch is stored whole or not at all, and costs one commit instead of one per event.
    SqliteConnection::Transaction transaction(*db);
    for (const auto& event : events) {
        // Declared inside the loop so that each pass ends with a reset and the next starts binding
        // at parameter 1 again.
        auto insert =
            db->Prepare("INSERT INTO events(player_id, event_id, value, client_ms, received_ms) VALUES(?,?,?,?,?)");
        insert.Bind(player).Bind(event.id);
        if (event.value) insert.Bind(static_cast<double>(*event.value));
        else insert.BindNull();
        insert.Bind(event.timeMs).Bind(nowMs).Step();
    }
    transaction.Commit();
}

std::int64_t SqliteStorage::CountEvents(std::int64_t player) {
    auto db = Borrow();
    auto count = db->Prepare("SELECT COUNT(*) FROM events WHERE player_id=?");
    count.Bind(player).Step();
    // COUNT gives exactly one row even when nothing matches, so the result of Step needs no check;
    // an unknown player yields 0.
    return count.Int(0);
}

std::optional<StoredSave> SqliteStorage::GetSave(std::int64_t player) {
    auto db = Borrow();
    auto find = db->Prepare("SELECT revision, data FROM saves WHERE player_id=? ORDER BY revision DESC LIMIT 1");
    find.Bind(player);
    if (!find.Step()) return std::nullopt;
    return StoredSave{find.Int(0), find.Text(1)};
}

SaveWriteResult SqliteStorage::PutSave(std::int64_t player, std::int64_t baseRevision, std::string_view data,
                                       std::int64_t level, std::int64_t floors, std::int64_t nowMs) {
    auto db = Borrow();
    // Covers the read of the newest revision as well as the writes, so two saves based on the same
    // revision cannot both be accepted.
    SqliteConnection::Transaction transaction(*db);
    std::int64_t newest = 0;
    {
        // MAX over no rows is NULL, turned into 0 here: a player's first save must come with base
        // revision 0 and becomes revision 1.
        auto find = db->Prepare("SELECT COALESCE(MAX(revision), 0) FROM saves WHERE player_id=?");
        find.Bind(player).Step();
        newest = find.Int(0);
    }
    // The caller's save was built on another revision, so nothing is written and the newest one is
    // reported back. Leaving without Commit rolls back and frees the write lock.
    if (newest != baseRevision) return {false, newest};
    const std::int64_t revision = newest + 1;
    db->Prepare("INSERT INTO saves(player_id, revision, data, saved_ms) VALUES(?,?,?,?)")
        .Bind(player)
        .Bind(revision)
        .Bind(data)
        .Bind(nowMs)
        .Step();
    // Keeps the last KeptSaveRevisions revisions. If that were 3, storing revision 8 would delete
    // 5 and below and leave 6, 7 and 8.
    db->Prepare("DELETE FROM saves WHERE player_id=? AND revision<=?")
        .Bind(player)
        .Bind(revision - sdk::protocol::KeptSaveRevisions)
        .Step();
    // Copies the progress onto the player row, where GetStats groups by it without reading save
    // data. Being in the same transaction, it matches the newest save.
    db->Prepare("UPDATE players SET level=?, floors=? WHERE id=?").Bind(level).Bind(floors).Bind(player).Step();
    transaction.Commit();
    return {true, revision};
}

std::int64_t SqliteStorage::CountSaveRevisions(std::int64_t player) {
    auto db = Borrow();
    // Counts the revisions still kept after pruning, not the saves ever made.
    auto count = db->Prepare("SELECT COUNT(*) FROM saves WHERE player_id=?");
    count.Bind(player).Step();
    return count.Int(0);
}

// The start time limits only the two per-day lists; the other figures cover all rows. The queries
// run without a common transaction, so a write between them can show in later figures and not in
// earlier ones.
Stats SqliteStorage::GetStats(std::int64_t sinceMs) {
    auto db = Borrow();
    Stats stats;
    auto pairs = [&](const char* sql, auto& out, bool bindSince) {
        auto query = db->Prepare(sql);
        if (bindSince) query.Bind(sinceMs);
        while (query.Step())
            out.emplace_back(query.Text(0), query.Int(1));
    };
    // Integer division turns milliseconds into the seconds that unixepoch expects, and days are in
    // UTC: 86400000 becomes 86400, which is 1970-01-02. Days without rows are absent from the
    // list, not zero.
    pairs("SELECT date(created_ms/1000, 'unixepoch') AS d, COUNT(*) FROM players WHERE created_ms>=? "
          "GROUP BY d ORDER BY d",
          stats.playersPerDay, true);
    pairs("SELECT date(created_ms/1000, 'unixepoch') AS d, COUNT(*) FROM sessions WHERE created_ms>=? "
          "GROUP BY d ORDER BY d",
          stats.sessionsPerDay, true);
    // Event ids with equal counts are ordered by id, so the cut at 20 does not vary between calls
    // on the same data.
    pairs("SELECT event_id, COUNT(*) AS n FROM events GROUP BY event_id ORDER BY n DESC, event_id LIMIT 20",
          stats.eventsById, false);
    auto spread = [&](const char* sql, std::map<std::int64_t, std::int64_t>& out) {
        auto query = db->Prepare(sql);
        while (query.Step())
            out[query.Int(0)] = query.Int(1);
    };
    // Players who have not saved yet are counted under 0, the column's default. GROUP BY returns
    // each level once, so no map entry is overwritten.
    spread("SELECT level, COUNT(*) FROM players GROUP BY level", stats.playersByLevel);
    spread("SELECT floors, COUNT(*) FROM players GROUP BY floors", stats.playersByFloors);
    auto total = [&](const char* sql) {
        auto query = db->Prepare(sql);
        query.Step();
        return query.Int(0);
    };
    stats.players = total("SELECT COUNT(*) FROM players");
    stats.events = total("SELECT COUNT(*) FROM events");
    return stats;
}

} // namespace server
