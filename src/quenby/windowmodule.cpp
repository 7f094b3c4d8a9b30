#include "windowmodule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace quenby {

WindowEntry loadWindowModule(const QString &folder, QString *error)
{
    const QByteArray path =
        QFile::encodeName(QDir(folder).filePath(QLatin1StringView(WindowModuleName)));
    void *module = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        if (error)
            *error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    void *entry = ::dlsym(module, WindowEntryName);
    if (!entry) {
        if (error)
            *error = QString::fromLocal8Bit(::dlerror());
        ::dlclose(module);
        return nullptr;
    }
    return reinterpret_cast<WindowEntry>(entry);
}

QString programFolder()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(path, int(n)))).absolutePath();
}

bool windowCanBeSeen(const QByteArray &platform, const QByteArray &display,
                     const QByteArray &waylandDisplay)
{
    const qsizetype options = platform.indexOf(':'); // "offscreen:size=…"
    const QByteArray name = options < 0 ? platform : platform.left(options);
    if (name == "offscreen" || name == "minimal")
        return false;
    return !name.isEmpty() || !display.isEmpty() || !waylandDisplay.isEmpty();
}

} // namespace quenby
