#pragma once

// The user's plans on disk: one JSON file per named plan in the user's data folder, written
// atomically (a temporary file renamed over the old one), so a failed write leaves the old file
// as it was. A file that cannot be read back is renamed aside, never overwritten or emptied.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "plan/Plan.h"

namespace vt::plan {

struct StoredPlan {
    QString name;
    PlanState state;
    CheckSettings check;
};

// The plan as file text, and back. fromJson throws vt::FileError naming what is wrong.
QByteArray toJson(const StoredPlan& plan);
StoredPlan fromJson(const QByteArray& text);

class PlanStore {
  public:
    // The folder is made when missing; FileError when it cannot be.
    explicit PlanStore(const QString& directory);

    // QStandardPaths::AppDataLocation/plans.
    static QString defaultDirectory();

    const QString& directory() const { return dir_; }

    // The names of the stored plans, sorted.
    QStringList names() const;
    bool contains(const QString& name) const;

    // A damaged or unreadable file is renamed aside (the new name is in the error's text) and
    // FileError is thrown.
    StoredPlan load(const QString& name);
    // Atomic; FileError when it fails, the old file unchanged.
    void save(const StoredPlan& plan);

    // The name problem of a plan name a user typed; empty when it can be used.
    QString nameProblem(const QString& name) const;

    void rename(const QString& from, const QString& to);  // FileError when it fails
    void remove(const QString& name);                     // FileError when it fails

    // The plan used last; empty when none was recorded.
    QString lastUsed() const;
    void setLastUsed(const QString& name);

    QString pathOf(const QString& name) const;

  private:
    QString dir_;
};

}  // namespace vt::plan
