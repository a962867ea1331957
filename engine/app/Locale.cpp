/*
 * Holds the one shared locale, created on the first call.
 */
#include "engine/app/Locale.h"

namespace engine {

Locale& CurrentLocale() {
    static Locale locale;
    return locale;
}

} // namespace engine
