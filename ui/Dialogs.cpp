/*
 * Routes every message and yes/no question either to an installed sink or to a real QMessageBox.
 * The public show functions choose a kind and caption, then pass through deliver, which checks the
 * sink first. askConfirmation checks the same sink and, when one is set, returns the stored answer
 * instead of asking. The sink and the answer are process-wide statics, so a value set once applies
 * to all later calls until it is set again.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace vt {

namespace {

// Function-local static, built on first use; an empty function means the real boxes are shown.
MessageSink& sink() {
    static MessageSink s;
    return s;
}

// Starts as yes, so a test that sets no answer gets true from askConfirmation.
bool& confirmationAnswer() {
    static bool yes = true;
    return yes;
}

const QString kHint = QStringLiteral("提示");

// A box without an owner window that does not disable the other windows: it runs its own
// event loop until the user closes it, like a system message box without owner.
void runUnownedBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    // The box lives on this stack frame until finished quits the loop, so the call blocks without
    // disabling other windows.
    QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}

void runModalBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void deliver(MessageKind kind, const QString& caption, const QString& text) {
    if (sink()) {
        sink()(Message{kind, caption, text});
        return;
    }
    switch (kind) {
        case MessageKind::System:
            runUnownedBox(QMessageBox::NoIcon, caption, text);
            break;
        case MessageKind::App:
            runModalBox(QMessageBox::NoIcon, caption, text);
            break;
        case MessageKind::Plain:
            runModalBox(QMessageBox::NoIcon, caption, text);
            break;
        case MessageKind::Error:
            runModalBox(QMessageBox::Critical, caption, text);
            break;
    }
}

}  // namespace

void setMessageSink(MessageSink s) { sink() = std::move(s); }

void showSystemMessage(const QString& text) { deliver(MessageKind::System, kHint, text); }
void showAppMessage(const QString& text) { deliver(MessageKind::App, kHint, text); }
void showPlainMessage(const QString& text) {
    deliver(MessageKind::Plain, applicationTitle(), text);
}
void showErrorBox(const QString& text) {
    deliver(MessageKind::Error, applicationTitle(), errorBoxText(text));
}

QString errorBoxText(const QString& text) {
    // The comparison is by UTF-16 code unit: "Done!" ends in '!', which sorts below '.', so it is
    // kept as is, while "Saved" becomes "Saved.".
    if (text.isEmpty() || text.back().unicode() <= u'.') return text;
    return text + QLatin1Char('.');
}

QString applicationTitle() {
    QString path = QCoreApplication::applicationFilePath();
    // Falls back to a fixed name when Qt reports no executable path.
    return path.isEmpty() ? QStringLiteral("veltrano") : QFileInfo(path).completeBaseName();
}

bool askConfirmation(const QString& text) {
    if (sink()) {
        // The sink sees the question as an App message with the confirmation caption.
        sink()(Message{MessageKind::App, QStringLiteral("确认"), text});
        return confirmationAnswer();
    }
    // No is the default button, and any result other than Yes gives false.
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("确认"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void setConfirmationAnswer(bool yes) { confirmationAnswer() = yes; }

}  // namespace vt
