#include "server/StaticFiles.h"

#include <httplib.h>

#include <fmt/format.h>

#include <fstream>
#include <memory>
#include <iterator>
#include <sstream>

namespace server {

namespace {

bool ReadFile(const std::filesystem::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Accepts(const httplib::Request& request, std::string_view encoding) {
    // A plain token check is enough: "br", "gzip", possibly with q-values; "q=0" refusals
    // are rare enough among browsers to ignore.
    const std::string accepted = request.get_header_value("Accept-Encoding");
    return accepted.find(encoding) != std::string::npos;
}

// The build's page, scripts, wasm and manifest keep their names from one build to the
// next, so a cached copy must be checked on every use (a 304 when unchanged): a new
// service worker caches the new build, never a day-old script beside a new page.
// Pictures and fonts may be a day old.
bool RevalidateAlways(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    for (const char* lasting : {".png", ".svg", ".ico", ".webp", ".ttf", ".woff2", ".ogg", ".wav"})
        if (extension == lasting) return false;
    return true;
}

// Names the variant served: its size and modification time, and its encoding.
std::string EntityTag(const std::filesystem::path& file, const char* encoding) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    const auto modified = std::filesystem::last_write_time(file, error).time_since_epoch().count();
    if (error) return {};
    std::string tag = "\"" + fmt::format("{:x}-{:x}", size, modified);
    if (encoding) tag.append("-").append(encoding);
    return tag + "\"";
}

// Whether If-None-Match names the tag (a list of tags, or *).
bool Matches(const httplib::Request& request, const std::string& tag) {
    if (tag.empty() || !request.has_header("If-None-Match")) return false;
    const std::string wanted = request.get_header_value("If-None-Match");
    return wanted == "*" || wanted.find(tag) != std::string::npos;
}

} // namespace

std::string_view StaticFiles::MimeType(const std::filesystem::path& file) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".ttf", "font/ttf"},
        {".woff2", "font/woff2"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".txt", "text/plain; charset=utf-8"},
    };
    const std::string extension = file.extension().string();
    for (const auto& [ext, type] : types)
        if (ext == extension) return type;
    return "application/octet-stream";
}

void StaticFiles::Serve(const std::filesystem::path& folder, const httplib::Request& request,
                        httplib::Response& response) {
    response.status = 404;
    std::string path = request.path; // already percent-decoded by the library
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return;
    if (path.back() == '/') path += "index.html";
    const std::filesystem::path relative = std::filesystem::path(path.substr(1)).lexically_normal();
    for (const auto& part : relative)
        if (part.empty() || part.string().front() == '.') return; // "..", hidden files, absolute tricks
    const std::filesystem::path file = folder / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return;

    const char* encoding = nullptr;
    std::filesystem::path served = file;
    for (const auto& [suffix, name] : {std::pair{".br", "br"}, std::pair{".gz", "gzip"}}) {
        auto packed = file;
        packed += suffix;
        if (Accepts(request, name) && std::filesystem::is_regular_file(packed, error)) {
            encoding = name;
            served = packed;
            break;
        }
    }
    const std::string tag = EntityTag(served, encoding);
    response.set_header("Vary", "Accept-Encoding");
    response.set_header("Cache-Control", RevalidateAlways(file) ? "no-cache" : "public, max-age=86400");
    if (!tag.empty()) response.set_header("ETag", tag);
    if (file.filename() == "sw.js" || file.filename() == "service-worker.js")
        response.set_header("Service-Worker-Allowed", "/");
    if (Matches(request, tag)) {
        response.status = 304;
        return;
    }
    std::string body;
    if (!ReadFile(served, body)) {
        response.headers.clear();
        return;
    }
    response.status = 200;
    if (encoding) response.set_header("Content-Encoding", encoding);
    if (!encoding) return response.set_content(std::move(body), std::string(MimeType(file)));
    // A provider with a known length: the library compresses plain bodies on its own,
    // but leaves these as they are, already compressed.
    auto bytes = std::make_shared<std::string>(std::move(body));
    response.set_content_provider(bytes->size(), std::string(MimeType(file)),
                                  [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      return sink.write(bytes->data() + offset, length);
                                  });
}

} // namespace server
