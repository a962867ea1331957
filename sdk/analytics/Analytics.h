// The analytics service as the game sees it: one initialisation and named design
// events with an optional value. The game reaches the installed service through Current().
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace sdk {

class Analytics {
public:
    virtual ~Analytics() = default;

    virtual void Initialize() = 0;
    virtual void DesignEvent(std::string_view id) = 0;
    virtual void DesignEvent(std::string_view id, float value) = 0;

    // The service installed for the current session (engine::Context), else the one
    // installed before any session; a sink that drops every event until one is
    // installed. Main thread only. Do not keep the reference across Install().
    static Analytics& Current();
    // Replaces (and destroys) the current session's service (the default context's
    // when no session exists); nullptr restores the fallback.
    static void Install(std::unique_ptr<Analytics> analytics);
    // The same, for a service that its installer keeps too.
    static void InstallShared(std::shared_ptr<Analytics> analytics);

    // An identifier a service may send: 1 to MaxIdBytes bytes of valid UTF-8 with no
    // control character (C0, DEL or C1).
    static constexpr std::size_t MaxIdBytes = 64;
    static bool IsWellFormedId(std::string_view id);
};

} // namespace sdk
