#include "sharelistmodel.h"

#include "browser/browsertexts.h"
#include "browser/sharebrowser.h"
#include "bytecount.h"
#include "common/asciitext.h"
#include "itemroles.h"
#include "userinterface.h"
#include "viewhelpers.h"

#include <QFont>

namespace corvina {

ShareListModel::ShareListModel(const ShareBrowser &request, QObject *parent)
    : SortableTableModel(parent), m_request(request), m_shown(request.recordCount())
{
    connect(&request, &ShareBrowser::recordsSorted, this, &ShareListModel::followSortedRows);
    connect(&request, &ShareBrowser::rowsAdded, this, [this](int first, int count) {
        if (count <= 0)
            return;
        beginInsertRows({}, first, first + count - 1);
        m_shown += count;
        endInsertRows();
    });
    connect(&request, &ShareBrowser::rowsRemoved, this, [this](int first, int count) {
        beginRemoveRows({}, first, first + count - 1);
        m_shown -= count;
        endRemoveRows();
    });
    connect(&request, &ShareBrowser::recordsReset, this, [this] {
        beginResetModel();
        m_shown = m_request.recordCount();
        endResetModel();
    });
}

int ShareListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int ShareListModel::columnCount(const QModelIndex &parent) const
{
    // A record's stored password is no column: neither shown nor in the
    // accessibility tree.
    return parent.isValid() ? 0 : PasswordColumn;
}

QVariant ShareListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown || index.row() >= m_request.recordCount())
        return {};
    const ShareRecord &r = m_request.record(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.field(index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        // The whole text, and a size a person reads at a glance.
        if (index.column() == SizeColumn) {
            const std::optional<qint64> bytes = parseByteCount(r.size);
            return bytes ? QStringLiteral("%1 (%2)").arg(readableSize(*bytes), r.size) : r.size;
        }
        return r.field(index.column());
    case Qt::FontRole:
        if (index.column() == DirectoryColumn || index.column() == OwnerIpColumn)
            return pathFont(QFont());
        return {};
    case ImageIndexRole:
        if (index.column() == NameColumn)
            return trimBlanks(r.password).isEmpty() ? 0 : 1;
        return {};
    default:
        return {};
    }
}

QVariant ShareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return BrowserTexts::column(section);
}

} // namespace corvina
