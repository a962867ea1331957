// The preferences store: int32, double and bool values under case-sensitive keys, read
// with a default and written in memory; Flush saves them through a Storage, tagged by a
// MessageAuthenticator so that an edited or damaged copy is detected. Main thread only.
//
// Saved form, as bytes:
//   EggTowerPreferences 1\n
//   <type> <key length> <key> <value>\n        one entry per key, keys in increasing byte order
//   mac <tag>\n
// <type> is "i" (int32 in decimal), "d" (double: the 16 lowercase hex digits of its IEEE-754
// bits, so -0, subnormals, infinities and NaN payloads come back bit for bit) or "b" (bool:
// 0 or 1). <key length> is the key's size in bytes in decimal, and the key bytes follow raw,
// so a key may hold any byte, spaces and newlines included. <tag> is the authenticator's tag
// of every byte before "mac ". A copy that departs from this form in any way is rejected
// whole; a store never holds a mix of two copies.
//
// Values: a non-finite double is never stored, and a rule (set by the game) says which
// values each key may hold. A value the rule refuses is not written; a loaded copy that
// holds one is treated as damaged (the backup, else the copy without those keys).
//
// Trust: every write is read back and compared, a mismatch being a failed save; a copy that
// fails to load is set aside as "damaged-<time>" before anything can replace it; and each
// save feeds the rolling backups of SaveHistory.
#pragma once

#include "engine/store/MessageAuthenticator.h"
#include "engine/store/SaveHistory.h"
#include "engine/store/Storage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

using PreferenceValue = std::variant<std::int32_t, double, bool>;
using PreferenceEntries = std::map<std::string, PreferenceValue, std::less<>>;

class PreferencesStore {
public:
    // Where Load found the values it holds.
    enum class LoadResult {
        NothingSaved, // no copy at all: the store starts empty
        Primary,      // the current copy
        Backup,       // the current copy was damaged or missing; the previous one was used
        Discarded,    // no usable copy: the store starts empty
        Repaired,     // no copy held only sound values: the keys with unsound ones were dropped
    };

    // Whether a value may be held under a key. Non-finite doubles are refused before it is asked.
    using ValueRule = std::function<bool(std::string_view key, const PreferenceValue& value)>;

    PreferencesStore(std::unique_ptr<Storage> storage,
                     std::shared_ptr<const MessageAuthenticator> authenticator);

    // Replaces the values in memory with the saved ones. A damaged current copy gives one
    // warning line and the backup, else an empty store. Never fails.
    LoadResult Load();

    // Installs the rule and applies it to the values held now, as Load would: when some are
    // refused, the backup copy if it is sound, else the same values without the refused keys.
    LoadResult SetRule(ValueRule rule);

    // The stored value, or the default when the key is absent or holds another type.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
    double GetDouble(std::string_view key, double defaultValue) const;
    bool GetBool(std::string_view key, bool defaultValue) const;

    // Writing a value replaces whatever the key held, of any type. A non-finite double or a
    // value the rule refuses is not written: the key keeps its value, one warning per key.
    void SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
    void SetDouble(std::string_view key, double value) { Set(key, value); }
    void SetBool(std::string_view key, bool value) { Set(key, value); }

    // Saves the values when they changed since the last Load or Flush. Returns whether
    // the storage holds them now; on failure the store stays dirty and a later Flush retries.
    bool Flush();
    // Whether the values differ from the current saved copy. After Load from the backup
    // the store is dirty, so that the next Flush replaces the damaged copy.
    bool IsDirty() const { return m_dirty; }
    // Whether a flush at the end of a frame should try: dirty, and not failed since the last
    // change. After a failed flush the store waits for the next save point (a new value)
    // instead of failing again every frame.
    bool FlushDue() const { return m_dirty && !m_waitForChange; }
    // Whether the last flush failed, and the storage's reason ("" while saving works).
    bool SavingFails() const { return m_savingFails; }
    const std::string& SaveError() const { return m_saveError; }

    // Visits every entry in increasing byte order of the keys.
    void ForEach(const std::function<void(std::string_view key, const PreferenceValue& value)>& visit) const;
    std::size_t Size() const { return m_values.size(); }

    // Removes every value (saved at the next Flush).
    void Clear();

    // The device's clock for the backups' times, in seconds since 1970 (the system clock
    // unless set; tests set their own).
    void SetWallClock(std::function<std::int64_t()> clock) { m_wallClock = std::move(clock); }
    std::int64_t WallClock() const;
    // The rolling backups beside the two copies.
    SaveHistory& History() { return m_history; }
    const SaveHistory& History() const { return m_history; }
    // Keeps the values held now as a backup of `kind` (a prestige's, just before it).
    bool KeepBackup(SaveHistory::Kind kind);
    // Replaces the values held with those of a kept copy, after keeping the values held now
    // as a recent backup (so a restore can be undone). False when the copy cannot be read.
    bool RestoreBackup(std::string_view name);

    // The values held now in the saved form (what Flush would write).
    std::string SavedForm() const;
    // The values of a saved copy (a backup, an imported one) without taking them: none when
    // the copy is damaged, not ours or holds values the game cannot reach (`why` says which).
    std::optional<PreferenceEntries> ReadCopy(std::string_view bytes, std::string* why = nullptr) const;
    // Takes the values of a saved copy, after keeping the values held now as a recent backup.
    // False (nothing changed) when the copy cannot be read.
    bool Adopt(std::string_view bytes);

private:
    using Values = PreferenceEntries;

    void Set(std::string_view key, PreferenceValue value);
    template <typename T> T Get(std::string_view key, T defaultValue) const;
    bool Sound(std::string_view key, const PreferenceValue& value) const;
    std::vector<std::string> Unsound(const Values& values) const;
    LoadResult Enforce(LoadResult found);
    // Keeps a copy that failed to load as a damaged backup; returns its name ("" if not kept).
    std::string SetAside(std::string_view bytes, bool isPrimary);

    std::unique_ptr<Storage> m_storage;
    std::unique_ptr<Storage> m_noStorage; // stands in when none was given, for the history
    SaveHistory m_history;
    std::function<std::int64_t()> m_wallClock;
    std::shared_ptr<const MessageAuthenticator> m_authenticator;
    ValueRule m_rule;
    Values m_values;
    std::set<std::string, std::less<>> m_refusedKeys; // warned about once each
    std::string m_saveError;
    bool m_dirty = false;
    bool m_waitForChange = false;
    bool m_savingFails = false;
};

} // namespace engine
