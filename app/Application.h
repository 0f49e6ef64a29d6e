#pragma once

#include <QApplication>

// The application object. Every handler Qt calls runs inside vt::runGuarded (ui/HandlerGuard.h),
// which shows the program's errors where the handler starts, so no exception is meant to reach
// the message loop. One that does all the same is a fault of the program: it is logged and
// shown in the error box, and the message loop goes on; under test (setEscapesFatal) it ends
// the program instead, so the suite fails.
class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Tests turn an exception that crosses notify into an abort.
    static void setEscapesFatal(bool fatal);
};

namespace vt {
// What must happen before the application object exists (attributes, URL schemes).
void prepareApplication();
// Creates the main window, runs FormCreate and the message loop; returns the exit code.
int runMainWindow();
}  // namespace vt
