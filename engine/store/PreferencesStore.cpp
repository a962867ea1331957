/*
 * Holds typed preference values in a sorted map and saves them as lines of text followed by a
 * keyed tag. Encode writes that form, and Decode accepts only bytes whose tag matches and whose
 * spelling is the writer's own. Load tries the primary copy, then the backup, and passes what it
 * finds through Enforce, which replaces or drops values that are refused. Set, Adopt and Clear
 * change the map in memory and raise m_dirty; Flush writes it as the primary copy, reads it back
 * and then tells the history.
 */
#include "engine/store/PreferencesStore.h"

#include "engine/log/Log.h"
#include "engine/math/BitCast.h"
#include "engine/store/MemoryStorage.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

namespace engine {

namespace {

constexpr std::string_view kHeader = "EggTowerPreferences 1\n";
constexpr std::string_view kHeaderName = "EggTowerPreferences ";
constexpr std::string_view kMacPrefix = "mac ";
constexpr char kHexDigits[] = "0123456789abcdef";

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

template <typename T> void AppendDecimal(std::string& out, T value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

// Writes the 64 bits as 16 hex digits, highest first, so a double reads back bit for bit with no
// rounding: 1.0 becomes 3ff0000000000000.
void AppendDoubleBits(std::string& out, double value) {
    const auto bits = BitCast<std::uint64_t>(value);
    for (int shift = 60; shift >= 0; shift -= 4)
        out.push_back(kHexDigits[(bits >> shift) & 0xf]);
}

// Reads a decimal integer in its one spelling that the writer produces: no plus sign, no
// leading zero, no "-0", and within the type's range (from_chars reports overflow).
template <typename T> std::optional<T> ParseCanonicalDecimal(std::string_view text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    if (text.front() == '+') return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Writing the value again and comparing catches other spellings that from_chars accepts: "007"
    // parses as 7, is written as "7" and is refused.
    std::string canonical;
    AppendDecimal(canonical, value);
    if (canonical != text) return std::nullopt;
    return value;
}

std::optional<double> ParseDoubleBits(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t bits = 0;
    for (char c : text) {
        if (!IsLowerHex(c)) return std::nullopt;
        bits = (bits << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return BitCast<double>(bits);
}

// Writes one entry after another in the map's key order, which Decode requires. The int 42 under
// "score" gives "i 5 score 42"; the length lets a key hold spaces and newlines.
std::string Encode(const std::map<std::string, PreferenceValue, std::less<>>& values,
                   const MessageAuthenticator& authenticator) {
    std::string out(kHeader);
    for (const auto& [key, value] : values) {
        const char type = std::holds_alternative<std::int32_t>(value) ? 'i'
                          : std::holds_alternative<double>(value)     ? 'd'
                                                                      : 'b';
        out.push_back(type);
        out.push_back(' ');
        AppendDecimal(out, key.size());
        out.push_back(' ');
        out.append(key);
        out.push_back(' ');
        if (const auto* i = std::get_if<std::int32_t>(&value))
            AppendDecimal(out, *i);
        else if (const auto* d = std::get_if<double>(&value))
            AppendDoubleBits(out, *d);
        else
            out.push_back(std::get<bool>(value) ? '1' : '0');
        out.push_back('\n');
    }
    // The tag covers the header and every entry with its newline, but not the mac line itself.
    // Decode cuts its body at the same place.
    const std::string tag = authenticator.Tag(out);
    out.append(kMacPrefix);
    out.append(tag);
    out.push_back('\n');
    return out;
}

// Decodes one saved copy. On failure returns false with a short reason (never the data).
bool Decode(std::string_view bytes, const MessageAuthenticator& authenticator,
            std::map<std::string, PreferenceValue, std::less<>>& out, std::string& why) {
    out.clear();
    if (bytes.empty()) {
        why = "empty";
        return false;
    }
    if (bytes.back() != '\n') {
        why = "incomplete last line";
        return false;
    }
    // The tag is the last line; the key bytes before it may hold anything, newlines included.
    const std::size_t previousNewline =
        bytes.size() >= 2 ? bytes.rfind('\n', bytes.size() - 2) : std::string_view::npos;
    // The search above starts at size - 2 to step over the final newline. With no earlier newline,
    // the only line starts at 0 and the body is empty.
    const std::size_t macLine = previousNewline == std::string_view::npos ? 0 : previousNewline + 1;
    const std::string_view lastLine = bytes.substr(macLine, bytes.size() - 1 - macLine);
    if (!lastLine.starts_with(kMacPrefix)) {
        why = "no MAC line";
        return false;
    }
    const std::string_view tag = lastLine.substr(kMacPrefix.size());
    if (tag.empty() || tag.size() > 1024) {
        why = "malformed MAC";
        return false;
    }
    for (char c : tag)
        if (!IsLowerHex(c)) {
            why = "malformed MAC";
            return false;
        }
    const std::string_view body = bytes.substr(0, macLine);
    if (!authenticator.Verify(body, tag)) {
        why = "MAC mismatch";
        return false;
    }

    // The tag matched, yet the body is parsed as if it came from anywhere: every read is bounds-checked.
    if (!body.starts_with(kHeader)) {
        why = body.starts_with(kHeaderName) ? "unsupported version" : "not a preferences file";
        return false;
    }
    std::size_t at = kHeader.size();
    // A failed entry also clears the entries decoded before it, so the caller does not get half a
    // copy.
    const auto fail = [&](std::size_t offset) {
        why = "bad entry at byte " + std::to_string(offset);
        out.clear();
        return false;
    };
    const std::string* previousKey = nullptr;
    while (at < body.size()) {
        const std::size_t entryStart = at;
        // "<type> <length> "
        if (body.size() - at < 2) return fail(entryStart);
        const char type = body[at];
        if ((type != 'i' && type != 'd' && type != 'b') || body[at + 1] != ' ') return fail(entryStart);
        at += 2;
        const std::size_t lengthEnd = body.find(' ', at);
        if (lengthEnd == std::string_view::npos) return fail(entryStart);
        const auto keyLength = ParseCanonicalDecimal<std::uint64_t>(body.substr(at, lengthEnd - at));
        at = lengthEnd + 1;
        // "<key> " — the length is checked against what is left before anything is allocated.
        if (!keyLength || *keyLength >= body.size() - at) return fail(entryStart);
        // The length is less than what is left, so at least one byte follows the key and body[at]
        // below is in range.
        const std::string_view key = body.substr(at, static_cast<std::size_t>(*keyLength));
        at += key.size();
        if (body[at] != ' ') return fail(entryStart);
        ++at;
        // "<value>\n"
        const std::size_t valueEnd = body.find('\n', at);
        if (valueEnd == std::string_view::npos) return fail(entryStart);
        const std::string_view text = body.substr(at, valueEnd - at);
        at = valueEnd + 1;

        PreferenceValue value;
        if (type == 'i') {
            const auto i = ParseCanonicalDecimal<std::int32_t>(text);
            if (!i) return fail(entryStart);
            value = *i;
        } else if (type == 'd') {
            const auto d = ParseDoubleBits(text);
            if (!d) return fail(entryStart);
            value = *d;
        } else {
            if (text != "0" && text != "1") return fail(entryStart);
            value = text == "1";
        }
        // Keys come in strictly increasing order, which also rules out repeats.
        if (previousKey && !(*previousKey < key)) return fail(entryStart);
        // previousKey points at the key inside the map, which stays in place as more entries are
        // added. The hint fits because keys arrive in order.
        previousKey = &out.emplace_hint(out.end(), std::string(key), value)->first;
    }
    return true;
}

// Compares doubles by their bits, as they are saved: 0.0 and -0.0 count as different although ==
// calls them equal.
bool SameValue(const PreferenceValue& a, const PreferenceValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* d = std::get_if<double>(&a))
        return BitCast<std::uint64_t>(*d) == BitCast<std::uint64_t>(std::get<double>(b));
    return a == b;
}

} // namespace

// Without a storage the history works on a private MemoryStorage, so m_history has something to
// use, while Load and Flush still test m_storage. Both m_noStorage and m_history read m_storage,
// so it must be initialised before them.
PreferencesStore::PreferencesStore(std::unique_ptr<Storage> storage,
                                   std::shared_ptr<const MessageAuthenticator> authenticator)
    : m_storage(std::move(storage)),
      m_noStorage(m_storage ? nullptr : std::make_unique<MemoryStorage>()),
      m_history(m_storage ? *m_storage : *m_noStorage),
      m_authenticator(std::move(authenticator)) {
    if (!m_storage || !m_authenticator)
        Log::Error("Preferences: no storage or authenticator; values will not be saved");
}

// Tries the primary copy, then the backup. A primary that does not decode is set aside before the
// backup is read. A missing primary alone does not count as a fresh start: with a backup present
// it is taken for an interrupted save.
PreferencesStore::LoadResult PreferencesStore::Load() {
    m_values.clear();
    m_dirty = false;
    if (!m_storage || !m_authenticator) return LoadResult::NothingSaved;

    std::string primaryWhy;
    const std::optional<std::string> primary = m_storage->ReadPrimary();
    if (primary) {
        if (Decode(*primary, *m_authenticator, m_values, primaryWhy)) return Enforce(LoadResult::Primary);
    }
    const std::string primaryKept = primary ? SetAside(*primary, true) : std::string();

    const std::optional<std::string> backup = m_storage->ReadBackup();
    if (!primary && !backup) return LoadResult::NothingSaved;

    std::string backupWhy;
    const bool backupGood = backup && Decode(*backup, *m_authenticator, m_values, backupWhy);
    const std::string backupKept = backup && !backupGood ? SetAside(*backup, false) : std::string();
    // One line says what happened to both copies.
    std::string line = primary ? "Preferences: the saved copy is damaged (" + primaryWhy + ")"
                               : std::string("Preferences: the saved copy is missing (an interrupted save)");
    if (!primaryKept.empty()) line += " and is kept as " + primaryKept;
    if (backupGood) {
        line += "; using the backup copy";
        if (primary)
            Log::Warning(line);
        else
            Log::Info(line);
        // The values came from the backup, so the next Flush must write them as the primary even
        // if nothing changes.
        m_dirty = true;
        return Enforce(LoadResult::Backup);
    }
    line += backup ? " and so is the backup copy (" + backupWhy + ")"
                   : std::string(" and there is no backup copy");
    if (!backupKept.empty()) line += ", kept as " + backupKept;
    line += "; starting with empty preferences";
    Log::Warning(line);
    return LoadResult::Discarded;
}

bool PreferencesStore::Sound(std::string_view key, const PreferenceValue& value) const {
    // NaN and infinities are refused with or without a rule. ParseDoubleBits lets them through, so
    // those in a loaded copy are caught here.
    if (const auto* d = std::get_if<double>(&value); d && !std::isfinite(*d)) return false;
    return !m_rule || m_rule(key, value);
}

std::vector<std::string> PreferencesStore::Unsound(const Values& values) const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values)
        if (!Sound(key, value)) keys.push_back(key);
    return keys;
}

// Returns found unchanged when all values pass. Otherwise a primary is set aside and a sound
// backup replaces the whole map; failing that, only the refused keys go. With three values, one of
// them refused, and no sound backup, two stay and the result is Repaired. When the values came
// from the backup, the refused keys are dropped at once, as there is no further copy to try.
PreferencesStore::LoadResult PreferencesStore::Enforce(LoadResult found) {
    const std::vector<std::string> refused = Unsound(m_values);
    if (refused.empty()) return found;
    std::string names;
    for (const std::string& key : refused) names += (names.empty() ? "\"" : ", \"") + key + "\"";
    std::string line = "Preferences: the saved copy holds values the game cannot reach (" + names + ")";
    // Such a copy counts as damaged: it is set aside, and the backup takes its place when it
    // is sound itself.
    if (found == LoadResult::Primary && m_storage && m_authenticator) {
        if (const std::optional<std::string> primary = m_storage->ReadPrimary())
            if (const std::string kept = SetAside(*primary, true); !kept.empty()) line += " and is kept as " + kept;
        if (const std::optional<std::string> backup = m_storage->ReadBackup()) {
            Values values;
            std::string why;
            if (Decode(*backup, *m_authenticator, values, why) && Unsound(values).empty()) {
                m_values = std::move(values);
                m_dirty = true;
                Log::Warning(line + "; using the backup copy");
                return LoadResult::Backup;
            }
        }
    }
    for (const std::string& key : refused) m_values.erase(key);
    m_dirty = true;
    Log::Warning(line + "; they start from their defaults");
    return LoadResult::Repaired;
}

// Checks the values already held, so a rule given after Load still applies to them. Primary as the
// result means here that every held value passed.
PreferencesStore::LoadResult PreferencesStore::SetRule(ValueRule rule) {
    m_rule = std::move(rule);
    return Enforce(LoadResult::Primary);
}

template <typename T> T PreferencesStore::Get(std::string_view key, T defaultValue) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    // A value of another type counts as missing and is not converted: GetDouble on a stored int
    // returns the default.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

std::int32_t PreferencesStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return Get<std::int32_t>(key, defaultValue);
}

