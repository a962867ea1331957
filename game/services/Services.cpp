#include "game/services/Services.h"

namespace game {

Services& Services::Get() {
    static Services services;
    return services;
}

} // namespace game
