// The device's number locale, as far as the game's texts need it.
#pragma once

namespace engine {

struct Locale {
    char decimalSeparator = '.'; // English by default
    char groupSeparator = ',';
};

// The current locale; the platform sets it at start, tests may change it.
Locale& CurrentLocale();

} // namespace engine
