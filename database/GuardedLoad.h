#pragma once

// The one way a channel is read, the row-count rules and the guards around the writes. Nothing
// here shows anything: read problems are reported through the channel's readProblem signal and
// write failures as the returned text; the window's handlers show them (readProblemText gives
// the text each problem is shown with).

#include <QString>
#include <functional>
#include <optional>

#include "database/Channel.h"

namespace vt {

class TADOQuery;

inline const QString kReadErrorText = QStringLiteral("读取数据出错！");
inline const QString kZeroRowsText = QStringLiteral("读取数据为0条！");
inline const QString kFitLinesErrorText = QStringLiteral("拟合批次线数据库数据错误！");
inline const QString kInsertErrorText = QStringLiteral("信息入库操作错误！");
inline const QString kModifyErrorText = QStringLiteral("信息修改操作错误！");

// The text a read problem is shown with ("读取数据出错！", "读取数据为0条！",
// "拟合批次线数据库数据错误！"), always as a system message.
QString readProblemText(ReadProblem problem);

// Closes the channel if open, replaces its statement, opens it and runs `use`, all inside one
// guard. Any vt::Error there reports ReadFailed on the channel and then closes it; the result
// is then false. Other exceptions pass through.
bool guardedLoad(TADOQuery& channel, const QString& statement,
                 const std::function<void()>& use = {});

// The zero-row rule: true when the open result has rows; otherwise reports NoRows and leaves
// the channel open.
bool requireRows(TADOQuery& channel);

// The exactly-one-row rule of the reference batch lines: true for exactly one row; otherwise
// reports NotExactlyOneRow and leaves the channel open.
bool requireOneRow(TADOQuery& channel);

// The write guards: run `write`; on a vt::Error return the fixed text followed directly by
// the error's own text (shown in the plain message dialog); nothing when the write went
// through. The channel is left as it is.
std::optional<QString> guardedInsert(const std::function<void()>& write);
std::optional<QString> guardedModify(const std::function<void()>& write);

}  // namespace vt
