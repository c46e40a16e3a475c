/*
 * Turns whatever a handler's body throws into an error dialog, while the ending_ flag that Run and
 * Terminate share keeps new bodies from starting once an end is requested.
 */
#include "gui/event_guard.h"

#include <exception>
#include <utility>

#include "pe/errors.h"

namespace quindle::gui {

EventGuard::EventGuard(Dialogs& dialogs, std::function<void(int)> terminate)
    : dialogs_(dialogs), terminate_(std::move(terminate)) {}

void EventGuard::Run(const std::function<void()>& body) {
    // The program is going down: a click that is still queued must not start new work.
    if (ending_) return;
    try {
        body();
    } catch (const InvalidOffsetAbort& abort) {
        // The end is requested only after the user has answered; the empty caption gives the
        // type's own, "Error".
        dialogs_.MessageDlg(QString::fromStdString(abort.what()), MessageType::Error, MessageButtons::Ok, {});
        Terminate(kExitFatal);
    } catch (const std::exception& error) {
        dialogs_.MessageDlg(QString::fromStdString(error.what()), MessageType::Error, MessageButtons::Ok,
                            QString::fromUtf8(kApplicationTitle));
    } catch (...) {
        dialogs_.MessageDlg(QStringLiteral("An unexpected error occurred."), MessageType::Error, MessageButtons::Ok,
                            QString::fromUtf8(kApplicationTitle));
    }
}

void EventGuard::Terminate(int exitCode) {
    if (ending_) return;
    // Set before the callback, so a call coming back from terminate_ returns at once and the first
    // exit code stands.
    ending_ = true;
    terminate_(exitCode);
}

}  // namespace quindle::gui
