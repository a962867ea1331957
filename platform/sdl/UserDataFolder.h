// Where the desktop game keeps its files ($XDG_DATA_HOME/eggtower, else
// ~/.local/share/eggtower), and the device identifier kept there: a random hex id
// made once and read back on every later start.
#pragma once
// Private to platform/sdl: only its own files include this header.

#include <filesystem>
#include <string>

namespace platform {

// The folder (not created here).
std::filesystem::path UserDataFolder();

// Reads "<folder>/device-id", creating the folder and a new random id when it is
// missing or unreadable. Falls back to an id that lives only for this run when the
// folder cannot be written.
std::string LoadOrCreateDeviceId(const std::filesystem::path& folder);

} // namespace platform
