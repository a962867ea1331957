// Hours of autoplay of the real scene through the scenario runner (a slow suite: it
// runs in the release build only).
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using nlohmann::json;
using testing_support::ExpectEggsConserved;
using testing_support::RunScript;

TEST(Autoplay, AutoplayForFourHoursThenPrestige) {
    // Ten frames a second: hours of play in seconds, with the same rules.
    auto dumps = RunScript("start\nads auto on\nfps 10\nautoplay 14400 dump-every 600\ndump four-hours\n"
                           "autoplay 28800 dump-every 300\n");
    ASSERT_FALSE(dumps.empty());
    const json* fourHours = nullptr;
    const json* afterPrestige = nullptr;
    for (const auto& d : dumps) {
        double balance = d["balance"];
        EXPECT_TRUE(std::isfinite(balance));
        EXPECT_GE(balance, 0);
        ExpectEggsConserved(d);
        if (d.value("tag", "") == "four-hours") fourHours = &d;
        if (fourHours && !afterPrestige && d["superEggs"].template get<double>() > 0) afterPrestige = &d;
    }
    ASSERT_TRUE(fourHours);
    EXPECT_GE((*fourHours)["playerLevel"]["level"].template get<int>(), 10);
    EXPECT_GE((*fourHours)["floors"].size(), 3u);
    ASSERT_TRUE(afterPrestige) << "the autoplayer prestiges once a restart grants enough super eggs";
    double superEggs = (*afterPrestige)["superEggs"];
    EXPECT_GE(superEggs, 3);
    EXPECT_DOUBLE_EQ((*afterPrestige)["pricePerEgg"].template get<double>(), superEggs * 0.03 + 1);
}

} // namespace