double PreferencesStore::GetDouble(std::string_view key, double defaultValue) const {
    return Get<double>(key, defaultValue);
}

bool PreferencesStore::GetBool(std::string_view key, bool defaultValue) const {
    return Get<bool>(key, defaultValue);
}

void PreferencesStore::Set(std::string_view key, PreferenceValue value) {
    if (!Sound(key, value)) {
        // Logs only the first refusal of a key, so a value that is set again and again does not
        // fill the log.
        if (m_refusedKeys.find(key) == m_refusedKeys.end()) {
            m_refusedKeys.emplace(key);
            Log::Warning("Preferences: refused a value for \"" + std::string(key) +
                         "\" that the game cannot reach; the key keeps its value");
        }
        return;
    }
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        m_values.emplace(std::string(key), value);
    } else {
        // Returning here also leaves m_waitForChange as it was, so setting the same value again is
        // not a new save point.
        if (SameValue(it->second, value)) return; // unchanged: nothing to save
        it->second = value;
    }
    m_dirty = true;
    m_waitForChange = false; // a new save point: a failed save may be tried again
}

std::string PreferencesStore::SetAside(std::string_view bytes, bool isPrimary) {
    std::string name;
    // The same damaged bytes are kept once, however often a start finds them.
    for (const SaveHistory::Entry& entry : m_history.List())
        if (entry.kind == SaveHistory::Kind::Damaged && m_history.Read(entry.name) == bytes) name = entry.name;
    if (name.empty()) name = m_history.Keep(SaveHistory::Kind::Damaged, bytes, WallClock());
    // The bytes could not be kept, so the primary stays where it is: removing it would lose them.
    if (name.empty()) return {};
    // Kept aside, the damaged current copy goes, so that the next save keeps the good backup.
    if (isPrimary) m_storage->RemovePrimary();
    return name;
}

