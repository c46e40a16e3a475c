// The boundary of every event handler. Nothing may leave a handler into Qt's event loop, so what
// escapes one is reported here: the invalid-offset abort shows its error dialog and ends the
// program without the close question; any other error is shown and the program goes on.
#pragma once

#include <functional>

#include "gui/dialogs.h"

namespace quindle::gui {

// Exit codes of the program.
inline constexpr int kExitNormally = 0;
inline constexpr int kExitFatal = 1;

class EventGuard {
public:
    // `terminate` asks the application to end with a code; it takes effect once control is
    // back in the event loop (the program passes QCoreApplication::exit, tests record it).
    EventGuard(Dialogs& dialogs, std::function<void(int)> terminate);

    // Runs a handler's body and reports what escapes it.
    void Run(const std::function<void()>& body);

    // Asks the application to end. Once asked, windows close without any question.
    void Terminate(int exitCode);
    bool Ending() const { return ending_; }

private:
    Dialogs& dialogs_;
    std::function<void(int)> terminate_;
    bool ending_ = false;
};

}  // namespace quindle::gui
