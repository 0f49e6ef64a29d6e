#pragma once

// Times a start-up from the moment the parent exec'd the process: until the main window has
// been exposed and painted for the first time, and until its web view has finished loading
// its first page. Prints one line and ends the process at once:
//
//   STARTUP main_ms=… shown_ms=… loaded_ms=… ok=1
//
// main_ms is when main() began: the time the dynamic loader and static initialisation took.

#include <QEvent>
#include <QWebEngineView>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/Probe.h"

namespace vt::bench {

class StartupProbe : public QObject {
  public:
    // `mainNs`: the clock read first thing in main().
    StartupProbe(long long startNs, long long mainNs, std::function<QWidget*()> window,
                 std::function<QWebEngineView*()> view)
        : startNs_(startNs),
          mainMs_(static_cast<double>(mainNs - startNs) / 1e6),
          window_(std::move(window)),
          view_(std::move(view)) {}

    // Installed on the application: sees the expose event of every window.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Expose || shownMs_ >= 0) return false;
        auto* window = qobject_cast<QWindow*>(object);
        QWidget* top = window_();
        if (!window || !top || top->windowHandle() != window || !window->isExposed()) return false;
        // Deliver it now, so the first paint is part of the time, and swallow the original.
        object->event(event);
        shownMs_ = elapsedMs();
        watchView();
        finishIfDone();
        return true;
    }

  private:
    double elapsedMs() const { return static_cast<double>(monotonicNs() - startNs_) / 1e6; }

    void watchView() {
        QWebEngineView* view = view_();
        if (watching_ || !view) return;
        watching_ = true;
        connect(view, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (loadedMs_ >= 0) return;
            loadedMs_ = elapsedMs();
            ok_ = ok;
            finishIfDone();
        });
    }

    void finishIfDone() {
        if (shownMs_ < 0 || loadedMs_ < 0) return;
        std::printf("STARTUP main_ms=%.3f shown_ms=%.3f loaded_ms=%.3f ok=%d\n", mainMs_, shownMs_,
                    loadedMs_, ok_ ? 1 : 0);
        std::fflush(stdout);
        std::_Exit(0);  // the time to tear down is not part of the start-up
    }

    long long startNs_;
    double mainMs_;
    std::function<QWidget*()> window_;
    std::function<QWebEngineView*()> view_;
    double shownMs_ = -1;
    double loadedMs_ = -1;
    bool ok_ = false;
    bool watching_ = false;
};

}  // namespace vt::bench
