// The yardstick for the start-up: a minimal Qt program with one web view showing the same
// cover page, prepared the way the program prepares its application.
//
//   vt-bench-minimal DATA_DIR START_NS

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

#include "bench/StartupProbe.h"

int main(int argc, char** argv) {
    const long long mainNs = vt::bench::monotonicNs();
    if (argc != 3) {
        std::fprintf(stderr, "usage: vt-bench-minimal DATA_DIR START_NS\n");
        return 2;
    }
    const long long start = std::atoll(argv[2]);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qargc = 1;
    QApplication app(qargc, argv);
    QWebEngineView view;
    vt::bench::StartupProbe probe(
        start, mainNs, [&] { return static_cast<QWidget*>(&view); }, [&] { return &view; });
    app.installEventFilter(&probe);
    view.resize(1104, 644);
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/封面.html")));
    view.show();
    return app.exec();
}
