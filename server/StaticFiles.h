// The browser build's files from one folder: MIME types by extension, a precompressed
// sibling (.br, then .gz) when the client accepts it, and cache headers: the page, the
// manifest and the service worker are revalidated on every load so an update reaches
// players at once; everything else is cached for a day. Paths that leave the folder,
// hidden files and folders are refused with 404.
#pragma once
// Private to server: only its own files include this header.

#include <filesystem>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace server {

class StaticFiles {
public:
    static void Serve(const std::filesystem::path& folder, const httplib::Request& request,
                      httplib::Response& response);
    static std::string_view MimeType(const std::filesystem::path& file);
};

} // namespace server
