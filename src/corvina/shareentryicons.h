#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <QList>

namespace corvina {

// Shows both marks of a registry entry in column 0: the state image (file
// or folder) on the left and the padlock image on the right, side by side
// in one icon of ShareEntryIconSize.
class ShareEntryIconProxy : public QIdentityProxyModel
{
    Q_OBJECT
public:
    static constexpr QSize ShareEntryIconSize{36, 16};

    // images: the the share entry images list (open padlock, closed padlock, file, folder).
    explicit ShareEntryIconProxy(QList<QIcon> images, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QIcon icon(int imageIndex, int stateIndex) const;

private:
    QList<QIcon> m_images;
    mutable QHash<int, QIcon> m_composed;
};

} // namespace corvina
