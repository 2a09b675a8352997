#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

namespace juanzi {

// One column of the spreadsheet layout in which questions are imported and exported.
struct ImportColumn {
    QString name;    // the header text, matched by name in any order
    bool required;   // a sheet without this header cannot be imported
    QString usedBy;  // the question types that use it, as the template explains it
    QString meaning; // what a cell of this column holds
};

// The columns of the layout in the template's order.
const QVector<ImportColumn>& importColumns();

// The header texts in the template's order.
QStringList importHeader();

} // namespace juanzi
