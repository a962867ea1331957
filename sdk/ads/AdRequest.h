// What the game sends with every ad load: for now the devices that must only ever
// receive test ads, added one by one.
#pragma once

#include <string>
#include <vector>

namespace sdk {

class AdRequest {
public:
    AdRequest& AddTestDevice(std::string deviceId) {
        m_testDevices.push_back(std::move(deviceId));
        return *this;
    }

    const std::vector<std::string>& TestDevices() const { return m_testDevices; }

    friend bool operator==(const AdRequest&, const AdRequest&) = default;

private:
    std::vector<std::string> m_testDevices;
};

} // namespace sdk
