#include "personselection.h"

#include "persontreemodel.h"
#include "sharing/sharelistmodel.h"

#include <QSet>

namespace corvina {

QString targetCountStatus(const QString &target, qsizetype count)
{
    return QString::fromUtf16(u"대상: ") + target + QString::fromUtf16(u",  파일수: ")
        + QString::number(count) + QString::fromUtf16(u" 개");
}

PersonMenuState personMenuState(const PersonTreeModel &tree, const QModelIndex &selected,
                                const QString &localIp)
{
    PersonMenuState state;
    const TPersonInfo *info = tree.info(selected);
    if (!info)
        return state;
    const int image = tree.imageIndex(selected);
    state.shareFile = image == PersonComputerImage && info->IP != localIp;
    state.chat = state.shareFile;
    state.ping = state.shareFile;
    state.deleteNode = image != PersonRootImage;
    return state;
}

RowMarking markOwnerRows(const PersonTreeModel &tree, const QModelIndex &selected,
                         const ShareListModel &list)
{
    RowMarking marking;
    if (!selected.isValid() || tree.rowCount() == 0)
        return marking;

    const int image = tree.imageIndex(selected);
    const QString text = tree.data(selected).toString();
    QSet<QString> owners;
    if (image == PersonGroupImage) {
        for (int r = 0; r < tree.rowCount(selected); ++r)
            owners.insert(tree.data(tree.index(r, 0, selected)).toString());
    } else if (image == PersonComputerImage) {
        owners.insert(text);
    }

    for (int row = 0; row < list.rowCount(); ++row) {
        if (image == PersonRootImage || owners.contains(list.record(row).owner))
            marking.rows.append(row);
    }
    const QString target = image == PersonRootImage ? QString::fromUtf16(u"전체") : text;
    marking.status = targetCountStatus(target, marking.rows.size());
    return marking;
}

} // namespace corvina
