// What an edited or damaged save may bring into the game: values the game cannot reach
// are refused, each with one warning naming its key, and the game starts from the
// key's default instead (there is no backup in these runs).
#include "engine/log/Log.h"
#include "game/core/GameController.h"
#include "game/scene/GameSession.h"
#include "game/ui/OfflineIncomePopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/posix/SodiumAuthenticator.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"
#include "tests/support/ScenarioDumps.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>

namespace {

using nlohmann::json;
using testing_support::RunScript;

TEST(SaveIntegrity, UnreachableStoredValuesStartFromTheirDefaults) {
    struct Case {
        const char* preset; // a `set` line
        const char* key;
        const char* field; // a JSON pointer into the dump
        double expected;
    };
    const Case cases[] = {
        {"set double money -5", "money", "/balance", 0},
        {"set double lt_money -1e300", "lt_money", "/lifetimeEarnings", 0},
        {"set double supereggs -1000", "supereggs", "/pricePerEgg", 1},
        {"set double HoneyInPipe -50", "HoneyInPipe", "/depot/amount", 0},
        {"set double PlayerTotalSold -1", "PlayerTotalSold", "/playerLevel/total", 0},
        {"set int floor_1 2147483647", "floor_1", "/floors/0/level", 1},
        {"set int floor_1 0", "floor_1", "/floors/0/level", 1},
        {"set int floors_amount 2147483647", "floors_amount", "/floors/length", 1},
        {"set int floors_amount 37", "floors_amount", "/floors/length", 1},
        {"set int PipeLevel 2147483647", "PipeLevel", "/depot/level", 0},
        {"set int PipeLevel -5", "PipeLevel", "/depot/level", 0},
        {"set int PLayerLevel 2147483647", "PLayerLevel", "/playerLevel/level", 1},
        {"set int PLayerLevel -5", "PLayerLevel", "/playerLevel/level", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        engine::LogCapture log;
        auto dumps = RunScript(std::string(c.preset) + "\nstart\nadvance 1\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        const json& d = dumps[0];
        const std::string field = c.field;
        if (field == "/floors/length") {
            EXPECT_EQ(d["floors"].size(), static_cast<size_t>(c.expected));
        } else {
            EXPECT_EQ(d.at(json::json_pointer(field)).get<double>(), c.expected);
        }
        EXPECT_EQ(log.Count("\"" + std::string(c.key) + "\""), 1) << "one warning names the key";
        EXPECT_TRUE(std::isfinite(d["balance"].get<double>()));
    }
}

TEST(SaveIntegrity, TheTopReachableValuesAreKept) {
    auto dumps = RunScript("set int floors_amount 36\nset int floor_36 300\nset int PipeLevel 1159\n"
                           "set int PLayerLevel 1495\nset double money 1.7e308\nset double supereggs 1e100\n"
                           "start\nadvance 30\ndump\nclick DepotButton\nadvance 1\ndump depot\n");
    ASSERT_EQ(dumps.size(), 2u);
    const json& d = dumps[0];
    EXPECT_EQ(d["floors"].size(), 36u);
    EXPECT_EQ(d["floors"][35]["level"], 300);
    EXPECT_EQ(d["depot"]["level"], 1159);
    EXPECT_EQ(d["playerLevel"]["level"], 1495);
    // Sales on top of the largest balance saturate instead of becoming infinite.
    EXPECT_TRUE(std::isfinite(d["balance"].get<double>()));
    EXPECT_GE(d["balance"].get<double>(), 1.7e308);
    // The depot popup at the top level offers no further level, with all the money in the world.
    for (const auto& control : dumps[1]["controls"])
        if (control["name"] == "DepotUpgradeButton") {
            EXPECT_TRUE(control["shown"].get<bool>());
            EXPECT_FALSE(control["interactable"].get<bool>());
        }
    for (const auto& label : dumps[1]["texts"])
        EXPECT_EQ(label["text"].get<std::string>().find("Inf"), std::string::npos) << "no infinite figure on screen";
    for (const auto& [key, value] : d["store"].items())
        if (value.is_number()) {
            EXPECT_TRUE(std::isfinite(value.get<double>())) << key;
        }
}

// A copy signed with the game's own key, as a player who took the key from the binary
// could write it: the MAC holds, the values do not.
std::string SignedCopy(const std::vector<std::pair<std::string, double>>& doubles, const std::string& key) {
    std::string body = "EggTowerPreferences 1\n";
    for (const auto& [name, value] : doubles) { // given in increasing byte order
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
        body += "d " + std::to_string(name.size()) + " " + name + " " + hex + "\n";
    }
    return body + "mac " + platform::SodiumAuthenticator(key).Tag(body) + "\n";
}

TEST(SaveIntegrity, NonFiniteNumbersInASignedCopyNeverReachTheGameOrTheNextSave) {
    testing_support::TempFolder folder;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    {
        std::ofstream out(folder / "preferences", std::ios::binary);
        out << SignedCopy({{"HoneyInPipe", inf}, {"gc_ts", nan}, {"lt_money", -inf}, {"money", inf}, {"supereggs", nan}},
                          "headless");
    }
    engine::LogCapture log;
    platform::HeadlessPlatform::Options options;
    options.storeFile = folder / "preferences";
    platform::HeadlessPlatform platform(options);
    sdk::ScriptedBackend backend(platform.GetEngine().Queue());
    game::GameSession::Options session;
    session.ads = std::make_shared<sdk::ScriptedAdNetwork>();
    session.backend = &backend;
    auto game = std::make_unique<game::GameSession>(platform.GetEngine(), session);
    platform.Advance(3);

    game::GameController& gc = *game->Objects().gameController;
    EXPECT_EQ(gc.MoneyAmount(), 0);
    EXPECT_EQ(gc.LifetimeEarnings, 0);
    EXPECT_EQ(gc.SuperEggs.Value(), 0);
    EXPECT_FALSE(game->Objects().offlineIncomePopup->GetGameObject().ActiveSelf()) << "no welcome back with NaN";
    EXPECT_EQ(log.Count("the saved copy holds values the game cannot reach"), 1);
    for (const char* key : {"\"HoneyInPipe\"", "\"gc_ts\"", "\"lt_money\"", "\"money\"", "\"supereggs\""})
        EXPECT_EQ(log.Count(key), 1) << key;

    // The next save writes sound numbers only.
    platform.GetEngine().NotifyPause(true);
    game.reset();
    platform::HeadlessPlatform again(options);
    again.Store().ForEach([](std::string_view key, const engine::PreferenceValue& value) {
        if (const auto* d = std::get_if<double>(&value)) {
            EXPECT_TRUE(std::isfinite(*d)) << key;
        }
    });
}

} // namespace
