#pragma once

// The file dialogs of import and export. Tests answer them through setFileDialogAnswer so
// nothing blocks on a modal dialog.

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace vt::exchange {

// Asks where to save a table. The filters offer .csv and .xlsx; a name typed without either
// suffix gets the one of the chosen filter. Empty when the user cancelled.
QString askTableSavePath(QWidget* parent, const QString& suggestedName);

// Asks for a file to read; `filters` as for QFileDialog ("Excel (*.xlsx *.xls)"). Empty when
// the user cancelled.
QString askOpenPath(QWidget* parent, const QString& title, const QStringList& filters);

// Filters for the table files the program reads and writes.
QStringList tableSaveFilters();
QStringList tableOpenFilters();

// The suffix a save path needs for the filter chosen; the path unchanged when it already ends
// in .csv or .xlsx.
QString withFilterSuffix(const QString& path, const QString& chosenFilter);

// Tests: answers every dialog instead of showing it (`save` tells which kind asks); an empty
// function restores the real dialogs.
using FileDialogAnswer = std::function<QString(bool save, const QString& suggested)>;
void setFileDialogAnswer(FileDialogAnswer answer);

}  // namespace vt::exchange
