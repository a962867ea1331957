// An HTTP client for the server tests: requests as any client sends them, answers as
// plain values, and their JSON. cpp-httplib and the JSON parser and printer stay inside
// HttpClient.cpp, compiled once for the suite, so a test file generates none of their
// code (reading a parsed document's fields is cheap).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Client;
}

namespace server_tests {

// Request or answer headers, in the order given.
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Answer {
    int status = 0;
    std::string body;
    Headers headers;
    // The first header of that name (any case), "" when there is none.
    std::string Header(const std::string& name) const;
};

// Nothing when no answer came (see HttpClient::LastError).
using Result = std::optional<Answer>;

inline Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

class HttpClient {
public:
    explicit HttpClient(const std::string& url);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Result Get(const std::string& path, const Headers& headers = {});
    Result Post(const std::string& path, const std::string& body, const std::string& contentType);
    Result Post(const std::string& path, const Headers& headers, const std::string& body, const std::string& contentType);
    Result Put(const std::string& path, const Headers& headers, const std::string& body, const std::string& contentType);
    Result Delete(const std::string& path);

    // Compressed answers are left as they came (default: decompressed).
    void SetDecompress(bool on);
    void SetBasicAuth(const std::string& user, const std::string& password);
    void SetKeepAlive(bool on);
    void SetTcpNoDelay(bool on);
    void SetReadTimeout(std::chrono::milliseconds timeout);
    // Why the last request got no answer.
    std::string LastError() const { return m_lastError; }

private:
    template <typename Send>
    Result Take(Send&& send);

    std::unique_ptr<httplib::Client> m_client;
    std::string m_lastError;
};

// Logs a custom id in and returns the session token ("" on failure).
std::string LoginToken(HttpClient& client, const std::string& id);

// nlohmann::json::parse(text, nullptr, allowExceptions): throws on text that is not
// JSON, or without exceptions gives a discarded value.
nlohmann::json ParseJson(const std::string& text, bool allowExceptions = true);

} // namespace server_tests

namespace nlohmann {
// How a test prints a document it compares (GoogleTest finds it by the type's namespace).
void PrintTo(const json& value, std::ostream* out);
} // namespace nlohmann
