// The one place for the game's settings: outside-service identifiers, the store's
// key and the backend's address. Every value has a default here; nothing else in
// the code holds these as literals. Secrets here are never logged.
#pragma once

#include <array>
#include <string>

namespace game {

struct Settings {
    // Preferences store: key of the MAC that makes edits of the saved file evident.
    std::string storeKey = "eggtower-preferences-v1";

    // Backend.
    std::string backendTitleId = "EGGT0";
    std::string backendAddress = "http://127.0.0.1:8480";

    // Advertising: app and ad-unit identifiers in the ad network's own form.
    std::string appAndroidID = "ca-app-pub-0000000000000000~0000000001";
    std::string appIOSID = "ca-app-pub-0000000000000000~0000000002";
    std::string bannerAndroidID = "ca-app-pub-0000000000000000/0000000011";
    std::string bannerIOSID = "ca-app-pub-0000000000000000/0000000012";
    std::string interstitialAndroidID = "ca-app-pub-0000000000000000/0000000021";
    std::string interstitialIOSID = "ca-app-pub-0000000000000000/0000000022";
    std::string rewardAndroidID = "ca-app-pub-0000000000000000/0000000031";
    std::string rewardIOSID = "ca-app-pub-0000000000000000/0000000032";
    std::array<std::string, 3> testDevices = {"00000000000000000000000000000001", "00000000000000000000000000000002",
                                              "00000000000000000000000000000003"};

    // The process-wide settings (main thread).
    static Settings& Get();
};

} // namespace game
