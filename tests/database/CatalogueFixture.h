/*
 * Builds a small database for the channel tests. It starts from FixtureDb's schema and adds insert
 * statements for each table, including a name with a doubled quote, NULL cells and a number stored
 * as text ('490.5'). Each policy document gets an insert with one "?" placeholder, and its 内容
 * bytes from documentBytes go into a list in the same order. FixtureDb receives the statements and
 * that list together. Tests can call documentBytes again to work out the bytes they expect back.
 */
#pragma once

// A small database with all eight tables, a few rows each, for the channel tests.

#include <QStringList>

#include "platform/AnsiCodec.h"
#include "support/FixtureDb.h"

namespace vt::test {

// The bytes stored as 内容 of the document with this title.
inline QByteArray documentBytes(const QString& title) {
    // The paragraph is wrapped in <p> and ends in CRLF, then encoded with toAnsi. Calling it again
    // with the same title gives the same bytes a test should read back from the database.
    return toAnsi(QStringLiteral("<p>") + title + QStringLiteral("</p>\r\n"));
}

// The returned FixtureDb lives in the given folder. Every call runs the full schema again, so each
// test gets its own fresh copy.
inline FixtureDb makeCatalogueDb(const QString& folder) {
    QStringList statements = FixtureDb::schema();
    statements
        << QStringLiteral(
               "insert into 高校录 values ('浙江大学','浙江杭州','985,211','教育部','本科',"
               "'www.zju.edu.cn'), ('北京大学','北京','985,211','教育部','本科',"
               "'www.pku.edu.cn'), ('St John''s 学院','上海','私立','民办','本科',null)")
        << QStringLiteral(
               "insert into 各高校历年分数线 values ('浙江大学','理科',2017,680.0,700.0,690.5,"
               "1200,'本科一批'), ('北京大学','文科',2016,null,701,null,null,'本科一批')")
        << QStringLiteral(
               "insert into 专业分数线 values ('计算机科学与技术','浙江大学',672.25,690,'浙江',"
               "'理科',2017,'一批')")
        << QStringLiteral(
               "insert into 批次线 values (2017,'浙江','理科','本科一批',577.0), "
               "(2017,'浙江','理科','本科二批',490.5)")
        << QStringLiteral(
               "insert into 全国第四轮学科评估结果（2017年） values ('工学','0812',"
               "'计算机科学与技术','10335','浙江大学','A+','前2%')")
        << QStringLiteral(
               "insert into 拟合批次线 values ('2017','本科一批',577.0), ('2017','本科二批',"
               "'490.5'), ('2017','本科三批',344), ('2016','本科一批',603)")
        << QStringLiteral(
               "insert into 平行投档分数线（普通类） values ('A大学','专业1',680,2500), "
               "('B大学','专业2',650.0,3500), ('C大学','专业3',700,800), "
               "('D大学','专业4',600,9000), ('E大学','专业5',620.5,6000)");
    // Documents in this order, so the overview's ten skip the two ACCESS rows and the last one.
    const QList<QPair<QString, QString>> documents = {
        {"国家政策", "国家文件1"}, {"ACCESS", "访问1"},           {"国家政策", "国家文件2"},
        {"国家政策", "国家文件3"}, {"ACCESS", "访问2"},           {"国家政策", "国家文件4"},
        {"浙江政策", "浙江文件1"}, {"浙江政策", "浙江文件2"},     {"浙江政策", "浙江文件3"},
        {"自招政策", "自招文件1"}, {"三位一体", "三位一体文件1"}, {"专家解读", "专家文件1"},
        {"关于", "软件说明"},
    };
    // blobs[i] is bound to the "?" of the i-th document insert. The pairing holds only while both
    // lists grow in the same loop step.
    QList<QByteArray> blobs;
    // The category and title go into the SQL text through arg(). Only 内容 is bound, as the blob
    // appended on the next line.
    for (const auto& [category, title] : documents) {
        statements
            << QStringLiteral("insert into 政策文件 values ('%1','%2',?)").arg(category, title);
        blobs << documentBytes(title);
    }
    return FixtureDb(folder, statements, blobs);
}

}  // namespace vt::test
