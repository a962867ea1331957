// Byte storage under the preferences store: one current copy and the previous good
// copy. Implementations report failures by returning nullopt/false and never throw.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Storage {
public:
    virtual ~Storage() = default;

    // The current copy, if any.
    virtual std::optional<std::string> ReadPrimary() = 0;
    // The copy that the last successful Write replaced, if any.
    virtual std::optional<std::string> ReadBackup() = 0;
    // Replaces the current copy atomically, keeping the replaced one (if any) as the backup.
    // Returns false when the bytes could not be stored; the previous copies are then intact.
    virtual bool Write(std::string_view bytes) = 0;
    // Why the last Write failed, in a few words for the player ("No space left on device").
    virtual std::string LastError() const { return "the save could not be written"; }
    // Removes the current copy (after it was kept aside as damaged), so that the next Write
    // does not turn it into the backup over the good copy there.
    virtual void RemovePrimary() {}

    // Further copies kept beside the two: rolling backups and damaged copies set aside, each
    // under a short name of lower-case letters, digits and '-'. A storage that cannot hold
    // them keeps none (the defaults).
    virtual bool KeepsCopies() const { return false; }
    virtual std::vector<std::string> KeptNames() { return {}; }
    virtual std::optional<std::string> ReadKept(std::string_view /*name*/) { return std::nullopt; }
    virtual bool WriteKept(std::string_view /*name*/, std::string_view /*bytes*/) { return false; }
    virtual void RemoveKept(std::string_view /*name*/) {}
};

} // namespace engine
