#pragma once

#include <QObject>
#include <QString>

namespace corvina {

class ShareRegistry;

// Keeps the settings file in step with the registry: after the load, every
// change is written at once, so a crash loses nothing. Before the load
// nothing is ever written, so a start-up that fails early leaves the file
// as it was; after a load that could not read an existing file, nothing is
// written for the rest of the run, so its entries are never replaced by
// this run's.
class ShareRegistryStore : public QObject
{
    Q_OBJECT
public:
    explicit ShareRegistryStore(ShareRegistry &registry, QObject *parent = nullptr);

    // False when the file exists but could not be read.
    bool load(const QString &iniPath);
    // The load completed: changes are written from now on.
    bool isLoaded() const { return m_loaded; }
    // Writes the registry when it was loaded; true when nothing failed.
    bool save();

Q_SIGNALS:
    void saveFailed(const QString &iniPath);
    void loadFailed(const QString &iniPath);

private:
    ShareRegistry &m_registry;
    QString m_iniPath;
    bool m_loaded = false;
};

} // namespace corvina
