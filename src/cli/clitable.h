#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QTextStream>
#include <QVariantMap>

#include <functional>

namespace corvina {

// One column of a table: its header for a person and the key of the
// value it shows.
struct CliColumn
{
    QString header;
    QString key;
};

// How a command prints what it got: padded columns for a person,
// tab-separated lines for a shell (--plain), or JSON with every key and
// its type (--json). Peers' texts are made visible for a terminal, except
// in JSON, which escapes them.
class CliTable
{
    Q_DECLARE_TR_FUNCTIONS(CliTable)
public:
    enum class Form { Padded, Plain, Json };

    CliTable(QList<CliColumn> columns, Form form, bool header);

    void print(QTextStream &out, const QList<QVariantMap> &rows) const;
    // The same for rows made one at a time, so that a long list is never
    // held twice: JSON goes out an object a line as it is made, padded
    // columns are measured in a first pass.
    void print(QTextStream &out, qsizetype count,
               const std::function<QVariantMap(qsizetype)> &rowAt) const;
    // One object instead of an array in JSON; key and value lines else.
    static void printObject(QTextStream &out, const QList<CliColumn> &fields,
                            const QVariantMap &values, Form form);

    // A value as a cell shows it: numbers as digits (-1, unknown, as
    // nothing), truths as 예 / 아니요 (true / false in the plain form, which
    // is for scripts), text with its control characters
    // escaped; in the plain form a backslash is escaped too ("\\"), so
    // that "Z:\tmp" never reads as an escaped tab.
    static QString cellText(const QVariant &value, Form form = Form::Padded);
    // Columns line up on a terminal: Korean and other wide characters take two.
    static int displayWidth(const QString &text);

private:
    QList<CliColumn> m_columns;
    Form m_form;
    bool m_header;
};

} // namespace corvina
