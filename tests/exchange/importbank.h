#pragma once
// What the import tests read back from the bank.
#include "core/currentdb.h"
#include "core/engine.h"
#include "core/questiontypes.h"

#include <QStringList>

namespace juanzi::test {

// Each question of the type, in the order of their IDs, as "column=value" of its columns
// that are not null, ID left out.
inline QStringList storedRows(const clsCurrentDb& db, const QString& type) {
    const Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY \"ID\"").arg(quotedName(type)));
    QStringList rows;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < rs.columns().size(); ++column) {
            const QVariant value = rs.value(row, column);
            if (rs.columns()[column] != QLatin1String("ID") && !value.isNull())
                fields << rs.columns()[column] + QLatin1Char('=') + value.toString();
        }
        rows << fields.join(QLatin1Char(';'));
    }
    return rows;
}

inline int questionsInBank(const clsCurrentDb& db) {
    int n = 0;
    for (const QString& type : questionTypes())
        n += db.CountRecords(type);
    return n;
}

} // namespace juanzi::test
