/*
 * Serves the game's HTTP API, the admin page and static files through cpp-httplib. Construction
 * sets up the server and its routes; Bind() must then succeed before Listen(), which blocks until
 * Stop(). Requests run on pool threads: a handler checks the address limit, most API handlers also
 * authenticate the session token, and then the body is parsed, the storage called and JSON sent
 * back. Helpers that refuse a request fill in the response themselves, so their caller just
 * returns. Sessions are cached in memory by token digest, under a mutex, to spare the storage a
 * lookup per request.
 */
#include "server/Service.h"

#include "server/AdminPage.h"
#include "server/StaticFiles.h"
#include "sdk/backend/Protocol.h"

#include <httplib.h>

#include <fmt/format.h>
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace server {

namespace protocol = sdk::protocol;

namespace {

// The store keys whose values the admin page charts.
constexpr std::string_view LevelKey = "PLayerLevel";
constexpr std::string_view FloorsKey = "floors_amount";

constexpr const char* JsonType = "application/json";

// Set before routing and read by the logger on the same worker thread, so requests handled in
// parallel do not mix up their times.
thread_local std::chrono::steady_clock::time_point t_requestStart;

void Answer(httplib::Response& response, int status, const std::string& body) {
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(body, JsonType);
}

// `revision` is for a save conflict, where the client has to learn which revision is the newest.
void Refuse(httplib::Response& response, int status, std::string reason,
            std::optional<std::int64_t> revision = std::nullopt) {
    Answer(response, status, protocol::Dump(protocol::ErrorResponse{std::move(reason), revision}));
}

void TooMany(httplib::Response& response, int seconds) {
    response.set_header("Retry-After", std::to_string(seconds));
    Refuse(response, 429, "too many requests");
}

// The accepted form is 64 lowercase hex digits, which is 32 bytes; uppercase digits are refused.
bool IsHexToken(std::string_view token) {
    if (token.size() != 64) return false;
    for (const char c : token)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A missing key and an entry of another type both count as 0, so an odd save can still be stored.
std::int64_t IntEntry(const protocol::SaveData& data, std::string_view key) {
    const auto it = data.find(key);
    if (it == data.end()) return 0;
    if (const auto* value = std::get_if<std::int32_t>(&it->second)) return *value;
    return 0;
}

// The admin token from "Bearer <token>" or from the password of "Basic <base64 user:password>"
// (what a browser sends after asking for it).
std::optional<std::string> AdminSecret(std::string_view header) {
    if (header.starts_with(protocol::BearerPrefix)) return std::string(header.substr(protocol::BearerPrefix.size()));
    constexpr std::string_view Basic = "Basic ";
    if (!header.starts_with(Basic) || header.size() > 4096) return std::nullopt;
    const std::string_view encoded = header.substr(Basic.size());
    // Base64 turns 4 characters into at most 3 bytes, so a buffer of the encoded length is large
    // enough; it is cut to the real length after decoding.
    std::string decoded(encoded.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), encoded.data(),
                          encoded.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    decoded.resize(length);
    // Splits at the first colon, so the password may contain colons itself: "admin:a:b" gives
    // "a:b". The user name is ignored.
    const auto colon = decoded.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return decoded.substr(colon + 1);
}

const char* Reason(int status) {
    switch (status) {
    case 400: return "bad request";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 413: return "request too large";
    case 414: return "request line too long";
    case 416: return "range not satisfiable";
    default: return status >= 500 ? "server error" : "refused";
    }
}

} // namespace

// Throws std::runtime_error when just one of certificate and key is given or the pair cannot be
// loaded, instead of falling back to plain HTTP. With neither, the server speaks plain HTTP.
Service::Service(Storage& storage, ServiceOptions options)
    : m_storage(storage), m_options(std::move(options)),
      m_addressLimiter(m_options.ratePerAddress, m_options.burstPerAddress),
      m_tokenLimiter(m_options.ratePerToken, m_options.burstPerToken) {
    if (!m_options.tlsCert.empty() || !m_options.tlsKey.empty()) {
        if (m_options.tlsCert.empty() || m_options.tlsKey.empty())
            throw std::runtime_error("TLS needs both a certificate and a key");
        auto tls = std::make_unique<httplib::SSLServer>(m_options.tlsCert.c_str(), m_options.tlsKey.c_str());
        if (!tls->is_valid()) throw std::runtime_error("the TLS certificate or key cannot be used");
        m_server = std::move(tls);
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    const int threads = std::max(2, m_options.threads);
    // The server takes ownership of the pool this returns. A worker stays with its connection
    // while that is kept alive, so the thread count also limits how many connections are served at
    // once.
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    m_server->set_payload_max_length(protocol::MaxBodyBytes);
    // Answers are small: send them at once rather than wait for the client's ACK.
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_max_count(10000);
    m_server->set_read_timeout(std::chrono::seconds(10));
    m_server->set_write_timeout(std::chrono::seconds(10));
    // Either m_log exists or the logLine callback is set; LogText() relies on this and calls the
    // callback without checking it.
    if (!m_options.logLine) m_log = std::make_unique<LogBuffer>(STDERR_FILENO);
    Route();
}

Service::~Service() { Stop(); }

// Port 0 lets the system choose a free port, and the return value is the one really in use. Both
// ways of binding give -1 on failure, which ends in the exception.
int Service::Bind() {
    m_port = m_options.port == 0 ? m_server->bind_to_any_port(m_options.bindAddress)
                                 : (m_server->bind_to_port(m_options.bindAddress, m_options.port) ? m_options.port : -1);
    if (m_port <= 0)
        throw std::runtime_error(fmt::format("cannot listen on {}:{}", m_options.bindAddress, m_options.port));
    return m_port;
}

void Service::Listen() {
    m_server->listen_after_bind();
    if (m_log) m_log->Flush(); // the lines of the last requests before whatever is printed next
}

// Makes a blocked Listen() return, so it has to be called from another thread than the one
// listening. The destructor calls it as well.
void Service::Stop() {
    if (m_server) m_server->stop();
}

// A clock given in the options replaces the system's, for session expiry and stored timestamps
// alike. Request durations and the rate limits use the steady clock instead.
std::int64_t Service::NowMs() const {
    if (m_options.clockMs) return m_options.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Service::Log(const httplib::Request& request, const httplib::Response& response) {
    const double ms = t_requestStart == std::chrono::steady_clock::time_point{}
                          ? 0.0
                          : std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_requestStart)
                                .count();
    // Cleared so that a request refused before routing, such as one with a bad request line, logs
    // 0.0 ms and not the time since an earlier request on this thread.
    t_requestStart = {};
    // The path only: no query string, no header, no body.
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), "{} {} {} {:.1f} ms", request.method, request.path, response.status, ms);
    LogText({line.data(), line.size()});
}

void Service::LogText(std::string_view line) {
    if (m_log) m_log->Write(line);
    else m_options.logLine(std::string(line));
}

void Service::Route() {
    using httplib::Request;
    using httplib::Response;
    auto& s = *m_server;
    // Unhandled tells the library to go on with normal routing; this handler just notes the start
    // time.
    s.set_pre_routing_handler([](const Request&, Response&) {
        t_requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    s.set_logger([this](const Request& request, const Response& response) { Log(request, response); });
    // Answers the library makes itself (unknown path, body too large, bad request line)
    // get the same JSON form as ours.
    s.set_error_handler(httplib::Server::Handler([](const Request&, Response& response) {
        // Refusals from our own handlers already have a body and must keep it, with its more exact
        // reason.
        if (response.body.empty()) Refuse(response, response.status, Reason(response.status));
    }));
    s.set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
        // Never a stack trace or an exception's text on the wire.
        Refuse(response, 500, "server error");
    });
    // A database failure is the server's trouble, not the client's: 503, try again.
    auto guarded = [this](void (Service::*handler)(const Request&, Response&)) {
        // The returned lambda outlives Route(), so it copies the member pointer and `this` and
        // refers to no local. Exceptions other than StorageError pass on to the exception handler
        // above, which answers 500.
        return [this, handler](const Request& request, Response& response) {
            try {
                (this->*handler)(request, response);
            } catch (const StorageError& error) {
                LogText(std::string("storage error: ") + error.what());
                response.set_header("Retry-After", "1");
                Refuse(response, 503, "storage unavailable");
            }
        };
    };
    s.Post(protocol::LoginPath, guarded(&Service::OnLogin));
    s.Get(protocol::TimePath, guarded(&Service::OnTime));
    s.Post(protocol::EventsPath, guarded(&Service::OnEvents));
    s.Get(protocol::SavePath, guarded(&Service::OnGetSave));
    s.Put(protocol::SavePath, guarded(&Service::OnPutSave));
    // Neither rate limited nor dependent on the storage, so it shows that the process answers even
    // while the database is down.
    s.Get(protocol::HealthPath, [](const Request&, Response& response) { Answer(response, 200, R"({"status":"ok"})"); });
    s.Get("/admin", guarded(&Service::OnAdmin));
    // The library tries patterns in the order they were added. This one must follow the real /v1
    // routes and precede the catch-all below, or unknown API paths would be looked up as static
    // files.
    s.Get(R"(/v1/.*)", [](const Request&, Response& response) { Refuse(response, 404, "not found"); });
    s.Get(R"(/.*)", [this](const Request& request, Response& response) { OnStatic(request, response); });
}

// True means go on; false means the 429 is already written.
bool Service::LimitAddress(const httplib::Request& request, httplib::Response& response) {
    if (const int wait = m_addressLimiter.Take(request.remote_addr)) {
        TooMany(response, wait);
        return false;
    }
    return true;
}

// Goes from cheap checks to costly ones: address limit, token form, token limit, and the session
// lookup last, so malformed tokens do not reach the storage. On nullopt the response already holds
// the refusal.
std::optional<std::int64_t> Service::Authenticate(const httplib::Request& request, httplib::Response& response) {
    if (!LimitAddress(request, response)) return std::nullopt;
    const auto header = request.headers.find("Authorization");
    const std::string_view value = header == request.headers.end() ? std::string_view() : header->second;
    if (!value.starts_with(protocol::BearerPrefix) || !IsHexToken(value.substr(protocol::BearerPrefix.size()))) {
        Refuse(response, 401, "session token missing or malformed");
        return std::nullopt;
    }
    const Tokens::Digest digest = m_tokens.TokenDigest(value.substr(protocol::BearerPrefix.size()));
    // The bucket's key is the digest's raw bytes, so the limiter does not keep the token itself.
    if (const int wait = m_tokenLimiter.Take({reinterpret_cast<const char*>(digest.data()), digest.size()})) {
        TooMany(response, wait);
        return std::nullopt;
    }
    auto player = FindSession(digest, NowMs());
    if (!player) Refuse(response, 401, "session unknown or expired");
    return player;
}

std::size_t Service::DigestHash::operator()(const Tokens::Digest& digest) const {
    std::size_t value = 0;
    // A digest is already well mixed, so its first bytes serve as the hash; memcpy avoids reading
    // them through a misaligned pointer.
    std::memcpy(&value, digest.data(), sizeof value);
    return value;
}

std::optional<std::int64_t> Service::FindSession(const Tokens::Digest& digest, std::int64_t nowMs) {
    {
        std::lock_guard lock(m_sessionsMutex);
        const auto it = m_sessions.find(digest);
        if (it != m_sessions.end()) {
            if (nowMs < it->second.expiresMs) return it->second.player;
            m_sessions.erase(it);
            return std::nullopt;
        }
    }
    // Asked without holding the mutex, so a slow query does not block requests whose sessions are
    // cached. Two threads may miss on the same digest at once; both then store an entry for the
    // same player.
    const auto player = m_storage.FindSession(Tokens::Hex(digest), nowMs);
    // Found elsewhere (another server's login, or before a restart): the expiry is not
    // at hand, so keep it for a minute at most.
    if (player) CacheSession(digest, {*player, nowMs + 60'000});
    return player;
}

void Service::CacheSession(const Tokens::Digest& digest, CachedSession session) {
    std::lock_guard lock(m_sessionsMutex);
    if (m_sessions.size() >= MaxCachedSessions) m_sessions.clear(); // crude, bounded; misses refill it
    m_sessions[digest] = session;
}

void Service::OnLogin(const httplib::Request& request, httplib::Response& response) {
    if (!LimitAddress(request, response)) return;
    protocol::LoginRequest login;
    std::string error;
    if (!protocol::Parse(request.body, login, error)) return Refuse(response, 400, error);
    const std::int64_t now = NowMs();
    const auto player = m_storage.FindOrCreatePlayer(login.kind, login.titleId, login.id, login.createAccount, now);
    if (!player) return Refuse(response, 404, "no account for this id");
    protocol::LoginResponse answer;
    answer.playerId = std::to_string(*player);
    answer.sessionToken = m_tokens.NewToken();
    answer.expiresInSeconds = m_options.sessionLifetime.count();
    const Tokens::Digest digest = m_tokens.TokenDigest(answer.sessionToken);
    const std::int64_t expires = now + answer.expiresInSeconds * 1000;
    // The storage gets the digest in hex and the client alone gets the token. Storing comes before
    // caching, so if the write throws, no session exists in memory that the database lacks.
    m_storage.AddSession(*player, Tokens::Hex(digest), now, expires);
    CacheSession(digest, {*player, expires});
    // Read again rather than reusing `now`, so the time spent on the storage calls does not make
    // the client's clock lag.
    answer.serverTimeMs = NowMs();
    Answer(response, 200, protocol::Dump(answer));
}

void Service::OnTime(const httplib::Request& request, httplib::Response& response) {
    // The player id is not needed here; the call just keeps the endpoint for holders of a valid
    // session.
    if (!Authenticate(request, response)) return;
    Answer(response, 200, protocol::Dump(protocol::TimeResponse{NowMs()}));
}

void Service::OnEvents(const httplib::Request& request, httplib::Response& response) {
    const auto player = Authenticate(request, response);
    if (!player) return;
    protocol::EventsRequest events;
    std::string error;
    if (!protocol::Parse(request.body, events, error)) return Refuse(response, 400, error);
    m_storage.AddEvents(*player, events.events, NowMs());
    Answer(response, 200, protocol::Dump(protocol::EventsResponse{static_cast<std::int64_t>(events.events.size())}));
}

void Service::OnGetSave(const httplib::Request& request, httplib::Response& response) {
    const auto player = Authenticate(request, response);
    if (!player) return;
    protocol::SaveState state;
    // A player without a save gets a default SaveState with status 200, not a 404. A stored text
    // that does not parse is thrown as StorageError and so becomes a 503 in guarded().
    if (const auto stored = m_storage.GetSave(*player)) {
        std::string error;
        if (!protocol::Parse(stored->data, state.data, error)) throw StorageError("stored save unreadable: " + error);
        state.revision = stored->revision;
    }
    Answer(response, 200, protocol::Dump(state));
}

void Service::OnPutSave(const httplib::Request& request, httplib::Response& response) {
    const auto player = Authenticate(request, response);
    if (!player) return;
    protocol::SavePutRequest put;
    std::string error;
    if (!protocol::Parse(request.body, put, error)) return Refuse(response, 400, error);
    // Stores the parsed entries written out again, not the client's own text. Level and floors are
    // passed separately so the statistics need not parse saves.
    const auto result = m_storage.PutSave(*player, put.baseRevision, protocol::Dump(put.data),
                                          IntEntry(put.data, LevelKey), IntEntry(put.data, FloorsKey), NowMs());
    // 409 carries the newest revision, which tells the client what its baseRevision has fallen
    // behind.
    if (!result.written) return Refuse(response, 409, "a newer save exists", result.revision);
    Answer(response, 200, protocol::Dump(protocol::SavePutResponse{result.revision}));
}

void Service::OnAdmin(const httplib::Request& request, httplib::Response& response) {
    if (!LimitAddress(request, response)) return;
    // The token comes in a header, never in the address (which proxies and logs keep).
    const auto secret = AdminSecret(request.get_header_value("Authorization"));
    // An empty configured token closes the page to everyone; without that check an empty password
    // would match it. `secret` must be tested before it is dereferenced.
    if (m_options.adminToken.empty() || !secret || !Tokens::SameSecret(*secret, m_options.adminToken)) {
        response.set_header("WWW-Authenticate", "Basic realm=\"eggtower admin\", charset=\"UTF-8\"");
        return Refuse(response, 401, "admin token missing or wrong");
    }
    const std::int64_t now = NowMs();
    constexpr std::int64_t Days = 30;
    response.set_header("Cache-Control", "no-store");
    // A day has 86,400,000 ms, so 30 days are 2,592,000,000, more than a 32-bit int holds; Days is
    // 64-bit for that reason.
    response.set_content(AdminPage::Render(m_storage.GetStats(now - Days * 86'400'000), now), "text/html; charset=utf-8");
}

void Service::OnStatic(const httplib::Request& request, httplib::Response& response) {
    if (!LimitAddress(request, response)) return;
    if (m_options.staticFolder.empty()) return Refuse(response, 404, "not found");
    StaticFiles::Serve(m_options.staticFolder, request, response);
    // Replaces whatever the file lookup left for a missing file with the JSON form used elsewhere.
    if (response.status == 404) Refuse(response, 404, "not found");
}

} // namespace server
