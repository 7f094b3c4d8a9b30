#include "registry/inidocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace corvina {

namespace {

const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument doc;
    QByteArrayView rest(bytes);
    if (rest.startsWith(Utf8Bom)) {
        doc.m_bom = Utf8Bom;
        rest = rest.sliced(Utf8Bom.size());
    }
    while (!rest.isEmpty()) {
        const qsizetype newline = rest.indexOf('\n');
        Line line;
        if (newline < 0) {
            line.text = rest.toByteArray();
            rest = {};
        } else {
            qsizetype end = newline;
            if (end > 0 && rest[end - 1] == '\r')
                --end;
            line.text = rest.first(end).toByteArray();
            line.ending = rest.sliced(end, newline + 1 - end).toByteArray();
            rest = rest.sliced(newline + 1);
        }
        doc.m_lines.append(std::move(line));
    }
    return doc;
}

QByteArray IniDocument::toBytes() const
{
    QByteArray bytes = m_bom;
    for (const Line &line : m_lines)
        bytes += line.text + line.ending;
    return bytes;
}

std::optional<QByteArray> IniDocument::sectionName(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

std::optional<QByteArray> IniDocument::keyOf(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';') || trimmed.startsWith('#'))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return line.left(equals).trimmed();
}

std::optional<QByteArray> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    bool inSection = false;
    for (const Line &line : m_lines) {
        if (const auto name = sectionName(line.text)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const auto lineKey = keyOf(line.text);
        if (lineKey && sameName(*lineKey, key))
            return line.text.mid(line.text.indexOf('=') + 1).trimmed();
    }
    return std::nullopt;
}

bool IniDocument::hasSection(QByteArrayView section) const
{
    return std::any_of(m_lines.cbegin(), m_lines.cend(), [&](const Line &line) {
        const auto name = sectionName(line.text);
        return name && sameName(*name, section);
    });
}

void IniDocument::replaceKeys(QByteArrayView section, const QList<QByteArray> &keysToRemove,
                              const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    const auto removable = [&](const QByteArray &key) {
        return std::any_of(keysToRemove.cbegin(), keysToRemove.cend(),
                           [&](const QByteArray &k) { return sameName(k, key); });
    };
    const QByteArray ending = newLineEnding();

    // Which section of that name a line is in: 0 for the first, -1 for none.
    int occurrence = -1;
    int sectionsSeen = 0;
    qsizetype insertAt = -1;
    qsizetype firstSectionEnd = -1;
    QList<Line> kept;
    kept.reserve(m_lines.size() + entries.size() + 2);
    for (const Line &line : std::as_const(m_lines)) {
        if (const auto name = sectionName(line.text)) {
            occurrence = sameName(*name, section) ? sectionsSeen++ : -1;
            kept.append(line);
            if (occurrence == 0)
                firstSectionEnd = kept.size();
            continue;
        }
        if (occurrence >= 0) {
            const auto key = keyOf(line.text);
            if (key && removable(*key)) {
                if (occurrence == 0 && insertAt < 0)
                    insertAt = kept.size();
                continue;
            }
        }
        kept.append(line);
        if (occurrence == 0 && !line.text.trimmed().isEmpty())
            firstSectionEnd = kept.size();
    }
    m_lines = std::move(kept);
    if (entries.isEmpty())
        return;

    QList<Line> added;
    if (firstSectionEnd < 0) {
        insertAt = m_lines.size();
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            added.append({QByteArray(), ending});
        added.append({'[' + section.toByteArray() + ']', ending});
    } else if (insertAt < 0) {
        insertAt = firstSectionEnd;
    }
    for (const auto &[key, value] : entries)
        added.append({key + '=' + value, ending});
    if (insertAt > 0 && m_lines[insertAt - 1].ending.isEmpty())
        m_lines[insertAt - 1].ending = ending;
    for (qsizetype i = 0; i < added.size(); ++i)
        m_lines.insert(insertAt + i, added[i]);
}

QByteArray IniDocument::newLineEnding() const
{
    for (const Line &line : m_lines) {
        if (!line.ending.isEmpty())
            return line.ending;
    }
    return QByteArrayLiteral("\n");
}

std::optional<QByteArray> readSettingsFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The file holds the share passwords (scrambled, not hidden): a new file
// and a folder made for it are the owner's alone; a file that exists keeps
// the mode its owner gave it.
bool writeSettingsFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QFileInfo existing(path);
    const QFile::Permissions mode = existing.exists()
                                        ? existing.permissions()
                                        : QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file, so the final name is never readable by
    // others, not even for a moment.
    file.setPermissions(mode);
    file.write(bytes);
    return file.commit();
}

} // namespace corvina
