// The program's own start-up (app/main.cpp) on the benchmark folder, timed by StartupProbe.
//
//   vt-bench-startup DATA_DIR START_NS

#include <cstdio>
#include <cstdlib>

#include "app/Application.h"
#include "app/TForm1.h"
#include "bench/StartupProbe.h"
#include "platform/ExeDir.h"
#include "ui/Dialogs.h"

// Taken first in main so the probe can separate the launch time passed as START_NS from the moment
// main was reached.
int main(int argc, char** argv) {
    const long long mainNs = vt::bench::monotonicNs();
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt-bench-startup DATA_DIR START_NS\n");
        return 2;
    }
    const long long start = std::atoll(argv[2]);
    vt::prepareApplication();
    int qargc = 1;
    TApplication app(qargc, argv);
    // Points the executable directory at DATA_DIR once the application object exists.
    vt::setExeDirOverride(QString::fromLocal8Bit(argv[1]));
    vt::setMessageSink([](const vt::Message&) {});
    // Both lambdas read Form1 each time they run, so they yield null until the main form exists.
    vt::bench::StartupProbe probe(
        start, mainNs, [] { return static_cast<QWidget*>(Form1); },
        []() -> QWebEngineView* { return Form1 ? Form1->CppWebBrowser1 : nullptr; });
    app.installEventFilter(&probe);
    return vt::runMainWindow();
}
