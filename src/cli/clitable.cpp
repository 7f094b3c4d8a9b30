#include "clitable.h"

#include "terminaltext.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace corvina {

CliTable::CliTable(QList<CliColumn> columns, Form form, bool header)
    : m_columns(std::move(columns)), m_form(form), m_header(header)
{}

int CliTable::displayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFF00 && u <= 0xFF60);
        width += wide ? 2 : 1;
    }
    return width;
}

QString CliTable::cellText(const QVariant &value, Form form)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        if (form == Form::Plain)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return value.toBool() ? tr("예") : tr("아니요");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() < 0 && value.metaType().id() != QMetaType::ULongLong
                   ? QString()
                   : value.toString();
    default:
        if (form == Form::Plain)
            return visibleText(QString(value.toString()).replace(u'\\', QStringLiteral("\\\\")));
        return visibleText(value.toString());
    }
}

void CliTable::print(QTextStream &out, const QList<QVariantMap> &rows) const
{
    print(out, rows.size(), [&](qsizetype row) { return rows[row]; });
}

void CliTable::print(QTextStream &out, qsizetype count,
                     const std::function<QVariantMap(qsizetype)> &rowAt) const
{
    if (m_form == Form::Json) {
        out << QStringView(u"[\n");
        for (qsizetype row = 0; row < count; ++row) {
            out << QStringView(u"    ")
                << QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(rowAt(row)))
                                         .toJson(QJsonDocument::Compact))
                << QStringView(row + 1 < count ? u",\n" : u"\n");
        }
        out << QStringView(u"]\n");
        return;
    }
    const auto cellsOf = [&](qsizetype row) {
        const QVariantMap values = rowAt(row);
        QStringList line;
        for (const CliColumn &column : m_columns)
            line.append(cellText(values.value(column.key), m_form));
        return line;
    };
    QStringList headers;
    for (const CliColumn &column : m_columns)
        headers.append(column.header);
    if (m_form == Form::Plain) {
        if (m_header)
            out << headers.join(u'\t') << Qt::endl;
        for (qsizetype row = 0; row < count; ++row)
            out << cellsOf(row).join(u'\t') << u'\n';
        out.flush();
        return;
    }
    QList<int> widths;
    for (const QString &h : std::as_const(headers))
        widths.append(m_header ? displayWidth(h) : 0);
    for (qsizetype row = 0; row < count; ++row) {
        const QStringList line = cellsOf(row);
        for (qsizetype c = 0; c < line.size(); ++c)
            widths[c] = qMax(widths[c], displayWidth(line[c]));
    }
    const auto write = [&](const QStringList &line) {
        QString text;
        for (qsizetype c = 0; c < line.size(); ++c) {
            text += line[c];
            if (c + 1 < line.size())
                text += QString(widths[c] - displayWidth(line[c]) + 2, u' ');
        }
        while (text.endsWith(u' '))
            text.chop(1);
        out << text << u'\n';
    };
    if (m_header)
        write(headers);
    for (qsizetype row = 0; row < count; ++row)
        write(cellsOf(row));
    out.flush();
}

void CliTable::printObject(QTextStream &out, const QList<CliColumn> &fields,
                           const QVariantMap &values, Form form)
{
    if (form == Form::Json) {
        out << QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Indented));
        return;
    }
    int width = 0;
    for (const CliColumn &field : fields)
        width = qMax(width, displayWidth(field.header));
    for (const CliColumn &field : fields) {
        const QString value = cellText(values.value(field.key), form);
        if (form == Form::Plain)
            out << field.header << u'\t' << value << Qt::endl;
        else
            out << field.header << QString(width - displayWidth(field.header) + 2, u' ') << value
                << Qt::endl;
    }
}

} // namespace corvina
