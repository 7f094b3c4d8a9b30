#include "peers/personselection.h"
#include "common/commontexts.h"

#include "browser/sharelistmodel.h"
#include "common/asciitext.h"
#include "peers/persontreemodel.h"

#include <QSet>

namespace corvina {

PersonMenuState personMenuState(const PersonTreeModel &tree, const QModelIndex &selected,
                                const QString &localIp)
{
    PersonMenuState state;
    const PersonInfo *info = tree.info(selected);
    if (!info)
        return state;
    const int image = tree.imageIndex(selected);
    state.shareFile = image == PersonComputerImage && info->address != localIp;
    state.chat = state.shareFile;
    state.ping = state.shareFile;
    state.deleteNode = image != PersonRootImage;
    return state;
}

RowMarking markOwnerRows(const PersonTreeModel &tree, const QModelIndex &selected,
                         const ShareListModel &list)
{
    if (!selected.isValid() || tree.rowCount() == 0)
        return {};

    const int image = tree.imageIndex(selected);
    const QString text = tree.data(selected).toString();
    QSet<QString> owners;
    if (image == PersonGroupImage) {
        for (int r = 0; r < tree.rowCount(selected); ++r)
            owners.insert(tree.data(tree.index(r, 0, selected)).toString());
    } else if (image == PersonComputerImage) {
        owners.insert(text);
    }

    const QString target = image == PersonRootImage ? CommonTexts::rootNode() : text;
    return markRows(list, target, [&](const ShareRecord &record) {
        return image == PersonRootImage || owners.contains(record.owner);
    });
}

} // namespace corvina
