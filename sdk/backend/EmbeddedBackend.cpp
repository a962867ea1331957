/*
 * Signs players in against a set of account lines held in memory and kept in a text file, with no
 * network involved. The constructor reads the file into the set; a login turns kind, title and id
 * into one line, looks it up and, when allowed, adds a missing one to the file and the set.
 * Answers go to the main-thread queue as closures, and the logged-in flag is raised by the queued
 * success itself, so a time request made before that closure runs is refused. After a storage
 * failure the set alone serves the rest of the run.
 */
#include "sdk/backend/EmbeddedBackend.h"

#include "engine/app/DataFile.h"
#include "engine/log/Log.h"
#include "engine/loop/MainThreadQueue.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

namespace sdk {

namespace {

// These words are the first field of a stored line, so changing one makes ParseAccountLine drop
// the accounts already saved under it.
constexpr std::string_view AndroidKind = "android";
constexpr std::string_view IOSKind = "ios";
constexpr std::string_view CustomKind = "custom";

ServerTime SystemNow() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Identifiers come from the device or the player's machine and are not trusted: they
// must be short and free of control characters, and are only ever stored escaped.
bool IsAcceptableId(std::string_view id) {
    // The limit counts bytes, not characters, so an id in multi-byte UTF-8 reaches it sooner.
    if (id.empty() || id.size() > EmbeddedBackend::MaxIdBytes) return false;
    for (const char c : id) {
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and fall below
        // 0x20; the cast keeps UTF-8 bytes acceptable.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool IsPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// Percent-encodes every byte but letters, digits and "-_.:", so a stored field never
// holds a separator, a line break or a path character.
std::string Escape(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        if (IsPlain(c)) {
            out += c;
        } else {
            // Unsigned, so that the shift gives an index from 0 to 15: byte 0xE9 becomes %E9 and a
            // space becomes %20. The percent sign is not plain either and becomes %25, which keeps
            // the encoding reversible.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

// Lower-case digits are read too, though Escape writes upper case; -1 marks a character that is no
// hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            // Escape would have encoded this byte, so finding it raw means the field was not
            // written by Escape.
            if (!IsPlain(text[i])) return std::nullopt;
            out += text[i];
            continue;
        }
        // Both digits must be there: for a text that is just %4, i + 2 equals the size and the
        // field is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For %2F this is 2 * 16 + 15 = 47, the slash.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Builds the text that is both the key in m_accounts and the line in the file. The two tabs stay
// unambiguous because Escape turns a tab inside a field into %09; kind goes in raw, being one of
// the three constants by then.
std::string AccountLine(std::string_view kind, std::string_view titleId, std::string_view id) {
    std::string line(kind);
    line += '\t';
    line += Escape(titleId);
    line += '\t';
    line += Escape(id);
    return line;
}

// A stored line back in the form AccountLine writes, or nothing when it is damaged.
// Thousands of accounts are a few hundred kilobytes; a file far larger is not ours.
constexpr std::uintmax_t kMaxAccountsBytes = 16 * 1024 * 1024;

std::optional<std::string> ParseAccountLine(std::string_view line) {
    const auto first = line.find('\t');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = line.find('\t', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto kind = line.substr(0, first);
    if (kind != AndroidKind && kind != IOSKind && kind != CustomKind) return std::nullopt;
    // With "ios", a tab, "EggTower", a tab and an id, first is 3 and second is 12, so the title is
    // the 12 - 3 - 1 = 8 bytes from index 4. A third tab would land in the id, where Unescape
    // refuses it.
    const auto title = Unescape(line.substr(first + 1, second - first - 1));
    const auto id = Unescape(line.substr(second + 1));
    if (!title || !id || !IsAcceptableId(*title) || !IsAcceptableId(*id)) return std::nullopt;
    // Encoding again gives one spelling per account: an id stored with %2d comes back with a plain
    // hyphen, so Login, which compares whole lines, still finds it.
    return AccountLine(kind, *title, *id);
}

} // namespace

EmbeddedBackend::EmbeddedBackend(engine::MainThreadQueue& queue, std::filesystem::path folder, Clock clock)
    : m_queue(queue), m_folder(std::move(folder)), m_clock(clock ? std::move(clock) : Clock(SystemNow)) {
    LoadAccounts();
}

void EmbeddedBackend::LoginWithAndroidDeviceId(const std::string& titleId, const std::string& deviceId,
                                               bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login(AndroidKind, "LoginWithAndroidDeviceId", "device id", titleId, deviceId, createAccount,
          std::move(onSuccess), std::move(onError));
}

void EmbeddedBackend::LoginWithIOSDeviceId(const std::string& titleId, const std::string& deviceId,
                                           bool createAccount, OnSuccess onSuccess, OnError onError) {
    Login(IOSKind, "LoginWithIOSDeviceId", "device id", titleId, deviceId, createAccount,
          std::move(onSuccess), std::move(onError));
}

void EmbeddedBackend::LoginWithCustomId(const std::string& customId, bool createAccount, OnSuccess onSuccess,
                                        OnError onError) {
    Login(CustomKind, "LoginWithCustomId", "custom id", std::string(), customId, createAccount,
          std::move(onSuccess), std::move(onError));
}

void EmbeddedBackend::GetServerTime(OnTime onTime, OnError onError) {
    if (!m_session->loggedIn) {
        Fail(std::move(onError), MakeBackendError("GetServerTime", std::string(NotLoggedIn),
                                                  "Log in successfully before asking for the server time."));
        return;
    }
    const ServerTime now = m_clock();
    m_queue.Post([onTime = std::move(onTime), now] {
        if (onTime) onTime(now);
    });
}

void EmbeddedBackend::Login(std::string_view kind, std::string_view request, std::string_view idName,
                            const std::string& titleId, const std::string& id, bool createAccount,
                            OnSuccess onSuccess, OnError onError) {
    // An empty title, as LoginWithCustomId passes, stands for the backend's current title.
    const std::string& title = titleId.empty() ? m_titleId : titleId;
    if (!IsAcceptableId(title)) {
        Fail(std::move(onError), MakeBackendError(request, "invalid title id",
                                                  "A title id is 1 to 128 bytes with no control character."));
        return;
    }
    if (!IsAcceptableId(id)) {
        Fail(std::move(onError), MakeBackendError(request, "invalid " + std::string(idName),
                                                  "An id is 1 to 128 bytes with no control character."));
        return;
    }
    // Kind and title are part of the key, so the same id under another title or kind is a separate
    // account.
    auto line = AccountLine(kind, title, id);
    if (!m_accounts.contains(line)) {
        if (!createAccount) {
            Fail(std::move(onError), MakeBackendError(request, "account not found",
                                                      "No account has this " + std::string(idName) +
                                                          " and createAccount was false."));
            return;
        }
        // Written before the insert because the insert moves the line away. A failed write does
        // not stop the login; the account then lives in the set alone.
        StoreAccount(line);
        m_accounts.insert(std::move(line));
    }
    m_queue.Post([session = m_session, onSuccess = std::move(onSuccess)] {
        session->loggedIn = true;
        if (onSuccess) onSuccess();
    });
}

void EmbeddedBackend::Fail(OnError onError, BackendError error) {
    m_queue.Post([onError = std::move(onError), error = std::move(error)] {
        if (onError) onError(error);
    });
}

void EmbeddedBackend::LoadAccounts() {
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) {
        m_storageFailed = true;
        engine::Log::Warning("EmbeddedBackend: cannot create \"" + m_folder.string() +
                             "\": " + error.message() + "; new accounts last only for this run");
        return;
    }
    const auto path = AccountsFile();
    std::string why;
    const std::optional<std::string> bytes = engine::ReadDataFile(path, kMaxAccountsBytes, why);
    // No bytes and no reason is not counted as a storage failure: the set stays empty and new
    // accounts are still written to the file.
    if (!bytes) {
        if (!why.empty()) {
            // Not ours to read or to append to: accounts last only for this run.
            m_storageFailed = true;
            engine::Log::Warning("EmbeddedBackend: \"" + path.string() + "\" is " + why +
                                 "; new accounts last only for this run");
        }
        return;
    }
    int damaged = 0;
    std::istringstream in(*bytes);
    std::string line;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of a CRLF line in place, and Unescape would refuse it
        // as part of the id.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        if (auto account = ParseAccountLine(line))
            m_accounts.insert(std::move(*account));
        else
            ++damaged;
    }
    if (damaged > 0)
        engine::Log::Warning("EmbeddedBackend: skipped " + std::to_string(damaged) +
                             " damaged line(s) in \"" + path.string() + "\"");
}

void EmbeddedBackend::StoreAccount(const std::string& line) {
    if (m_storageFailed) return;
    const auto path = AccountsFile();
    std::error_code error;
    // An empty file counts as fresh too, so the header line goes in ahead of the first account and
    // is not repeated for later ones.
    const bool fresh = !std::filesystem::exists(path, error) || std::filesystem::file_size(path, error) == 0;
    // Append mode keeps the earlier accounts, and binary mode keeps a bare newline as the line end
    // on Windows as well.
    std::ofstream out(path, std::ios::out | std::ios::app | std::ios::binary);
    if (out && fresh) out << "# Egg Tower accounts: kind<TAB>title id<TAB>account id, ids percent-encoded\n";
    if (out) out << line << '\n';
    // Flushed before the test below, because a full disk may show up only when the buffer is
    // written out.
    out.flush();
    if (!out) {
        // From here on StoreAccount returns at once, so the warning is not repeated for every new
        // account.
        m_storageFailed = true;
        engine::Log::Warning("EmbeddedBackend: cannot write \"" + path.string() +
                             "\"; new accounts last only for this run");
    }
}

} // namespace sdk
