#pragma once

#include <QString>
#include <functional>

namespace vt {

// The four kinds of message the program shows, each with one OK button.
enum class MessageKind {
    System,  // no owner window, title "提示", no icon; the main window stays enabled
    App,     // the application's message box: modal, title "提示"
    Plain,   // the plain message dialog, the application's title as caption
    Error,   // the application's error box: stop icon, application's title as caption
};

struct Message {
    MessageKind kind;
    QString caption;
    QString text;
};

// Tests replace the real boxes with a recorder so that nothing ever blocks on a modal box.
using MessageSink = std::function<void(const Message&)>;
void setMessageSink(MessageSink sink);  // an empty sink restores the real boxes

void showSystemMessage(const QString& text);  // kind 1
void showAppMessage(const QString& text);     // kind 2
void showPlainMessage(const QString& text);   // kind 3
void showErrorBox(const QString& text);       // kind 4: full-stop rule applied here

// The error box's text: a full stop is appended unless the text is empty or its last
// character sorts at or before the full stop.
QString errorBoxText(const QString& text);

// The application's title: no title is set, so the executable's base name.
QString applicationTitle();

// Asks a yes/no question (the grid's row deletion); the sink answers "yes" in tests unless
// a test sets another answer.
bool askConfirmation(const QString& text);
void setConfirmationAnswer(bool yes);

}  // namespace vt
