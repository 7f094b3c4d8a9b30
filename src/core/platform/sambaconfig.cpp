#include "platform/sambaconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace corvina {

namespace {

constexpr int IncludeDepthLimit = 16;
constexpr qint64 FileSizeLimit = 16 * 1024 * 1024;

struct Reader
{
    SambaConfig config;
    QSet<QString> reading; // files on the include path, to stop loops
    int current = -1;      // the section lines go to

    void readFile(const QString &path, int depth);
    void parse(const QString &text, const QString &baseFolder, int depth);
    void startSection(const QString &name);
};

void Reader::startSection(const QString &name)
{
    for (int i = 0; i < config.sections.size(); ++i) {
        if (config.sections[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            current = i;
            return;
        }
    }
    config.sections.append({name, {}});
    current = int(config.sections.size()) - 1;
}

void Reader::readFile(const QString &path, int depth)
{
    const QFileInfo info(path);
    if (!info.exists())
        return; // a missing include is skipped, as Samba does
    const QString key = info.canonicalFilePath();
    if (depth > IncludeDepthLimit || reading.contains(key))
        return;
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        if (config.unreadableFile.isEmpty())
            config.unreadableFile = path;
        return;
    }
    reading.insert(key);
    parse(QString::fromUtf8(file.read(FileSizeLimit)), info.absolutePath(), depth);
    reading.remove(key);
}

void Reader::parse(const QString &text, const QString &baseFolder, int depth)
{
    const QStringList raw = text.split(u'\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QString line = raw[i].trimmed();
        // A backslash at the end continues the line.
        while (line.endsWith(u'\\') && i + 1 < raw.size())
            line = line.chopped(1) + raw[++i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 1)
                startSection(line.mid(1, close - 1).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = normalizedSambaParameter(line.left(equals));
        const QString value = line.mid(equals + 1).trimmed();
        if (name == u"include") {
            if (value.contains(u'%'))
                continue; // depends on who connects
            readFile(QDir(baseFolder).absoluteFilePath(value), depth + 1);
            continue;
        }
        if (current < 0)
            startSection(QStringLiteral("global")); // lines before any section
        config.sections[current].parameters.insert(name, value);
    }
}

} // namespace

QString normalizedSambaParameter(const QString &name)
{
    QString normalized;
    for (QChar c : name) {
        if (c != u' ' && c != u'\t' && c != u'_')
            normalized += c.toLower();
    }
    return normalized;
}

QString SambaSection::value(const QString &parameter) const
{
    return parameters.value(normalizedSambaParameter(parameter));
}

bool SambaSection::flag(const QString &parameter, bool fallback) const
{
    const QString v = value(parameter).toLower();
    if (v == u"yes" || v == u"true" || v == u"1" || v == u"on")
        return true;
    if (v == u"no" || v == u"false" || v == u"0" || v == u"off")
        return false;
    return fallback;
}

const SambaSection *SambaConfig::section(const QString &name) const
{
    for (const SambaSection &s : sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

SambaConfig readSambaConfig(const QString &path)
{
    Reader reader;
    reader.readFile(path, 0);
    return reader.config;
}

SambaConfig parseSambaConfig(const QString &text, const QString &baseFolder)
{
    Reader reader;
    reader.parse(text, baseFolder, 0);
    return reader.config;
}

} // namespace corvina
