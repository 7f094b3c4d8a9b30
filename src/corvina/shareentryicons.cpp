#include "shareentryicons.h"

#include "itemroles.h"

#include <QPainter>
#include <QPixmap>

namespace corvina {

ShareEntryIconProxy::ShareEntryIconProxy(QList<QIcon> images, QObject *parent)
    : QIdentityProxyModel(parent), m_images(std::move(images))
{}

QVariant ShareEntryIconProxy::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0) {
        const QVariant image = QIdentityProxyModel::data(index, ImageIndexRole);
        const QVariant state = QIdentityProxyModel::data(index, StateIndexRole);
        if (image.isValid() && state.isValid())
            return icon(image.toInt(), state.toInt());
    }
    return QIdentityProxyModel::data(index, role);
}

QIcon ShareEntryIconProxy::icon(int imageIndex, int stateIndex) const
{
    const int key = imageIndex * 256 + stateIndex;
    const auto cached = m_composed.constFind(key);
    if (cached != m_composed.cend())
        return *cached;
    const int side = ShareEntryIconSize.height();
    QPixmap pixmap(ShareEntryIconSize);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, m_images.value(stateIndex).pixmap(side, side));
        painter.drawPixmap(ShareEntryIconSize.width() - side, 0,
                           m_images.value(imageIndex).pixmap(side, side));
    }
    const QIcon composed(pixmap);
    m_composed.insert(key, composed);
    return composed;
}

} // namespace corvina
