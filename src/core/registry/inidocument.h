#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace corvina {

// A settings file ("[section]" headers, "key=value" lines) kept as its
// lines of bytes. Values are read and written raw: no escapes, no quotes.
// Changing keys leaves every other line as it was, byte for byte. Section
// names and keys are compared without regard to ASCII letter case.
class IniDocument
{
public:
    static IniDocument fromBytes(const QByteArray &bytes);
    QByteArray toBytes() const;

    // The value of the first such key in the sections of that name,
    // blanks around it removed; nothing when absent.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
    // A section of that name exists (perhaps empty).
    bool hasSection(QByteArrayView section) const;

    // Removes the lines of these keys from every section of that name, then
    // writes the entries in order where the first removed line was, or at
    // the end of the first such section; the section is appended when there
    // is none.
    void replaceKeys(QByteArrayView section, const QList<QByteArray> &keysToRemove,
                     const QList<std::pair<QByteArray, QByteArray>> &entries);

private:
    struct Line
    {
        QByteArray text;
        QByteArray ending; // "\n", "\r\n" or empty for a last line without one
    };

    // The section a line opens, or nothing when it is no header.
    static std::optional<QByteArray> sectionName(const QByteArray &line);
    static std::optional<QByteArray> keyOf(const QByteArray &line);
    QByteArray newLineEnding() const;

    QByteArray m_bom;
    QList<Line> m_lines;
};

// The bytes of a settings file: empty when it does not exist, nothing when
// it exists but cannot be read.
std::optional<QByteArray> readSettingsFile(const QString &path);
// Replaces the file at once (write, then rename), its folder made if need be.
bool writeSettingsFile(const QString &path, const QByteArray &bytes);

} // namespace corvina
