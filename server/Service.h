// eggtower-server's HTTP service: login, the trusted clock, analytics intake, cloud
// saves, the health check, the browser build's static files and the admin page, over
// one Storage. Every request is size- and rate-limited and validated; a bad one gets
// a 4xx with a short JSON reason. One log line per request: method, path, status and
// milliseconds, never a token or a save.
#pragma once

#include "server/LogBuffer.h"
#include "server/RateLimiter.h"
#include "server/Storage.h"
#include "server/Tokens.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace server {

struct ServiceOptions {
    std::string bindAddress = "127.0.0.1";
    int port = 8080;                    // 0: any free port (see Service::Port)
    std::filesystem::path staticFolder; // empty: no static files
    std::string tlsCert, tlsKey;        // both set: HTTPS
    std::string adminToken;             // empty: no admin page
    std::chrono::seconds sessionLifetime{std::chrono::hours(24 * 7)};
    double ratePerAddress = 200, burstPerAddress = 400; // requests/s; 0: unlimited
    double ratePerToken = 50, burstPerToken = 100;
    int threads = 64; // request threads; an open keep-alive connection holds one
    std::function<std::int64_t()> clockMs;               // empty: the system clock
    std::function<void(const std::string&)> logLine;     // empty: stderr, buffered (see LogBuffer)
};

class Service {
public:
    // Throws std::runtime_error when the TLS files cannot be used.
    Service(Storage& storage, ServiceOptions options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Binds the socket; throws std::runtime_error when it cannot. Returns the port.
    int Bind();
    // Serves until Stop(); requests in flight finish first.
    void Listen();
    // Any thread.
    void Stop();
    int Port() const { return m_port; }

private:
    void Route();
    void Log(const httplib::Request& request, const httplib::Response& response);
    void LogText(std::string_view line);
    std::int64_t NowMs() const;
    // The session's player, or nothing after answering 401/429.
    std::optional<std::int64_t> Authenticate(const httplib::Request& request, httplib::Response& response);
    bool LimitAddress(const httplib::Request& request, httplib::Response& response);

    void OnLogin(const httplib::Request& request, httplib::Response& response);
    void OnTime(const httplib::Request& request, httplib::Response& response);
    void OnEvents(const httplib::Request& request, httplib::Response& response);
    void OnGetSave(const httplib::Request& request, httplib::Response& response);
    void OnPutSave(const httplib::Request& request, httplib::Response& response);
    void OnAdmin(const httplib::Request& request, httplib::Response& response);
    void OnStatic(const httplib::Request& request, httplib::Response& response);

    // Sessions found in the storage, by token digest: a session never ends before it
    // expires, so a hit needs no database round trip (also with several servers).
    struct CachedSession {
        std::int64_t player;
        std::int64_t expiresMs;
    };
    struct DigestHash {
        std::size_t operator()(const Tokens::Digest& digest) const; // a digest is uniform already
    };
    std::optional<std::int64_t> FindSession(const Tokens::Digest& digest, std::int64_t nowMs);
    void CacheSession(const Tokens::Digest& digest, CachedSession session);
    static constexpr std::size_t MaxCachedSessions = 100'000;
    std::mutex m_sessionsMutex;
    std::unordered_map<Tokens::Digest, CachedSession, DigestHash> m_sessions;

    Storage& m_storage;
    ServiceOptions m_options;
    Tokens m_tokens;
    RateLimiter m_addressLimiter;
    RateLimiter m_tokenLimiter;
    std::unique_ptr<LogBuffer> m_log; // without options.logLine
    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
};

} // namespace server
