#include "app/Application.h"

#include <unistd.h>

#include <QTimer>

#include "app/TForm1.h"
#include "platform/DataFolder.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/HandlerGuard.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Desktops match the window to the installed menu entry (and its icon) by this name.
    setDesktopFileName(QStringLiteral("org.veltrano.Veltrano"));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const vt::Error& e) {
        vt::showErrorBox(e.message());
    } catch (const std::exception& e) {
        vt::showErrorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

namespace vt {

void prepareApplication() {
    // The web engine's sandbox refuses to start as root and would take the program down with
    // it; a root user gets the engine without its sandbox instead.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

int runMainWindow() {
    // An installed program keeps its files in the user's data folder; a writable program folder
    // keeps them beside the executable as always.
    const datafolder::Settled files = datafolder::settleForRunningProgram();
    if (!files.error.isEmpty()) showErrorBox(files.error);
    TForm1* form = nullptr;
    try {
        form = new TForm1;
    } catch (const Error& e) {
        // An error while the main window is built ends the program after the error box.
        showErrorBox(e.message());
        return 0;
    }
    try {
        form->FormCreate();
    } catch (const Error& e) {
        showErrorBox(e.message());
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    if (!files.announcement.isEmpty())
        QTimer::singleShot(
            0, form, [text = files.announcement] { runGuarded([&] { showAppMessage(text); }); });
    return QApplication::exec();
}

}  // namespace vt
