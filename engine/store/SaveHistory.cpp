/*
 * Keeps dated copies of a save in the storage, with the kind and the UTC time written into each
 * name. The names serve as the index: List parses them back, newest first, and the other methods
 * rely on that order. Keep writes one copy and then removes those of its kind beyond its count.
 * OnSaved looks at the newest recent and daily copies and calls Keep for whichever is due.
 */
#include "engine/store/SaveHistory.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <chrono>
#include <charconv>

namespace engine {

namespace {

// Both arrays are indexed by the number of a Kind, and Parse turns the index back into a Kind, so
// their order must follow the enum.
constexpr std::string_view kKindNames[] = {"recent", "daily", "prestige", "damaged"};
constexpr int kCounts[] = {SaveHistory::kRecentCount, SaveHistory::kDailyCount, SaveHistory::kPrestigeCount,
                           SaveHistory::kDamagedCount};

// Days are UTC days since 1970, rounded down: 86399 is day 0, 86400 is day 1, and -1 is day -1
// rather than 0.
std::int64_t DayOf(std::int64_t time) {
    return std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{time}})
        .time_since_epoch()
        .count();
}

// The digits are checked first because from_chars accepts a minus sign for signed types, so "-5"
// would otherwise pass as a two-character field.
template <typename T> bool ParseDigits(std::string_view text, T& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string SaveHistory::NameOf(Kind kind, std::int64_t time) {
    using namespace std::chrono;
    const sys_seconds at{seconds{time}};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss clock{at - day};
    // The longest kind name has 8 characters and the dated part 16, so a name with a four-digit
    // year takes 24.
    char text[48];
    const int n = std::snprintf(text, sizeof text, "%s-%04d%02u%02u-%02d%02d%02d",
                                kKindNames[static_cast<int>(kind)].data(), static_cast<int>(date.year()),
                                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                                static_cast<int>(clock.seconds().count()));
    return std::string(text, static_cast<std::size_t>(n));
}

std::optional<SaveHistory::Entry> SaveHistory::Parse(std::string_view name) {
    using namespace std::chrono;
    for (int k = 0; k < 4; ++k) {
        const std::string_view kind = kKindNames[k];
        // The 16 characters are a dash, 8 date digits, a dash and 6 time digits; the exact size
        // refuses names with anything appended.
        if (!name.starts_with(kind) || name.size() != kind.size() + 16 || name[kind.size()] != '-' ||
            name[kind.size() + 9] != '-')
            continue;
        const std::string_view rest = name.substr(kind.size() + 1);
        int y = 0, hh = 0, mm = 0, ss = 0;
        unsigned mo = 0, d = 0;
        if (!ParseDigits(rest.substr(0, 4), y) || !ParseDigits(rest.substr(4, 2), mo) ||
            !ParseDigits(rest.substr(6, 2), d) || !ParseDigits(rest.substr(9, 2), hh) ||
            !ParseDigits(rest.substr(11, 2), mm) || !ParseDigits(rest.substr(13, 2), ss))
            return std::nullopt;
        const year_month_day date{year{y}, month{mo}, day{d}};
        // The digits alone could still spell a date that does not exist, such as 20230230, which
        // ok() refuses.
        if (!date.ok() || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
        const sys_seconds at = sys_days{date} + hours{hh} + minutes{mm} + seconds{ss};
        return Entry{std::string(name), static_cast<Kind>(k), at.time_since_epoch().count()};
    }
    return std::nullopt;
}

std::vector<SaveHistory::Entry> SaveHistory::List() const {
    std::vector<Entry> entries;
    // Names that Parse refuses are left out, so Keep never counts or removes them.
    for (const std::string& name : m_storage.KeptNames())
        if (std::optional<Entry> entry = Parse(name)) entries.push_back(std::move(*entry));
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time > b.time; });
    return entries;
}

std::vector<SaveHistory::Entry> SaveHistory::OfKind(Kind kind) const {
    std::vector<Entry> entries = List();
    std::erase_if(entries, [kind](const Entry& e) { return e.kind != kind; });
    return entries;
}

std::string SaveHistory::Keep(Kind kind, std::string_view bytes, std::int64_t now) {
    if (!m_storage.KeepsCopies() || bytes.size() > kMaxCopyBytes) return {};
    std::string name = NameOf(kind, now);
    // A name already taken moves the time on by a second, so two copies of one kind kept in the
    // same second both survive, the later one dated a second ahead.
    for (int tries = 0; tries < 60 && m_storage.ReadKept(name); ++tries) name = NameOf(kind, ++now);
    if (!m_storage.WriteKept(name, bytes)) {
        // Said once while backups fail; the save itself has succeeded.
        if (!m_failing) Log::Warning("Preferences: the backup " + name + " could not be written");
        m_failing = true;
        return {};
    }
    // A success rearms the warning, so a later run of failures is reported once again.
    m_failing = false;
    std::vector<Entry> entries = OfKind(kind);
    // The entries are newest first, so those past the count are the oldest. Removal comes after
    // the write, so a failed write costs no older copy.
    for (std::size_t i = static_cast<std::size_t>(kCounts[static_cast<int>(kind)]); i < entries.size(); ++i)
        m_storage.RemoveKept(entries[i].name);
    return name;
}

void SaveHistory::OnSaved(std::string_view bytes, std::int64_t now) {
    if (!m_storage.KeepsCopies()) return;
    const std::vector<Entry> entries = List();
    const auto newest = [&](Kind kind) {
        // The first match is the newest of its kind, because List sorts by time.
        const auto it = std::find_if(entries.begin(), entries.end(), [kind](const Entry& e) { return e.kind == kind; });
        return it == entries.end() ? std::optional<std::int64_t>() : std::optional<std::int64_t>(it->time);
    };
    // A clock set back (a newest copy "in the future") counts as a minute gone, so backups go on.
    const std::optional<std::int64_t> recent = newest(Kind::Recent);
    if (!recent || now - *recent >= kRecentSpacingSeconds || now < *recent) Keep(Kind::Recent, bytes, now);
    const std::optional<std::int64_t> daily = newest(Kind::Daily);
    // Compares days rather than elapsed time: saves at 23:59 and 00:01 UTC each get a daily copy,
    // and a clock set back to another day gets one too.
    if (!daily || DayOf(*daily) != DayOf(now)) Keep(Kind::Daily, bytes, now);
}

} // namespace engine
