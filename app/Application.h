#pragma once

#include <QApplication>

// The application object: errors that escape a handler are shown in the error box, and the
// message loop goes on.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

namespace vt {
// What must happen before the application object exists (attributes, URL schemes).
void prepareApplication();
// Creates the main window, runs FormCreate and the message loop; returns the exit code.
int runMainWindow();
}  // namespace vt
