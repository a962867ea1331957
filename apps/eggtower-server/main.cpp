// eggtower-server: the game's backend service. Options (see --help): port, bind address
// (127.0.0.1 unless told otherwise), data folder, database (SQLite file or a
// postgresql:// URL), static folder of the browser build, TLS certificate and key, and
// the admin token (also read from EGGTOWER_ADMIN_TOKEN; never logged). SIGTERM or
// SIGINT stops it after the requests in flight.
#include "server/OpenStorage.h"
#include "server/Service.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) {
    CLI::App cli{"eggtower-server: login, trusted time, cloud saves and analytics for Egg Tower"};
    server::ServiceOptions options;
    std::string dataFolder = "eggtower-data";
    std::string database;
    cli.add_option("--port", options.port, "TCP port (0: any free port)")->capture_default_str()->check(CLI::Range(0, 65535));
    cli.add_option("--bind", options.bindAddress, "address to listen on")->capture_default_str();
    cli.add_option("--data", dataFolder, "data folder (the SQLite file lives here)")->capture_default_str();
    cli.add_option("--database", database, "SQLite file, or postgresql://user@host/db (default: DATA/eggtower.sqlite)");
    std::string staticFolder;
    cli.add_option("--static", staticFolder, "folder of the browser build to serve")->check(CLI::ExistingDirectory);
    cli.add_option("--tls-cert", options.tlsCert, "TLS certificate (PEM)")->check(CLI::ExistingFile);
    cli.add_option("--tls-key", options.tlsKey, "TLS private key (PEM)")->check(CLI::ExistingFile);
    cli.add_option("--admin-token", options.adminToken, "token for /admin (or EGGTOWER_ADMIN_TOKEN)")
        ->envname("EGGTOWER_ADMIN_TOKEN");
    cli.add_option("--threads", options.threads, "request threads")->capture_default_str()->check(CLI::Range(2, 4096));
    cli.add_option("--rate-per-address", options.ratePerAddress, "requests/s per client address (0: unlimited)")
        ->capture_default_str()->check(CLI::NonNegativeNumber);
    cli.add_option("--rate-per-token", options.ratePerToken, "requests/s per session (0: unlimited)")
        ->capture_default_str()->check(CLI::NonNegativeNumber);
    bool quiet = false;
    cli.add_flag("--quiet", quiet, "no line per request");
    CLI11_PARSE(cli, argc, argv);
    options.staticFolder = staticFolder;
    options.burstPerAddress = options.ratePerAddress * 2;
    options.burstPerToken = options.ratePerToken * 2;
    if (quiet) options.logLine = [](const std::string&) {};

    // Block the stop signals in every thread; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        auto storage = server::OpenStorage(database, dataFolder);
        server::Service service(*storage, options);
        const int port = service.Bind();
        std::fprintf(stderr, "eggtower-server listening on %s:%d (%s)\n", options.bindAddress.c_str(), port,
                     server::IsPostgresUrl(database) ? "postgresql" : "sqlite");
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            std::fprintf(stderr, "eggtower-server stopping\n");
            service.Stop();
        });
        service.Listen();
        // Listen also ends when the socket fails; wake the stopper so it can be joined.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
        std::fprintf(stderr, "eggtower-server stopped\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "eggtower-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
