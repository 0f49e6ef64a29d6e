#pragma once

// Records every message the program shows instead of showing it; installed for its lifetime.

#include <QList>
#include <QStringList>

#include "ui/Dialogs.h"

namespace vt::test {

class MessageRecorder {
  public:
    MessageRecorder();   // installs itself with vt::setMessageSink
    ~MessageRecorder();  // restores the real boxes
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const QList<Message>& messages() const { return messages_; }
    QStringList texts() const;  // the texts, in the order shown
    int count() const { return static_cast<int>(messages_.size()); }
    void clear() { messages_.clear(); }

  private:
    QList<Message> messages_;
};

}  // namespace vt::test
