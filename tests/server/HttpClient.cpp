/*
 * Sends the server tests' requests through cpp-httplib and turns what comes back into plain
 * values. The request methods pass their call as a lambda to Take, the one place that tells an
 * answer from a failed connection and records the reason. The settings act on the same underlying
 * client and so apply to later requests. Two free functions build on this, for logging in and for
 * parsing JSON.
 */
#include "tests/server/HttpClient.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <strings.h>

namespace server_tests {

namespace {

httplib::Headers ToHttplib(const Headers& headers) {
    return {headers.begin(), headers.end()};
}

} // namespace

std::string Answer::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return {};
}

HttpClient::HttpClient(const std::string& url) : m_client(std::make_unique<httplib::Client>(url)) {}

// Defined here because the header merely declares httplib::Client, and unique_ptr needs the
// complete type to delete it.
HttpClient::~HttpClient() = default;

template <typename Send>
Result HttpClient::Take(Send&& send) {
    httplib::Result result = send();
    // False means that no HTTP answer arrived. A 4xx or 5xx is an answer and is returned with its
    // status. A later success does not clear the stored error.
    if (!result) {
        m_lastError = httplib::to_string(result.error());
        return std::nullopt;
    }
    return Answer{result->status, result->body, Headers(result->headers.begin(), result->headers.end())};
}

Result HttpClient::Get(const std::string& path, const Headers& headers) {
    return Take([&] { return m_client->Get(path, ToHttplib(headers)); });
}

Result HttpClient::Post(const std::string& path, const std::string& body, const std::string& contentType) {
    return Take([&] { return m_client->Post(path, body, contentType); });
}

Result HttpClient::Post(const std::string& path, const Headers& headers, const std::string& body,
                        const std::string& contentType) {
    return Take([&] { return m_client->Post(path, ToHttplib(headers), body, contentType); });
}

Result HttpClient::Put(const std::string& path, const Headers& headers, const std::string& body,
                       const std::string& contentType) {
    return Take([&] { return m_client->Put(path, ToHttplib(headers), body, contentType); });
}

Result HttpClient::Delete(const std::string& path) {
    return Take([&] { return m_client->Delete(path); });
}

void HttpClient::SetDecompress(bool on) { m_client->set_decompress(on); }

void HttpClient::SetBasicAuth(const std::string& user, const std::string& password) {
    m_client->set_basic_auth(user, password);
}

void HttpClient::SetKeepAlive(bool on) { m_client->set_keep_alive(on); }

void HttpClient::SetTcpNoDelay(bool on) { m_client->set_tcp_nodelay(on); }

void HttpClient::SetReadTimeout(std::chrono::milliseconds timeout) { m_client->set_read_timeout(timeout); }

std::string LoginToken(HttpClient& client, const std::string& id) {
    // The id is pasted in unescaped, so it must not contain quotes or backslashes: fuzzer gives
    // {"kind":"custom","id":"fuzzer"}.
    auto result = client.Post("/v1/login", R"({"kind":"custom","id":")" + id + R"("})", "application/json");
    if (!result || result->status != 200) return {};
    // A missing token gives an empty string, but a 200 whose body is not JSON throws.
    return ParseJson(result->body).value("sessionToken", "");
}

nlohmann::json ParseJson(const std::string& text, bool allowExceptions) {
    return nlohmann::json::parse(text, nullptr, allowExceptions);
}

} // namespace server_tests

void nlohmann::PrintTo(const json& value, std::ostream* out) {
    *out << value;
}
