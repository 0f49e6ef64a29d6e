/*
 * Turns vt::Error from channel reads and writes into a reported problem or a returned message.
 * guardedLoad swaps the statement and opens the channel, requireRows and requireOneRow check the
 * row count of the open result, and both write guards put a fixed heading before the error's own
 * text.
 */
#include "database/GuardedLoad.h"

#include "database/Channel.h"
#include "platform/Errors.h"

namespace vt {

QString readProblemText(ReadProblem problem) {
    switch (problem) {
        case ReadProblem::ReadFailed:
            return kReadErrorText;
        case ReadProblem::NoRows:
            return kZeroRowsText;
        case ReadProblem::NotExactlyOneRow:
            return kFitLinesErrorText;
    }
    // Reached only for a value outside the listed enumerators, which falls back to the generic
    // read text.
    return kReadErrorText;
}

bool guardedLoad(TADOQuery& channel, const QString& statement, const std::function<void()>& use) {
    try {
        if (channel.Active()) channel.Close();
        channel.SetSQL(statement);
        channel.Open();
        if (use) use();
        return true;
    } catch (const Error&) {
        emit channel.readProblem(ReadProblem::ReadFailed);
        channel.Close();
        return false;
    }
}

bool requireRows(TADOQuery& channel) {
    if (channel.RecordCount() > 0) return true;
    emit channel.readProblem(ReadProblem::NoRows);
    return false;
}

bool requireOneRow(TADOQuery& channel) {
    if (channel.RecordCount() == 1) return true;
    emit channel.readProblem(ReadProblem::NotExactlyOneRow);
    return false;
}

namespace {

std::optional<QString> guardedWrite(const QString& fixedText, const std::function<void()>& write) {
    try {
        write();
        return std::nullopt;
    } catch (const Error& e) {
        // The texts are joined with no separator, so kInsertErrorText is followed at once by the
        // engine's message.
        return fixedText + e.message();
    }
}

}  // namespace

std::optional<QString> guardedInsert(const std::function<void()>& write) {
    return guardedWrite(kInsertErrorText, write);
}

std::optional<QString> guardedModify(const std::function<void()>& write) {
    return guardedWrite(kModifyErrorText, write);
}

}  // namespace vt
