#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <QList>

namespace corvina {

// the peer images: all, workgroup, computer.
QList<QIcon> personImages();
// the share entry images: open padlock, closed padlock, file, folder.
QList<QIcon> fileImages();
// ImageList1: whole network, computer, drive, shared drive, folder, shared folder.
QList<QIcon> folderTreeImages();
// the download state images: waiting, transferring, stopped, complete, failed.
QList<QIcon> downloadStateImages();
// A picture of the program's own (toolbar glyphs): its file name in icons/.
QIcon namedIcon(const char *name);
QIcon applicationIcon();

// Shows a core model's image index as the icon of column 0.
class ImageListProxy : public QIdentityProxyModel
{
    Q_OBJECT
public:
    ImageListProxy(QList<QIcon> images, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<QIcon> m_images;
};

} // namespace corvina
