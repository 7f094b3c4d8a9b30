#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace corvina {

// Samba's configuration as Samba reads it: sections in their first order,
// sections of one name (letter case ignored) merged, parameter names
// compared without letter case, blanks or underscores ("print ok",
// "printok", "Print_OK" are one), later values winning, continuation lines
// joined, "include =" files read in place (those with substitutions such
// as %m skipped, loops and depth bounded).
struct SambaSection
{
    QString name;
    QHash<QString, QString> parameters; // normalized name -> value

    QString value(const QString &parameter) const;
    // Samba's booleans: yes/true/1/on and no/false/0/off; fallback otherwise.
    bool flag(const QString &parameter, bool fallback) const;
};

struct SambaConfig
{
    QList<SambaSection> sections;
    // A file that exists but could not be read (the main file or an
    // include); empty when everything could be read. A missing main file
    // is no error: Samba is not installed.
    QString unreadableFile;

    const SambaSection *section(const QString &name) const;
};

SambaConfig readSambaConfig(const QString &path);
SambaConfig parseSambaConfig(const QString &text, const QString &baseFolder = QString());

QString normalizedSambaParameter(const QString &name);

} // namespace corvina
