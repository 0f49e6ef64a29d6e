/*
 * Exercises PlanDocument and the plan checks. A document keeps an ordered list of choices. Every
 * change that does something becomes one step on its undo stack and emits changed once; a change
 * that does nothing returns false and adds no step. Adding skips choices already present by school
 * and major, ignoring surrounding spaces, and refuses a whole batch that would pass 80. checkPlan
 * runs over a plain list and returns findings with 0-based rows and a text.
 */
#include <QSignalSpy>
#include <QTest>

#include "plan/Plan.h"

using namespace vt::plan;

namespace {

// The year is fixed at 2017; line and verdict default to empty.
Choice choice(const QString& school, const QString& major, const QString& line = {},
              const QString& verdict = {}) {
    Choice c;
    c.school = school;
    c.major = major;
    c.line = line;
    c.year = QStringLiteral("2017");
    c.verdict = verdict;
    return c;
}

QList<Choice> numbered(int count, int from = 0) {
    QList<Choice> list;
    for (int i = from; i < from + count; ++i)
        list << choice(QStringLiteral("学校%1").arg(i), QStringLiteral("专业"),
                       QString::number(700 - i));
    return list;
}

QStringList schools(const PlanDocument& doc) {
    QStringList s;
    for (const Choice& c : doc.choices()) s << c.school;
    return s;
}

// A plan written compactly: each item "line:verdict" (verdict R, M, S or - for none).
QList<Choice> plan(const QStringList& items) {
    QList<Choice> list;
    int i = 0;
    for (const QString& item : items) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const QString v = parts.value(1);
        // Items take the schools 校0, 校1, … in order. A missing or unknown letter leaves the
        // verdict empty. Each verdict string has the exact form categoryOf reads, including the
        // full-width comma after 尝试.
        const QString verdict = v == QLatin1String("R") ? QStringLiteral("尝试，录取概率约 50%")
                                : v == QLatin1String("M") ? QStringLiteral("可报,录取概率约 90%")
                                : v == QLatin1String("S") ? QStringLiteral("稳妥,录取概率约 120%")
                                                          : QString();
        list << choice(QStringLiteral("校%1").arg(i++), QStringLiteral("专业"), parts[0], verdict);
    }
    return list;
}

}  // namespace

class TestPlan : public QObject {
    Q_OBJECT

  private slots:
    void categories() {
        // The verdict's first word decides the category; estimateOf returns the trailing percent
        // with its sign.
        QCOMPARE(categoryOf(QStringLiteral("尝试，录取概率约 -19%")), Category::Reach);
        QCOMPARE(categoryOf(QStringLiteral("可报,录取概率约 85%")), Category::Match);
        QCOMPARE(categoryOf(QStringLiteral("稳妥,录取概率约 130%")), Category::Safe);
        QCOMPARE(categoryOf(QString()), Category::Unknown);
        QCOMPARE(estimateOf(QStringLiteral("尝试，录取概率约 -19%")), QStringLiteral("-19%"));
    }

    void addingSkipsDuplicatesAndIsOneStep() {
        PlanDocument doc;
        QCOMPARE(doc.add(numbered(3)).added, 3);
        QCOMPARE(doc.undoStack()->count(), 1);
        // numbered(3, 2) gives 学校2 to 学校4, and 学校2 is already in the document.
        QList<Choice> more = numbered(3, 2);  // 学校2 is there already
        more << choice(QStringLiteral(" 学校4 "), QStringLiteral("专业"));  // twice in one go
        const AddResult r = doc.add(more);
        QCOMPARE(r.added, 2);  // 学校3 and 学校4
        // Skips are named "school major" with the school trimmed, in input order.
        QCOMPARE(r.skipped, QStringList({"学校2 专业", "学校4 专业"}));
        QCOMPARE(schools(doc), QStringList({"学校0", "学校1", "学校2", "学校3", "学校4"}));
        QVERIFY(additionMessage(r).contains(QStringLiteral("学校2 专业")));
        QVERIFY(additionMessage(r).contains(QStringLiteral("学校4 专业")));
        QCOMPARE(doc.undoStack()->count(), 2);
        // The whole addition is one step, so undo removes both added choices.
        doc.undoStack()->undo();
        QCOMPARE(doc.choices().size(), 3);
        doc.undoStack()->redo();
        QCOMPARE(doc.choices().size(), 5);
        // Nothing new: no step.
        QCOMPARE(doc.add(numbered(1)).added, 0);
        QCOMPARE(doc.undoStack()->count(), 2);
    }

