/*
 * Does the database side of an import. It reads a table's column names and kinds, copies the
 * database file aside before a replacing import, and writes a planned import's rows. Each function
 * opens its own engine::Connection on the path with kDatabasePassword, and writeImport inserts all
 * rows in one transaction that is committed only at the end.
 */
#include "exchange/TableImport.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

#include "database/Connection.h"
#include "database/Engine.h"

namespace vt::exchange {

// Each table_info row gives the name in column 1 and the declared type in column 2. An unknown
// table gives no rows, which is reported as a missing table.
std::vector<TableColumn> readTableColumns(const QString& databasePath, const QString& table) {
    engine::Connection db(databasePath, kDatabasePassword);
    engine::Statement info(db,
                           QStringLiteral("pragma table_info(%1)").arg(engine::quoteName(table)));
    std::vector<TableColumn> columns;
    while (info.step()) {
        auto text = [&](int i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), i));
            return p ? QString::fromUtf8(p) : QString();
        };
        columns.push_back(TableColumn{text(1), kindOfDeclaredType(text(2))});
    }
    if (columns.empty()) throw DatabaseError(QStringLiteral("数据库里没有数据表“%1”").arg(table));
    return columns;
}

// The copy sits beside the database, named after its base name and the time plus its suffix. When
// that name is taken, -2, -3, … are added before the suffix, since QFile::copy does not overwrite
// an existing file.
QString backUpDatabase(const QString& databasePath, const QDateTime& now) {
    const QFileInfo info(databasePath);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral("-替换前备份-") +
                         now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString target = stem + suffix;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral("-%1").arg(n) + suffix;
    if (!QFile::copy(databasePath, target))
        throw FileError(
            QStringLiteral("无法在数据库旁边保存备份 %1，没有替换任何数据").arg(target));
    return target;
}

// Parameters are bound by position, column c to parameter c + 1, by the QVariant type the plan
// holds: null, qint64, double, else text. The replace's delete and every insert share one
// transaction. Commit is reached only after every row went in and the last progress call did not
// cancel.
void writeImport(const QString& databasePath, const QString& table,
                 const std::vector<TableColumn>& columns, const ImportPlan& plan, bool replace,
                 const std::function<QString(qint64)>& placeText,
                 const std::function<bool(qint64)>& progress) {
    engine::Connection db(databasePath, kDatabasePassword);
    QStringList names;
    QStringList marks;
    for (const TableColumn& c : columns) {
        names << engine::quoteName(c.name);
        marks << QStringLiteral("?");
    }
    const QString quotedTable = engine::quoteName(table);
    engine::Transaction transaction(db);
    if (replace) db.exec(QStringLiteral("delete from %1").arg(quotedTable).toUtf8().constData());
    engine::Statement insert(
        db, QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(quotedTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (std::size_t r = 0; r < plan.values.size(); ++r) {
        const QVariantList& row = plan.values[r];
        sqlite3_reset(insert.get());
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            if (v.isNull())
                insert.bindNull(c + 1);
            else if (v.typeId() == QMetaType::LongLong)
                insert.bindInt(c + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                insert.bindDouble(c + 1, v.toDouble());
            else
                insert.bindText(c + 1, v.toString());
        }
        try {
            insert.step();
        } catch (const DatabaseError& e) {
            throw ImportError(QStringLiteral("%1 无法存入“%2”：%3")
                                  .arg(placeText(plan.places[r]), table, e.message()));
        }
        // Asked after 1024, 2048, … rows; a false throws ImportCancelled before commit.
        if (progress && (r & 1023) == 1023 && !progress(qint64(r) + 1)) throw ImportCancelled();
    }
    if (progress && !progress(qint64(plan.values.size()))) throw ImportCancelled();
    transaction.commit();
}

}  // namespace vt::exchange