std::int64_t PreferencesStore::WallClock() const {
    if (m_wallClock) return m_wallClock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Keeps the values held in memory, including changes not flushed yet. m_dirty stays as it was, so
// this does not take the place of a Flush.
bool PreferencesStore::KeepBackup(SaveHistory::Kind kind) {
    if (!m_authenticator) return false;
    return !m_history.Keep(kind, Encode(m_values, *m_authenticator), WallClock()).empty();
}

// The copy is checked here to have a reason for the log, and Adopt then decodes it again. The
// restored values become the primary copy only at the next Flush.
bool PreferencesStore::RestoreBackup(std::string_view name) {
    const std::optional<std::string> bytes = m_history.Read(name);
    std::string why;
    if (!bytes || !ReadCopy(*bytes, &why)) {
        Log::Warning("Preferences: the backup " + std::string(name) + " cannot be restored" +
                     (why.empty() ? std::string() : " (" + why + ")"));
        return false;
    }
    return Adopt(*bytes);
}

std::string PreferencesStore::SavedForm() const {
    return m_authenticator ? Encode(m_values, *m_authenticator) : std::string();
}

// Decodes and checks a copy without touching the values held. why may be null; it is filled for a
// bad copy, but not when there is no authenticator.
std::optional<PreferenceEntries> PreferencesStore::ReadCopy(std::string_view bytes, std::string* why) const {
    if (!m_authenticator) return std::nullopt;
    Values values;
    std::string reason;
    if (!Decode(bytes, *m_authenticator, values, reason)) {
        if (why) *why = reason;
        return std::nullopt;
    }
    if (!Unsound(values).empty()) {
        if (why) *why = "values the game cannot reach";
        return std::nullopt;
    }
    return values;
}

bool PreferencesStore::Adopt(std::string_view bytes) {
    std::optional<Values> values = ReadCopy(bytes);
    if (!values) return false;
    // Keeps the present values before they are replaced, so that they can be restored from the
    // history. m_authenticator is set here, or ReadCopy would have returned nothing.
    m_history.Keep(SaveHistory::Kind::Recent, Encode(m_values, *m_authenticator), WallClock());
    m_values = std::move(*values);
    m_dirty = true;
    m_waitForChange = false;
    return true;
}

// With nothing changed it returns true at once, even without a storage. A failure leaves m_dirty
// set, so the next call tries again; m_waitForChange is set here but not tested.
bool PreferencesStore::Flush() {
    if (!m_dirty) return true;
    std::string bytes = m_storage && m_authenticator ? Encode(m_values, *m_authenticator) : std::string();
    bool written = m_storage && m_authenticator && m_storage->Write(bytes);
    std::string why;
    if (written) {
        // What the storage holds now must be what was written: a disk or a program that
        // changed it makes this a failed save, and the backup still holds the previous one.
        const std::optional<std::string> back = m_storage->ReadPrimary();
        // Write can report success and still fail here: with garbled writes MemoryStorage turns
        // the final newline into '*', so the comparison differs.
        if (!back || *back != bytes) {
            written = false;
            why = "the saved copy reads back differently from what was written";
        }
    } else {
        why = m_storage ? m_storage->LastError() : std::string("no storage");
    }
    if (!written) {
        // One line when saving starts to fail or fails for a new reason, not one per attempt.
        if (!m_savingFails || why != m_saveError) Log::Error("Preferences: progress cannot be saved: " + why);
        m_savingFails = true;
        m_saveError = why;
        m_waitForChange = true;
        return false;
    }
    if (m_savingFails) Log::Info("Preferences: saving works again");
    m_savingFails = false;
    m_saveError.clear();
    m_waitForChange = false;
    m_dirty = false;
    // Comes after the read-back, so the history is told only of bytes that the storage returned
    // unchanged.
    m_history.OnSaved(bytes, WallClock());
    return true;
}

// Visits in key order. The key and value passed belong to m_values, so visit must not call Clear,
// Load or anything else that replaces the map.
void PreferencesStore::ForEach(
    const std::function<void(std::string_view key, const PreferenceValue& value)>& visit) const {
    for (const auto& [key, value] : m_values)
        visit(key, value);
}

// An already empty map returns early and needs no save. Otherwise the next Flush writes the header
// and the tag with no entries between them.
void PreferencesStore::Clear() {
    if (m_values.empty()) return;
    m_values.clear();
    m_dirty = true;
    m_waitForChange = false;
}

} // namespace engine
