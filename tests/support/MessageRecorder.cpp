/*
 * Collects each shown message through a sink lambda that captures this. The destructor installs an
 * empty sink before the recorder goes away.
 */
#include "MessageRecorder.h"

namespace vt::test {

MessageRecorder::MessageRecorder() {
    setMessageSink([this](const Message& m) { messages_.append(m); });
}

MessageRecorder::~MessageRecorder() { setMessageSink({}); }

QStringList MessageRecorder::texts() const {
    QStringList out;
    for (const Message& m : messages_) out.append(m.text);
    return out;
}

}  // namespace vt::test
