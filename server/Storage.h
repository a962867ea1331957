// Where the service keeps its players, sessions, analytics events and cloud saves.
// One interface, two back ends: SQLite (one file, one machine) and PostgreSQL (one
// database shared by several servers). Every method may be called from any request
// thread at once; a failure of the database throws StorageError, which the service
// answers with 503. Times are milliseconds since 1970 UTC on the server's clock.
#pragma once

#include "sdk/backend/ProtocolBodies.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredSave {
    std::int64_t revision = 0;
    std::string data; // the save's entries as JSON text (protocol's SaveData form)
};

struct SaveWriteResult {
    bool written = false;       // false: the save was not based on the newest revision
    std::int64_t revision = 0;  // the new revision, or the newer one that refused it
};

// Figures for the admin page.
struct Stats {
    std::vector<std::pair<std::string, std::int64_t>> playersPerDay;  // "YYYY-MM-DD", new players
    std::vector<std::pair<std::string, std::int64_t>> sessionsPerDay; // "YYYY-MM-DD", logins
    std::vector<std::pair<std::string, std::int64_t>> eventsById;     // most frequent first
    std::map<std::int64_t, std::int64_t> playersByLevel;              // level -> players
    std::map<std::int64_t, std::int64_t> playersByFloors;             // floors -> players
    std::int64_t players = 0;
    std::int64_t events = 0;
};

class Storage {
public:
    virtual ~Storage() = default;

    // The player who logs in with this identity. A new identity creates a player when
    // `create` is set, else there is none.
    virtual std::optional<std::int64_t> FindOrCreatePlayer(std::string_view kind, std::string_view titleId,
                                                           std::string_view id, bool create, std::int64_t nowMs) = 0;
    // Sessions are kept by the hash of their token only.
    virtual void AddSession(std::int64_t player, std::string_view tokenHash, std::int64_t nowMs,
                            std::int64_t expiresMs) = 0;
    // The player of an unexpired session.
    virtual std::optional<std::int64_t> FindSession(std::string_view tokenHash, std::int64_t nowMs) = 0;

    virtual void AddEvents(std::int64_t player, const std::vector<sdk::protocol::Event>& events,
                           std::int64_t nowMs) = 0;
    virtual std::int64_t CountEvents(std::int64_t player) = 0;

    // The newest save, if any.
    virtual std::optional<StoredSave> GetSave(std::int64_t player) = 0;
    // Writes a save as the revision after `baseRevision` when that is the newest one
    // (0: there is none yet); keeps the newest KeptSaveRevisions revisions. `level` and
    // `floors` are what the admin page charts.
    virtual SaveWriteResult PutSave(std::int64_t player, std::int64_t baseRevision, std::string_view data,
                                    std::int64_t level, std::int64_t floors, std::int64_t nowMs) = 0;
    virtual std::int64_t CountSaveRevisions(std::int64_t player) = 0;

    virtual Stats GetStats(std::int64_t sinceMs) = 0;
};

} // namespace server
