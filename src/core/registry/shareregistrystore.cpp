#include "registry/shareregistrystore.h"

#include "registry/shareregistry.h"
#include "registry/shareregistryfile.h"

namespace corvina {

ShareRegistryStore::ShareRegistryStore(ShareRegistry &registry, QObject *parent)
    : QObject(parent), m_registry(registry)
{
    connect(&m_registry, &ShareRegistry::entriesChanged, this, &ShareRegistryStore::save);
}

bool ShareRegistryStore::load(const QString &iniPath)
{
    m_loaded = false;
    m_iniPath = iniPath;
    m_loaded = loadShareRegistry(m_registry, iniPath);
    if (!m_loaded)
        Q_EMIT loadFailed(iniPath);
    return m_loaded;
}

bool ShareRegistryStore::save()
{
    if (!m_loaded)
        return true;
    if (saveShareRegistry(m_registry, m_iniPath))
        return true;
    Q_EMIT saveFailed(m_iniPath);
    return false;
}

} // namespace corvina
