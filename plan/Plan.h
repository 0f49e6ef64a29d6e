#pragma once

// The application plan: an ordered list of school-and-major choices with undo, and its check.
// Nothing here knows a window; the plan window and the storage work on these types.

#include <QList>
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <optional>

#include "fitting/Fitting.h"

namespace vt::plan {

// The most choices the provincial form takes.
inline constexpr int kMaxChoices = 80;

// What a fitting estimate was computed from: the batch lines of the current and the reference
// year, the total score and the rank as the user typed them (kept as text, so the estimate can
// be computed again exactly as the fitting did).
struct FittingInputs {
    fitting::Lines current{};
    fitting::Lines reference{};
    QString score;
    QString rank;

    bool isSet() const { return !score.isEmpty() || !rank.isEmpty(); }
    bool operator==(const FittingInputs&) const = default;
};

// One choice. line/year/rank are the reference figures as the source grid showed them;
// verdict is the fitting's text (empty when the choice did not come from a fitting).
struct Choice {
    QString school;
    QString major;
    QString line;
    QString year;
    QString rank;
    QString verdict;
    FittingInputs inputs;  // set when verdict is
    QString note;

    bool fromFitting() const { return !verdict.isEmpty(); }
    bool operator==(const Choice&) const = default;
};

enum class Category { Reach, Match, Safe, Unknown };

// 尝试 / 可报 / 稳妥 from the start of a fitting verdict; Unknown for anything else.
Category categoryOf(const QString& verdict);
QString categoryName(Category category);

// The estimate part of a verdict ("录取概率约 -19%" → "-19%"); empty when there is none.
QString estimateOf(const QString& verdict);

// Same school and major: the same choice, whatever the spacing around the names.
bool sameChoice(const Choice& a, const Choice& b);

// The reference line as a number; nullopt when the text is not one.
std::optional<double> lineValue(const Choice& choice);

// Everything undo restores: the choices in order and the fitting the plan was made from.
struct PlanState {
    QList<Choice> choices;
    FittingInputs fitting;
    bool operator==(const PlanState&) const = default;
};

// The outcome of an addition, for the message the user sees.
struct AddResult {
    int added = 0;
    QStringList skipped;   // "校名 专业名称" of the duplicates left out
    bool refused = false;  // the whole addition would have passed kMaxChoices
    int room = 0;          // how many choices still fit (when refused)
};

// The text telling the user about an addition; empty when everything was added quietly.
QString additionMessage(const AddResult& result);

// A plan held in memory with its undo history. Every change goes through the undo stack as one
// step; changed() follows each change (including undo and redo).
class PlanDocument : public QObject {
    Q_OBJECT
  public:
    explicit PlanDocument(QObject* parent = nullptr);

    const PlanState& state() const { return state_; }
    const QList<Choice>& choices() const { return state_.choices; }
    QUndoStack* undoStack() { return &undo_; }

    // Starts over with a loaded state and an empty history.
    void reset(const PlanState& state);

    // Appends the choices in their order, leaving out those already in the plan (or earlier in
    // the same list). Refused whole when the plan would pass kMaxChoices. `fitting` (when set)
    // becomes the plan's fitting.
    AddResult add(const QList<Choice>& choices, const FittingInputs& fitting = {});
    // Moves the given rows (any order) together one place up (delta -1) or down (+1); false
    // when they are already at the edge.
    bool moveBy(QList<int> rows, int delta);
    // Moves the given rows, in their order, to stand before `before` (rowCount: the end).
    bool moveTo(QList<int> rows, int before);
    bool remove(QList<int> rows);
    // Highest reference line first; choices without a line keep their order at the end.
    bool sortByLine();
    bool setNote(int row, const QString& note);

    // Applies a state (used by the undo commands).
    void apply(const PlanState& state);

  signals:
    void changed();

  private:
    void push(const QString& text, const PlanState& after);

    PlanState state_;
    QUndoStack undo_;
};

// ---- the check ----

struct CheckSettings {
    int reach = 2, match = 5, safe = 3;  // the split, as parts
    double tolerance = 3;                // points an inversion may have without a finding
};

struct Finding {
    enum class Kind { Split, Duplicate, Inversion, NoSafeTail, TooMany };
    Kind kind;
    QString text;
    QList<int> rows;  // 0-based rows the finding names
};

// The split of `length` choices in the settings' proportions, rounded so the three add up.
std::array<int, 3> splitTargets(int length, const CheckSettings& settings);

QList<Finding> checkPlan(const QList<Choice>& choices, const CheckSettings& settings);

}  // namespace vt::plan
