/*
 * Holds a plan as a PlanDocument. Each edit builds a whole new PlanState and pushes it onto the
 * undo stack as a StateCommand. Pushing runs redo, which applies the new state and emits
 * changed(), and undo applies the old state. The free functions read fitting verdicts into
 * categories, compare choices by their trimmed school and major, and parse reference lines.
 * checkPlan works on a plain list of choices, apart from any document. It reports the split
 * against the set proportions, duplicate groups, line inversions, a tail without a safe choice and
 * overflow past kMaxChoices.
 */
#include "plan/Plan.h"

#include <QUndoCommand>
#include <algorithm>
#include <cmath>

#include "fitting/Verdict.h"
#include "platform/NumberText.h"

namespace vt::plan {

namespace {

// One step of the plan's history: the state before and after it.
class StateCommand : public QUndoCommand {
  public:
    // Both states are full copies, so undo and redo need no diff. doc_ is not owned; the command
    // lives in that document's own stack, so the document outlives it.
    StateCommand(PlanDocument* doc, const QString& text, PlanState before, PlanState after)
        : QUndoCommand(text), doc_(doc), before_(std::move(before)), after_(std::move(after)) {}
    void undo() override { doc_->apply(before_); }
    void redo() override { doc_->apply(after_); }

  private:
    PlanDocument* doc_;
    PlanState before_;
    PlanState after_;
};

// Sorts, drops repeats and drops rows outside 0..count-1, for example ({3, 1, 3, -1, 7}, 5) gives
// {1, 3}. Callers rely on the ascending order when they walk the rows backwards.
QList<int> validSorted(QList<int> rows, int count) {
    std::sort(rows.begin(), rows.end());
    rows.resize(std::unique(rows.begin(), rows.end()) - rows.begin());
    rows.removeIf([count](int r) { return r < 0 || r >= count; });
    return rows;
}

// Turns 0-based rows into the 1-based text the user reads: {0, 4} becomes "1、5".
QString rowList(const QList<int>& rows) {
    QStringList parts;
    for (int r : rows) parts << QString::number(r + 1);
    return parts.join(QStringLiteral("、"));
}

// Ten significant digits in 'g' form, so 612.5 reads "612.5" and a whole line such as 600 carries
// no trailing zeros.
QString lineText(double value) { return QString::number(value, 'g', 10); }

}  // namespace

// The return after the switch covers a value outside the three enumerators.
Category categoryOf(const QString& verdict) {
    const std::optional<Verdict> found = verdictOfText(verdict);
    if (!found) return Category::Unknown;
    switch (*found) {
        case Verdict::Try:
            return Category::Reach;
        case Verdict::Apply:
            return Category::Match;
        case Verdict::Safe:
            return Category::Safe;
    }
    return Category::Unknown;
}

QString categoryName(Category category) {
    switch (category) {
        case Category::Reach:
            return verdictWord(Verdict::Try);
        case Category::Match:
            return verdictWord(Verdict::Apply);
        case Category::Safe:
            return verdictWord(Verdict::Safe);
        case Category::Unknown:
            break;
    }
    return QStringLiteral("未估算");
}

// Takes everything after the first marker to the end of the text.
QString estimateOf(const QString& verdict) {
    const QString marker = QStringLiteral("录取概率约 ");
    const qsizetype at = verdict.indexOf(marker);
    return at < 0 ? QString() : verdict.mid(at + marker.size()).trimmed();
}

// Only the ends are trimmed; spacing inside a name and letter case still count as differences.
bool sameChoice(const Choice& a, const Choice& b) {
    return a.school.trimmed() == b.school.trimmed() && a.major.trimmed() == b.major.trimmed();
}

// Text that tryTextToNumber cannot read, and infinite or NaN results, give no line.
std::optional<double> lineValue(const Choice& choice) {
    long double value = 0;
    if (!tryTextToNumber(choice.line.trimmed(), value) || !std::isfinite(value)) return {};
    return static_cast<double>(value);
}

// A refusal message wins over the duplicate list. A plain addition with no duplicates gives an
// empty text, so no message is shown.
QString additionMessage(const AddResult& result) {
    if (result.refused)
        return QStringLiteral(
                   "志愿表最多 %1 个志愿，这次要加入的超出了上限，一个也没有加入。"
                   "志愿表还能加入 %2 个。")
            .arg(kMaxChoices)
            .arg(result.room);
    if (result.skipped.isEmpty()) return {};
    return QStringLiteral("已加入 %1 个志愿。以下 %2 个已在志愿表中，没有重复加入：\n%3")
        .arg(result.added)
        .arg(result.skipped.size())
        .arg(result.skipped.join(QLatin1Char('\n')));
}

// ---- the document ----

PlanDocument::PlanDocument(QObject* parent) : QObject(parent) {}

// Clearing the history first keeps undo from stepping back into the previous plan.
void PlanDocument::reset(const PlanState& state) {
    undo_.clear();
    state_ = state;
    emit changed();
}

void PlanDocument::apply(const PlanState& state) {
    state_ = state;
    emit changed();
}

// QUndoStack::push runs redo at once, which applies `after` and emits changed(). That is why the
// editing methods only build `after` and never assign state_ themselves.
void PlanDocument::push(const QString& text, const PlanState& after) {
    undo_.push(new StateCommand(this, text, state_, after));
}

// Duplicates are skipped against the plan and against earlier entries of the same list. Only the
// fresh choices count toward the limit.
AddResult PlanDocument::add(const QList<Choice>& choices, const FittingInputs& fitting) {
    AddResult result;
    QList<Choice> fresh;
    for (const Choice& c : choices) {
        auto same = [&c](const Choice& o) { return sameChoice(c, o); };
        if (std::any_of(state_.choices.begin(), state_.choices.end(), same) ||
            std::any_of(fresh.begin(), fresh.end(), same)) {
            result.skipped << c.school.trimmed() + QLatin1Char(' ') + c.major.trimmed();
            continue;
        }
        fresh << c;
    }
    // The floor at zero covers a state loaded with more than kMaxChoices choices. Example: 78 in
    // the plan and 4 offered, one of them a duplicate, gives 3 fresh against room 2. The whole
    // addition is then refused and reports room 2.
    const int room = std::max(0, kMaxChoices - static_cast<int>(state_.choices.size()));
    if (fresh.size() > room) {
        result.refused = true;
        result.room = room;
        result.skipped.clear();
        return result;
    }
    result.added = static_cast<int>(fresh.size());
    // With nothing fresh there is no undo step and no changed(), and the plan's fitting stays as
    // it was.
    if (fresh.isEmpty()) return result;
    PlanState after = state_;
    after.choices << fresh;
    // An addition with no inputs, such as one from the major line table, keeps the fitting the
    // plan already has.
    if (fitting.isSet()) after.fitting = fitting;
    push(QStringLiteral("加入 %1 个志愿").arg(fresh.size()), after);
    return result;
}

bool PlanDocument::moveBy(QList<int> rows, int delta) {
    const int count = static_cast<int>(state_.choices.size());
    rows = validSorted(rows, count);
    // Any row already at the edge refuses the whole move, so the selected rows always move
    // together.
    if (rows.isEmpty() || (delta != -1 && delta != 1)) return false;
    if (delta < 0 && rows.first() == 0) return false;
    if (delta > 0 && rows.last() == count - 1) return false;
    PlanState after = state_;
    auto& list = after.choices;
    // Up moves swap in ascending order, so a block moves as one. For rows {2, 3}: swapping 2 with
    // 1 and then 3 with 2 puts them at 1 and 2. Down moves go in reverse order for the same
    // reason.
    if (delta < 0) {
        for (int r : rows) list.swapItemsAt(r, r - 1);
    } else {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.swapItemsAt(*it, *it + 1);
    }
    push(delta < 0 ? QStringLiteral("上移") : QStringLiteral("下移"), after);
    return true;
}

bool PlanDocument::moveTo(QList<int> rows, int before) {
    const int count = static_cast<int>(state_.choices.size());
    rows = validSorted(rows, count);
    if (rows.isEmpty()) return false;
    before = std::clamp(before, 0, count);
    QList<Choice> moved;
    QList<Choice> rest;
    // Each moved row standing before `before` shifts the target once its row is taken out.
    // Example: count 5, rows {0, 1}, before 4 gives rest [2, 3, 4] and insertAt 2, so the result
    // is [2, 3, 0, 1, 4].
    int insertAt = before;
    for (int i = 0; i < count; ++i) {
        if (rows.contains(i)) {
            moved << state_.choices[i];
            if (i < before) --insertAt;
        } else {
            rest << state_.choices[i];
        }
    }
    PlanState after = state_;
    after.choices = rest;
    for (int i = 0; i < moved.size(); ++i) after.choices.insert(insertAt + i, moved[i]);
    // Moving rows to where they already stand leaves no undo step.
    if (after == state_) return false;
    push(QStringLiteral("移动"), after);
    return true;
}

bool PlanDocument::remove(QList<int> rows) {
    rows = validSorted(rows, static_cast<int>(state_.choices.size()));
    if (rows.isEmpty()) return false;
    PlanState after = state_;
    // Removing from the highest row down keeps the rows still to be removed at their indices.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) after.choices.removeAt(*it);
    push(QStringLiteral("删除 %1 个志愿").arg(rows.size()), after);
    return true;
}

bool PlanDocument::sortByLine() {
    PlanState after = state_;
    // With stable_sort, equal lines keep their order. Two choices without a line compare equal, so
    // they also keep their order, after every choice that has a line.
    std::stable_sort(after.choices.begin(), after.choices.end(),
                     [](const Choice& a, const Choice& b) {
                         const auto la = lineValue(a);
                         const auto lb = lineValue(b);
                         if (la && lb) return *la > *lb;
                         return la.has_value() && !lb.has_value();
                     });
    if (after == state_) return false;
    push(QStringLiteral("按分数线排序"), after);
    return true;
}

bool PlanDocument::setNote(int row, const QString& note) {
    // An unchanged note or a row out of range makes no undo step.
    if (row < 0 || row >= state_.choices.size() || state_.choices[row].note == note) return false;
    PlanState after = state_;
    after.choices[row].note = note;
    push(QStringLiteral("修改备注"), after);
    return true;
}

// ---- the check ----

std::array<int, 3> splitTargets(int length, const CheckSettings& s) {
    // A negative part counts as zero.
    const std::array<int, 3> parts = {std::max(0, s.reach), std::max(0, s.match),
                                      std::max(0, s.safe)};
    const int total = parts[0] + parts[1] + parts[2];
    std::array<int, 3> targets{};
    if (total == 0 || length <= 0) return targets;
    // Largest remainder: the floors first, then one more to the largest remainders.
    std::array<int, 3> remainder{};
    int given = 0;
    for (int i = 0; i < 3; ++i) {
        // Example: length 12 and parts 2:5:3 give floors 2, 6, 3 with remainders 4, 0, 6. The one
        // missing place goes to the third part, giving {2, 6, 4}.
        targets[i] = length * parts[i] / total;
        remainder[i] = length * parts[i] % total;
        given += targets[i];
    }
    while (given < length) {
        int best = 0;
        // The strict comparison gives a tie to the earlier part. Setting the remainder to -1 lets
        // each part gain at most one place.
        for (int i = 1; i < 3; ++i)
            if (remainder[i] > remainder[best]) best = i;
        ++targets[best];
        remainder[best] = -1;
        ++given;
    }
    return targets;
}

QList<Finding> checkPlan(const QList<Choice>& choices, const CheckSettings& settings) {
    QList<Finding> findings;
    const int n = static_cast<int>(choices.size());

    // The split.
    const auto targets = splitTargets(n, settings);
    const Category cats[3] = {Category::Reach, Category::Match, Category::Safe};
    // Choices of Unknown category count toward none of the three, yet the targets share out all n.
    // Any such choice therefore leaves at least one category short.
    for (int c = 0; c < 3; ++c) {
        QList<int> rows;
        for (int i = 0; i < n; ++i)
            if (categoryOf(choices[i].verdict) == cats[c]) rows << i;
        if (rows.size() == targets[c]) continue;
        const bool over = rows.size() > targets[c];
        findings.append({Finding::Kind::Split,
                         QStringLiteral("%1 %2 个，按 %3:%4:%5 的比例应有 %6 个（%7）")
                             .arg(categoryName(cats[c]))
                             .arg(rows.size())
                             .arg(settings.reach)
                             .arg(settings.match)
                             .arg(settings.safe)
                             .arg(targets[c])
                             .arg(over ? QStringLiteral("偏多") : QStringLiteral("偏少")),
                         rows});
    }

    // Duplicates: every group of the same school and major.
    QList<bool> seen(n, false);
    // seen marks later members of a group, so each group is reported once, from its first row.
    for (int i = 0; i < n; ++i) {
        if (seen[i]) continue;
        QList<int> rows{i};
        for (int j = i + 1; j < n; ++j)
            if (!seen[j] && sameChoice(choices[i], choices[j])) {
                rows << j;
                seen[j] = true;
            }
        if (rows.size() > 1)
            findings.append(
                {Finding::Kind::Duplicate,
                 QStringLiteral("第 %1 位重复：%2 %3")
                     .arg(rowList(rows), choices[i].school.trimmed(), choices[i].major.trimmed()),
                 rows});
    }

    // Inversions: a choice whose line is higher than that of a choice above it by more than the
    // tolerance. Each is measured against the lowest line above it; the choices measured
    // against the same one make one finding.
    struct Group {
        int lowest;
        QList<int> rows;
        double most = 0;
    };
    QList<Group> groups;
    int lowest = -1;
    for (int j = 0; j < n; ++j) {
        const auto line = lineValue(choices[j]);
        if (!line) continue;
        if (lowest >= 0) {
            // lowest only ever names a row whose line parsed, so its value is present here.
            const double gap = *line - *lineValue(choices[lowest]);
            if (gap > settings.tolerance) {
                // lowest only moves to later rows, so the rows measured against one lowest arrive
                // together and extend the last group.
                if (groups.isEmpty() || groups.last().lowest != lowest)
                    groups.append({lowest, {}, 0});
                groups.last().rows << j;
                groups.last().most = std::max(groups.last().most, gap);
            }
        }
        // The strict comparison keeps the earlier row when two lines tie.
        if (lowest < 0 || *line < *lineValue(choices[lowest])) lowest = j;
    }
    for (const Group& g : groups)
        findings.append(
            {Finding::Kind::Inversion,
             QStringLiteral("第 %1 位的分数线比排在前面的第 %2 位（%3 分）高出 %4 分以上"
                            "（最多高出 %5 分）")
                 .arg(rowList(g.rows))
                 .arg(g.lowest + 1)
                 .arg(lineText(*lineValue(choices[g.lowest])), lineText(settings.tolerance),
                      lineText(g.most)),
             QList<int>{g.lowest} + g.rows});

    // A safe choice among the last ten.
    if (n > 0) {
        QList<int> tail;
        bool safe = false;
        // Covers the last ten rows, or all of them when there are fewer. A choice without a
        // verdict never counts as safe.
        for (int i = std::max(0, n - 10); i < n; ++i) {
            tail << i;
            safe = safe || categoryOf(choices[i].verdict) == Category::Safe;
        }
        if (!safe)
            findings.append({Finding::Kind::NoSafeTail,
                             QStringLiteral("最后 %1 个志愿（第 %2 至 %3 位）中没有稳妥的志愿")
                                 .arg(tail.size())
                                 .arg(tail.first() + 1)
                                 .arg(tail.last() + 1),
                             tail});
    }

    // Lists every row past the limit; the text names the first of them in 1-based form.
    if (n > kMaxChoices) {
        QList<int> rows;
        for (int i = kMaxChoices; i < n; ++i) rows << i;
        findings.append({Finding::Kind::TooMany,
                         QStringLiteral("共 %1 个志愿，超过上限 %2 个；第 %3 位起填不进志愿表")
                             .arg(n)
                             .arg(kMaxChoices)
                             .arg(kMaxChoices + 1),
                         rows});
    }
    return findings;
}

}  // namespace vt::plan
