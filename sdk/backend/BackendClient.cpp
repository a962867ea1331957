/*
 * Assembles an error's short message and its longer report.
 */
#include "sdk/backend/BackendClient.h"

namespace sdk {

BackendError MakeBackendError(std::string_view request, std::string message, std::string_view details) {
    BackendError error;
    error.report.append(request).append(" failed: ").append(message);
    if (!details.empty()) error.report.append("\n").append(details);
    // Moved last, because the report above still reads it.
    error.message = std::move(message);
    return error;
}

} // namespace sdk
