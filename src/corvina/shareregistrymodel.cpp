#include "shareregistrymodel.h"

#include "common/asciitext.h"
#include "itemroles.h"
#include "registry/registrytexts.h"

namespace corvina {

int ShareRegistryModel::imageIndex(const ShareEntry &entry)
{
    return trimBlanks(entry.password).isEmpty() ? OpenPadlockImage : ClosedPadlockImage;
}

int ShareRegistryModel::stateIndex(const ShareEntry &entry)
{
    return entry.isFolder() ? FolderImage : FileImage;
}

ShareRegistryModel::ShareRegistryModel(const ShareRegistry &registry, QObject *parent)
    : SortableTableModel(parent), m_registry(registry), m_shown(registry.count())
{
    connect(&registry, &ShareRegistry::rowsSorted, this, &ShareRegistryModel::followSortedRows);
    connect(&registry, &ShareRegistry::rowAdded, this, [this](int row) {
        beginInsertRows({}, row, row);
        ++m_shown;
        endInsertRows();
    });
    connect(&registry, &ShareRegistry::rowsRemoved, this, [this](int first, int count) {
        beginRemoveRows({}, first, first + count - 1);
        m_shown -= count;
        endRemoveRows();
    });
    connect(&registry, &ShareRegistry::rowChanged, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, PasswordColumn - 1)); });
    connect(&registry, &ShareRegistry::rowsReset, this, [this] {
        beginResetModel();
        m_shown = m_registry.count();
        endResetModel();
    });
}

int ShareRegistryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int ShareRegistryModel::columnCount(const QModelIndex &parent) const
{
    // The stored password is no column: neither shown nor in the
    // accessibility tree.
    return parent.isValid() ? 0 : PasswordColumn;
}

QVariant ShareRegistryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown || index.row() >= m_registry.count())
        return {};
    const ShareEntry &e = m_registry.entry(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_registry.field(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == SizeColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ImageIndexRole:
        return index.column() == NameColumn ? QVariant(imageIndex(e)) : QVariant();
    case StateIndexRole:
        return index.column() == NameColumn ? QVariant(stateIndex(e)) : QVariant();
    default:
        return {};
    }
}

QVariant ShareRegistryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= ColumnCount)
        return {};
    return RegistryTexts::column(section);
}

} // namespace corvina
