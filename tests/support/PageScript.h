#pragma once

// Runs a script in a web page and waits (up to two seconds) for its result.

#include <QElapsedTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QtTest>
#include <memory>
#include <utility>

namespace vt::test {

inline QVariant runScript(QWebEnginePage* page, const QString& code) {
    auto state = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(code, [state](const QVariant& v) {
        state->first = true;
        state->second = v;
    });
    QElapsedTimer t;
    t.start();
    while (!state->first && t.elapsed() < 2000) QTest::qWait(5);
    return state->second;
}

}  // namespace vt::test
