#pragma once

// The one way a channel is read, the row-count rules and the guards around the writes. The
// messages go through platform/Dialogs.h.

#include <QString>
#include <functional>

namespace vt {

class TADOQuery;

inline const QString kReadErrorText = QStringLiteral("读取数据出错！");
inline const QString kZeroRowsText = QStringLiteral("读取数据为0条！");
inline const QString kFitLinesErrorText = QStringLiteral("拟合批次线数据库数据错误！");
inline const QString kInsertErrorText = QStringLiteral("信息入库操作错误！");
inline const QString kModifyErrorText = QStringLiteral("信息修改操作错误！");

// Closes the channel if open, replaces its statement, opens it and runs `use`, all inside one
// guard. Any vt::Error there shows "读取数据出错！" (system message) and closes the channel;
// the result is then false. Other exceptions pass through.
bool guardedLoad(TADOQuery& channel, const QString& statement,
                 const std::function<void()>& use = {});

// The zero-row rule: true when the open result has rows; otherwise shows "读取数据为0条！"
// and leaves the channel open.
bool requireRows(TADOQuery& channel);

// The exactly-one-row rule of the reference batch lines: true for exactly one row;
// otherwise shows "拟合批次线数据库数据错误！" and leaves the channel open.
bool requireOneRow(TADOQuery& channel);

// The write guards: run `write`; on a vt::Error show the fixed text followed directly by the
// error's own text (plain message dialog) and return false. The channel is left as it is.
bool guardedInsert(const std::function<void()>& write);
bool guardedModify(const std::function<void()>& write);

}  // namespace vt
