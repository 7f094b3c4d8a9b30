/*
 * Builds the program's icon lists from SVG resources and serves them to views. The lists are
 * addressed by position, so the order of names in each load() call fixes what a core model's image
 * index shows; ImageListProxy turns that index into the decoration of column 0.
 */
#include "imagelists.h"

#include "itemroles.h"

// The icons live in a static library, whose resources are not registered
// by themselves.
static void registerIconResources()
{
    // The static initialiser runs the registration once, whichever icon function comes first; it
    // has to happen before a resource path is used.
    static const bool done = [] {
        Q_INIT_RESOURCE(corvina);
        return true;
    }();
    Q_UNUSED(done);
}

namespace corvina {

namespace {

QList<QIcon> load(std::initializer_list<const char *> names)
{
    registerIconResources();
    QList<QIcon> icons;
    for (const char *name : names)
        icons.append(
            QIcon(QStringLiteral(":/icons/") + QLatin1StringView(name) + QStringLiteral(".svg")));
    return icons;
}

} // namespace

QList<QIcon> personImages()
{
    return load({"computers", "network", "computer"});
}

QList<QIcon> fileImages()
{
    return load({"padlockopen", "padlockclosed", "file", "folder"});
}

QList<QIcon> folderTreeImages()
{
    return load({"wholenetwork", "computer", "drive", "shareddrive", "folder", "sharedfolder"});
}

QList<QIcon> downloadStateImages()
{
    return load(
        {"statewaiting", "statetransferring", "statestopped", "statecomplete", "statefailed"});
}

QIcon namedIcon(const char *name)
{
    return load({name}).value(0);
}

QIcon applicationIcon()
{
    registerIconResources();
    return QIcon(QStringLiteral(":/icons/corvina.svg"));
}

ImageListProxy::ImageListProxy(QList<QIcon> images, QObject *parent)
    : QIdentityProxyModel(parent), m_images(std::move(images))
{}

QVariant ImageListProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0) {
        const QVariant image = QIdentityProxyModel::data(index, ImageIndexRole);
        // Without an index the model's own decoration is used. An index outside the list, such as
        // 9 in a list of 6, gives an empty icon.
        if (image.isValid())
            return m_images.value(image.toInt());
    }
    return QIdentityProxyModel::data(index, role);
}

} // namespace corvina
