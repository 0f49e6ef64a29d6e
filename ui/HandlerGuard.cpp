/*
 * Runs a handler and shows a thrown vt::Error or std::exception in the error box, returning
 * whether it finished cleanly.
 */
#include "ui/HandlerGuard.h"

#include "platform/Errors.h"
#include "ui/Dialogs.h"

namespace vt {

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Error& e) {
        showErrorBox(e.message());
    } catch (const std::exception& e) {
        showErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

}  // namespace vt
