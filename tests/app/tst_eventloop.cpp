// Errors end where a handler starts: the handler guard shows them in the error box, and nothing
// reaches the application object's notify. An exception that does cross it is a fault of the
// program: logged and shown in the error box, and under test the program aborts.

#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <csignal>
#include <stdexcept>

#include "platform/Errors.h"
#include "support/AppTestMain.h"
#include "support/MessageRecorder.h"
#include "ui/HandlerGuard.h"

using vt::test::MessageRecorder;

namespace {

// A receiver whose event handler throws, as an unguarded handler would.
class Throwing : public QObject {
  protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw vt::FileError(QStringLiteral("Unable to write to x"));
        return QObject::event(e);
    }
};

// A signal with two arguments, for the handlers that take fewer.
class Source : public QObject {
    Q_OBJECT
  signals:
    void changed(int value, const QString& text);
};

}  // namespace

class TestEventLoop : public QObject {
    Q_OBJECT
  private slots:
    void guardedHandlerShowsErrorBox_data();
    void guardedHandlerShowsErrorBox();
    void guardedHandlerTakesLeadingArguments();
    void guardedTimerShowsErrorBox();
    void escapeShowsErrorBoxOutsideTests();
    void escapeAbortsUnderTest();
};

void TestEventLoop::guardedHandlerShowsErrorBox_data() {
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QString>("shown");
    QTest::newRow("program error") << true << QStringLiteral("Unable to write to x.");
    QTest::newRow("library exception") << false << QStringLiteral("bad thing.");
}

void TestEventLoop::guardedHandlerShowsErrorBox() {
    QFETCH(bool, ours);
    QFETCH(QString, shown);
    MessageRecorder rec;
    QPushButton button;
    button.resize(80, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    int after = 0;
    connect(&button, &QPushButton::clicked, &button, vt::guarded([&] {
        if (ours) throw vt::FileError(QStringLiteral("Unable to write to x"));
        throw std::runtime_error("bad thing");
    }));
    connect(&button, &QPushButton::clicked, &button, [&] { ++after; });
    // The click goes through the application object like a user's; an exception crossing its
    // notify would abort this test.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList{shown});
    QCOMPARE(rec.messages().at(0).kind, vt::MessageKind::Error);
    QCOMPARE(after, 1);  // the signal's other handlers still run
}

void TestEventLoop::guardedHandlerTakesLeadingArguments() {
    MessageRecorder rec;
    Source source;
    QList<int> values;
    QStringList texts;
    int bare = 0;
    connect(&source, &Source::changed, &source, vt::guarded([&] { ++bare; }));
    connect(&source, &Source::changed, &source, vt::guarded([&](int v) { values << v; }));
    connect(&source, &Source::changed, &source,
            vt::guarded([&](int v, const QString& t) { texts << QString::number(v) + t; }));
    emit source.changed(7, QStringLiteral("a"));
    QCOMPARE(bare, 1);
    QCOMPARE(values, QList<int>{7});
    QCOMPARE(texts, QStringList{"7a"});
    QCOMPARE(rec.count(), 0);
    QVERIFY(vt::runGuarded([] {}));
    QVERIFY(!vt::runGuarded(
        [] { throw vt::MathError(QStringLiteral("Invalid floating point operation")); }));
    QCOMPARE(rec.texts(), QStringList{"Invalid floating point operation."});
}

void TestEventLoop::guardedTimerShowsErrorBox() {
    MessageRecorder rec;
    QTimer::singleShot(
        0, this, vt::guarded([] {
            throw vt::ConvertError(QStringLiteral("'a' is not a valid floating point value"));
        }));
    QTRY_COMPARE(rec.count(), 1);
    QCOMPARE(rec.texts(), QStringList{"'a' is not a valid floating point value."});
}

void TestEventLoop::escapeShowsErrorBoxOutsideTests() {
    MessageRecorder rec;
    Throwing receiver;
    TApplication::setEscapesFatal(false);
    QEvent event(QEvent::User);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression("An exception crossed the message loop"));
    QCOMPARE(QCoreApplication::sendEvent(&receiver, &event), false);
    TApplication::setEscapesFatal(true);
    QCOMPARE(rec.texts(), QStringList{"Unable to write to x."});
}

void TestEventLoop::escapeAbortsUnderTest() {
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        Throwing receiver;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        _exit(0);  // reached only when the exception did not end the program
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGABRT);
}

VT_APP_TEST_MAIN(TestEventLoop)
#include "tst_eventloop.moc"
