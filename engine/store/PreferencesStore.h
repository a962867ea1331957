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
#pragma once

#include "engine/store/MessageAuthenticator.h"
#include "engine/store/Storage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using PreferenceValue = std::variant<std::int32_t, double, bool>;

class PreferencesStore {
public:
    // Where Load found the values it holds.
    enum class LoadResult {
        NothingSaved, // no copy at all: the store starts empty
        Primary,      // the current copy
        Backup,       // the current copy was damaged or missing; the previous one was used
        Discarded,    // no usable copy: the store starts empty
    };

    PreferencesStore(std::unique_ptr<Storage> storage,
                     std::shared_ptr<const MessageAuthenticator> authenticator);

    // Replaces the values in memory with the saved ones. A damaged current copy gives one
    // warning line and the backup, else an empty store. Never fails.
    LoadResult Load();

    // The stored value, or the default when the key is absent or holds another type.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
    double GetDouble(std::string_view key, double defaultValue) const;
    bool GetBool(std::string_view key, bool defaultValue) const;

    // Writing a value replaces whatever the key held, of any type.
    void SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
    void SetDouble(std::string_view key, double value) { Set(key, value); }
    void SetBool(std::string_view key, bool value) { Set(key, value); }

    // Saves the values when they changed since the last Load or Flush. Returns whether
    // the storage holds them now; on failure the store stays dirty and a later Flush retries.
    bool Flush();
    // Whether the values differ from the current saved copy. After Load from the backup
    // the store is dirty, so that the next Flush replaces the damaged copy.
    bool IsDirty() const { return m_dirty; }

    // Visits every entry in increasing byte order of the keys.
    void ForEach(const std::function<void(std::string_view key, const PreferenceValue& value)>& visit) const;
    std::size_t Size() const { return m_values.size(); }

    // Removes every value (saved at the next Flush).
    void Clear();

private:
    using Values = std::map<std::string, PreferenceValue, std::less<>>;

    void Set(std::string_view key, PreferenceValue value);
    template <typename T> T Get(std::string_view key, T defaultValue) const;

    std::unique_ptr<Storage> m_storage;
    std::shared_ptr<const MessageAuthenticator> m_authenticator;
    Values m_values;
    bool m_dirty = false;
};

} // namespace engine
