#include "database/GuardedLoad.h"

#include "database/Channel.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace vt {

bool guardedLoad(TADOQuery& channel, const QString& statement, const std::function<void()>& use) {
    try {
        if (channel.Active()) channel.Close();
        channel.SetSQL(statement);
        channel.Open();
        if (use) use();
        return true;
    } catch (const Error&) {
        showSystemMessage(kReadErrorText);
        channel.Close();
        return false;
    }
}

bool requireRows(TADOQuery& channel) {
    if (channel.RecordCount() > 0) return true;
    showSystemMessage(kZeroRowsText);
    return false;
}

bool requireOneRow(TADOQuery& channel) {
    if (channel.RecordCount() == 1) return true;
    showSystemMessage(kFitLinesErrorText);
    return false;
}

namespace {

bool guardedWrite(const QString& fixedText, const std::function<void()>& write) {
    try {
        write();
        return true;
    } catch (const Error& e) {
        showPlainMessage(fixedText + e.message());
        return false;
    }
}

}  // namespace

bool guardedInsert(const std::function<void()>& write) {
    return guardedWrite(kInsertErrorText, write);
}

bool guardedModify(const std::function<void()>& write) {
    return guardedWrite(kModifyErrorText, write);
}

}  // namespace vt
