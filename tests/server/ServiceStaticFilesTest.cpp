// The browser build's files as the service serves them: content types, precompressed
// copies, revalidation and cache rules; nothing outside the folder or hidden.
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using server_tests::HttpClient;
using server_tests::RunningService;
using server_tests::SqliteService;

// The web folder is filled first, then a service is pointed at it and the answers' headers and
// bodies are compared with what was written.
TEST(Service, StaticFilesComeWithTypesPrecompressionAndCacheRules) {
    testing_support::TempFolder web;
    std::ofstream(web / "index.html") << "<!doctype html><title>Egg Tower</title>";
    std::ofstream(web / "sw.js") << "self.addEventListener('fetch', () => {});";
    // The length is given because the text starts with a zero byte: without it the string would be
    // empty.
    std::ofstream(web / "game.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    // Here the third byte is zero, so without the length of 10 only two bytes would be kept.
    const std::string brotli("\x1b\x03\x00\xf8\x25\x80\x82\x94\x58\x00", 10); // served as it is
    std::ofstream(web / "game.js") << "console.log('plain');";
    std::ofstream(web / "game.js.br", std::ios::binary) << brotli;
    std::ofstream(web / ".secret") << "hidden";
    auto options = RunningService::Quiet();
    options.staticFolder = web.Path();
    SqliteService s(options);
    HttpClient client(s.service.Url());
    // The packed body is compared byte for byte with the file below, so the client must not unpack
    // it.
    client.SetDecompress(false);

    auto page = client.Get("/");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->Header("Cache-Control"), "no-cache");
    auto worker = client.Get("/sw.js");
    EXPECT_EQ(worker->Header("Cache-Control"), "no-cache") << "an update must reach players";
    EXPECT_EQ(worker->Header("Content-Type"), "text/javascript; charset=utf-8");
    auto wasm = client.Get("/game.wasm");
    EXPECT_EQ(wasm->Header("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->Header("Cache-Control"), "no-cache")
        << "the wasm keeps its name across builds: a day-old copy beside a new page breaks the game";
    // Written while the service is already running, so the folder is read on request and not
    // listed once at the start. The 86400 seconds are one day.
    std::ofstream(web / "icon.png", std::ios::binary) << "\x89PNG";
    EXPECT_EQ(client.Get("/icon.png")->Header("Cache-Control"), "public, max-age=86400");

    // Revalidation: an unchanged file costs a 304 without a body; each encoding has its own tag.
    const std::string tag = wasm->Header("ETag");
    // Without a tag the conditional request below would prove nothing.
    ASSERT_FALSE(tag.empty());
    auto unchanged = client.Get("/game.wasm", {{"If-None-Match", tag}});
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());
    // The inner quotes are part of an ETag's syntax. A tag that doesn't match gets the whole file
    // again.
    EXPECT_EQ(client.Get("/game.wasm", {{"If-None-Match", "\"other\""}})->status, 200);
    // With one shared tag, a cache holding the plain copy could be told that the brotli copy is
    // unchanged.
    EXPECT_NE(client.Get("/game.js", {{"Accept-Encoding", "br"}})->Header("ETag"),
              client.Get("/game.js")->Header("ETag"));

    auto packed = client.Get("/game.js", {{"Accept-Encoding", "gzip, deflate, br"}});
    EXPECT_EQ(packed->Header("Content-Encoding"), "br");
    EXPECT_EQ(packed->body, brotli) << "the precompressed file itself, not compressed again";
    auto plain = client.Get("/game.js");
    EXPECT_EQ(plain->body, "console.log('plain');");

    // The hidden file does exist, yet it gets the same 404 as a missing one. %2e%2e is ".."
    // percent-encoded, so the check has to hold after decoding too.
    for (const char* path : {"/.secret", "/../server.log", "/%2e%2e/etc/passwd", "/missing.js", "/sub/"})
        EXPECT_EQ(client.Get(path)->status, 404) << path;
}

} // namespace
