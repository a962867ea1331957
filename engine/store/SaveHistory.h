// The rolling backups kept beside the store's two copies: the last few saves a minute or
// more apart, one from just before each prestige, one a day for a week, and the damaged
// copies that failed to load, set aside until the player chooses. Each is a whole saved
// copy under a name that carries its kind and its time ("recent-20261223-163700"), so the
// set is bounded in count and each copy in size.
#pragma once

#include "engine/store/Storage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SaveHistory {
public:
    enum class Kind { Recent, Daily, Prestige, Damaged };

    struct Entry {
        std::string name;
        Kind kind = Kind::Recent;
        std::int64_t time = 0; // seconds since 1970-01-01 UTC
    };

    static constexpr int kRecentCount = 5;
    static constexpr std::int64_t kRecentSpacingSeconds = 60;
    static constexpr int kDailyCount = 7;
    static constexpr int kPrestigeCount = 5;
    static constexpr int kDamagedCount = 5;
    // A saved copy is a few kilobytes; a larger one is not kept, which bounds the whole set.
    static constexpr std::size_t kMaxCopyBytes = 64 * 1024;

    explicit SaveHistory(Storage& storage) : m_storage(storage) {}

    // After a save: a recent copy when the newest is a minute old or more, and the day's copy
    // when there is none for this day yet (UTC).
    void OnSaved(std::string_view bytes, std::int64_t now);
    // Keeps a copy of one kind now and returns its name ("" when it could not be kept); the
    // oldest of that kind beyond its count is removed. Two copies in one second get
    // consecutive seconds in their names.
    std::string Keep(Kind kind, std::string_view bytes, std::int64_t now);

    // Every kept copy, newest first.
    std::vector<Entry> List() const;
    std::optional<std::string> Read(std::string_view name) const { return m_storage.ReadKept(name); }

    static std::string NameOf(Kind kind, std::int64_t time);
    static std::optional<Entry> Parse(std::string_view name);

private:
    std::vector<Entry> OfKind(Kind kind) const; // newest first

    Storage& m_storage;
    bool m_failing = false;
};

} // namespace engine
