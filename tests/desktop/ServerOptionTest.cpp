// --server URL: the desktop game remembers the server it was pointed at, until told
// "embedded"; anything that is not an http(s) address leaves the embedded backend.
#include "apps/eggtower/DesktopGame.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerOption, TheServerIsRememberedUntilTheEmbeddedBackendIsAskedFor) {
    testing_support::TempFolder data;
    using eggtower::DesktopGame;
    struct Step {
        std::string option, expected;
    };
    const Step steps[] = {
        {"", ""},                                            // nothing remembered yet
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},  // given
        {"", "http://127.0.0.1:8080"},                       // remembered at the next start
        {"ftp://example", ""},                               // refused, this run only
        {"", "http://127.0.0.1:8080"},
        {"https://eggs.example:8443", "https://eggs.example:8443"},
        {"embedded", ""},                                    // forgotten
        {"", ""},
    };
    for (const Step& step : steps)
        EXPECT_EQ(DesktopGame::ChooseServer(data.Path() / "eggtower", step.option), step.expected)
            << "--server " << step.option;
}

} // namespace