    void the81stIsRefusedWhole() {
        PlanDocument doc;
        // 78 + 3 = 81 passes 80, so none of the three is added and room reports the 2 still free.
        doc.add(numbered(78));
        const AddResult r = doc.add(numbered(3, 100));
        QVERIFY(r.refused);
        QCOMPARE(r.room, 2);
        QCOMPARE(doc.choices().size(), 78);
        QVERIFY(additionMessage(r).contains(QStringLiteral("还能加入 2 个")));
        // Duplicates do not count against the room.
        QCOMPARE(doc.add(numbered(4, 76)).added, 2);
        QCOMPARE(doc.choices().size(), 80);
        const AddResult full = doc.add(numbered(1, 200));
        QVERIFY(full.refused);
        QCOMPARE(full.room, 0);
    }

    void additionKeepsTheFitting() {
        PlanDocument doc;
        FittingInputs in;
        in.score = QStringLiteral("660");
        in.rank = QStringLiteral("3000");
        // Fitting inputs passed with an addition enter the state within the same step, so undo
        // clears them too.
        doc.add(numbered(1), in);
        QCOMPARE(doc.state().fitting, in);
        doc.undoStack()->undo();
        QVERIFY(!doc.state().fitting.isSet());
    }

    void changesAndTheirUndo_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("after");
        // The commands are "up" and "down" by one row, "to rows>target" with the target an index
        // in the list before the move, "remove", "sort" and "note". Traced for "to 0>3": 学校0 lands
        // before 学校3, giving 学校1, 学校2, 学校0, 学校3.
        QTest::newRow("up") << "up 2,3" << QStringList{"学校0", "学校2", "学校3", "学校1", "学校4"};
        QTest::newRow("down") << "down 0,2"
                              << QStringList{"学校1", "学校0", "学校3", "学校2", "学校4"};
        QTest::newRow("drag to top")
            << "to 3,4>0" << QStringList{"学校3", "学校4", "学校0", "学校1", "学校2"};
        QTest::newRow("drag down")
            << "to 0>3" << QStringList{"学校1", "学校2", "学校0", "学校3", "学校4"};
        QTest::newRow("drag to end")
            << "to 1>5" << QStringList{"学校0", "学校2", "学校3", "学校4", "学校1"};
        QTest::newRow("remove") << "remove 1,3" << QStringList{"学校0", "学校2", "学校4"};
        // After setup the lines are 700, 600, 698, 无, 900. Sorting falls by line: 900, 700, 698,
        // 600, with the non-number 无 last.
        QTest::newRow("sort") << "sort" << QStringList{"学校4", "学校0", "学校2", "学校1", "学校3"};
        QTest::newRow("note") << "note" << QStringList{"学校0", "学校1", "学校2", "学校3", "学校4"};
    }
    void changesAndTheirUndo() {
        QFETCH(QString, change);
        QFETCH(QStringList, after);
        PlanDocument doc;
        QList<Choice> start = numbered(5);
        start[1].line = QStringLiteral("600");
        start[3].line = QStringLiteral("无");  // no number: sorts to the end
        start[4].line = QStringLiteral("900");
        doc.add(start);
        const PlanState before = doc.state();
        QSignalSpy spy(&doc, &PlanDocument::changed);
        const QStringList words = change.split(QLatin1Char(' '));
        QList<int> rows;
        // Rows come from the second word up to any '>'. For "sort" and "note" that is empty, and
        // SkipEmptyParts leaves no rows.
        for (const QString& r : words.value(1)
                                    .section(QLatin1Char('>'), 0, 0)
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts))
            rows << r.toInt();
        bool done = false;
        if (words[0] == QLatin1String("up")) done = doc.moveBy(rows, -1);
        if (words[0] == QLatin1String("down")) done = doc.moveBy(rows, 1);
        if (words[0] == QLatin1String("to"))
            done = doc.moveTo(rows, words[1].section(QLatin1Char('>'), 1).toInt());
        if (words[0] == QLatin1String("remove")) done = doc.remove(rows);
        if (words[0] == QLatin1String("sort")) done = doc.sortByLine();
        if (words[0] == QLatin1String("note")) done = doc.setNote(2, QStringLiteral("离家近"));
        QVERIFY(done);
        QCOMPARE(schools(doc), after);
        QCOMPARE(spy.count(), 1);
        const PlanState changed = doc.state();
        doc.undoStack()->undo();
        // Undo must bring back the whole earlier state and redo the changed one, not just the
        // order.
        QCOMPARE(doc.state(), before);
        doc.undoStack()->redo();
        QCOMPARE(doc.state(), changed);
        if (words[0] == QLatin1String("note"))
            QCOMPARE(changed.choices[2].note, QStringLiteral("离家近"));
    }

    void movesAtTheEdgeDoNothing() {
        PlanDocument doc;
        doc.add(numbered(3));
        // A block already at an edge does not move, nor do its other rows. Target 1 for row 1 is
        // where it already is, and row 7 is out of range. None of these adds an undo step.
        QVERIFY(!doc.moveBy({0, 1}, -1));
        QVERIFY(!doc.moveBy({2}, 1));
        QVERIFY(!doc.moveTo({1}, 1));
        QVERIFY(!doc.remove({7}));
        QCOMPARE(doc.undoStack()->count(), 1);
    }

    void splitTargets_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("split");
        QTest::addColumn<QList<int>>("expected");
        // Targets follow the 2:5:3 split. For 7, the shares 1.4, 3.5 and 2.1 become 1, 4, 2 and
        // still sum to 7. For 1, the shares 0.2, 0.5 and 0.3 give 0, 1, 0. An all-zero split gives
        // zeros.
        QTest::newRow("ten") << 10 << QList<int>{2, 5, 3} << QList<int>{2, 5, 3};
        QTest::newRow("eighty") << 80 << QList<int>{2, 5, 3} << QList<int>{16, 40, 24};
        QTest::newRow("seven") << 7 << QList<int>{2, 5, 3} << QList<int>{1, 4, 2};
        QTest::newRow("one") << 1 << QList<int>{2, 5, 3} << QList<int>{0, 1, 0};
        QTest::newRow("no parts") << 5 << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
    }
    void splitTargets() {
        QFETCH(int, length);
        QFETCH(QList<int>, split);
        QFETCH(QList<int>, expected);
        CheckSettings s;
        s.reach = split[0];
        s.match = split[1];
        s.safe = split[2];
        const auto t = vt::plan::splitTargets(length, s);
        QCOMPARE((QList<int>{t[0], t[1], t[2]}), expected);
    }

    void check_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QStringList>("expected");  // "kind:rows" for every finding
        // Ten falling lines in a 2/5/3 mix draw no finding under the default split. Expected rows
        // are 1-based in findings order, and a finding without rows prints as "split:".
        QTest::newRow("balanced, ordered")
            << QStringList{"650:R", "640:R", "630:M", "620:M", "610:M",
                           "600:M", "590:M", "580:S", "570:S", "560:S"}
            << 3.0 << QStringList{};
        // Row 4's 633 is 3 above row 3's 630, equal to the tolerance, so nothing is found; 633.5
        // goes past it.
        QTest::newRow("inversion at the tolerance")
            << QStringList{"650:R", "640:R", "630:M", "633:M", "610:M",
                           "600:M", "590:M", "580:S", "570:S", "560:S"}
            << 3.0 << QStringList{};
        QTest::newRow("inversion just past it")
            << QStringList{"650:R", "640:R", "630:M", "633.5:M", "610:M",
                           "600:M", "590:M", "580:S", "570:S",   "560:S"}
            << 3.0 << QStringList{"inversion:3,4"};
        // Each line is compared with the lowest line above it. Row 2's 600 is that lowest, so 630,
        // 620 and 610 in rows 3 to 5 all count against it, while row 6's 600 only equals it.
        QTest::newRow("inversion against the lowest above")
            << QStringList{"650:R", "600:R", "630:M", "620:M", "610:M",
                           "600:M", "590:M", "580:S", "570:S", "560:S"}
            << 3.0 << QStringList{"inversion:2,3,4,5"};
        // 630 at row 3 passes the 600 at row 2. Then 590 at row 4 becomes the lowest, and 620 at
        // row 5 is blamed against it only, giving a second finding.
        QTest::newRow("two lowest lines, two findings")
            << QStringList{"650:R", "600:R", "630:M", "590:M", "620:M",
                           "580:M", "570:M", "560:S", "550:S", "540:S"}
            << 3.0 << QStringList{"inversion:2,3", "inversion:4,5"};
        QTest::newRow("wider tolerance") << QStringList{"650:R", "640:R", "630:M", "640:M", "610:M",
                                                        "600:M", "590:M", "580:S", "570:S", "560:S"}
                                         << 10.0 << QStringList{};
        // The lone Safe choice sits at the top, so rows 2 to 11 draw the no-safe-tail finding. The
        // eight Match rows and the single Safe row each draw a split finding.
        QTest::newRow("no safe tail, split off")
            << QStringList{"650:S", "640:R", "630:R", "620:M", "610:M", "600:M",
                           "590:M", "580:M", "570:M", "560:M", "550:M"}
            << 3.0
            << QStringList{"split:4,5,6,7,8,9,10,11", "split:1",
                           "noSafeTail:2,3,4,5,6,7,8,9,10,11"};
        QTest::newRow("duplicates") << QStringList{"650:S", "640:S"} << 3.0
                                    << QStringList{"split:", "split:1,2", "duplicate:1,2"};
        QTest::newRow("no estimates")
            << QStringList{"650", "x"} << 3.0 << QStringList{"split:", "split:", "noSafeTail:1,2"};
    }
    void check() {
        QFETCH(QStringList, items);
        QFETCH(double, tolerance);
        QFETCH(QStringList, expected);
        QList<Choice> choices = plan(items);
        // The duplicates case needs two choices with one school, which plan() cannot build, so the
        // second school is overwritten here.
        if (QString(QTest::currentDataTag()) == QLatin1String("duplicates"))
            choices[1].school = choices[0].school;
        CheckSettings s;
        s.tolerance = tolerance;
        QStringList got;
        for (const Finding& f : checkPlan(choices, s)) {
            // The names follow the Finding::Kind order, because the kind is used as an index.
            static const char* kinds[] = {"split", "duplicate", "inversion", "noSafeTail",
                                          "tooMany"};
            QStringList rows;
            // Findings hold 0-based rows, printed 1-based to match the data.
            for (int r : f.rows) rows << QString::number(r + 1);
            got << QString::fromLatin1(kinds[static_cast<int>(f.kind)]) + QLatin1Char(':') +
                       rows.join(QLatin1Char(','));
            QVERIFY(!f.text.isEmpty());
        }
        QCOMPARE(got, expected);
    }

    void moreThanEighty() {
        // checkPlan works on a plain list, so 82 choices can be checked even though the document
        // refuses more than 80; rows 80 and 81 are the 81st and 82nd choices.
        QList<Choice> choices = numbered(82);
        choices.last().verdict = QStringLiteral("稳妥,录取概率约 120%");
        bool found = false;
        for (const Finding& f : checkPlan(choices, {}))
            if (f.kind == Finding::Kind::TooMany) {
                found = true;
                QCOMPARE(f.rows, (QList<int>{80, 81}));
            }
        QVERIFY(found);
        choices.removeLast();
        choices.removeLast();
        for (const Finding& f : checkPlan(choices, {})) QVERIFY(f.kind != Finding::Kind::TooMany);
    }
};

QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"
