#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <vector>

namespace corvina {

// The record behind every node of the peer tree.
struct TPersonInfo
{
    QString IP;   // dotted address of a computer node, empty otherwise
    QString Name; // the node's text
    char Kind;    // 'G' root and workgroups, 'U' computers
};

enum PersonImage { PersonRootImage = 0, PersonGroupImage = 1, PersonComputerImage = 2 };

inline constexpr char16_t PersonRootText[] = u"전체";

// The tree of workgroups and computers heard from: root "전체", workgroups
// under it, computers under their workgroup, in the order first heard.
class PersonTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit PersonTreeModel(QObject *parent = nullptr);
    ~PersonTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex addRoot();
    // The first top-level node, or an invalid index when the user deleted it.
    QModelIndex root() const;

    // Files an announcement. Does nothing without a root or when the
    // workgroup already lists a computer of that name (the first address
    // heard under a name stays).
    void AddPersonNode(const QString &workgroup, const QString &computer, const QString &senderIp);

    // Deletes the node with everything below it.
    void removeNode(const QModelIndex &index);

    const TPersonInfo *info(const QModelIndex &index) const;
    int imageIndex(const QModelIndex &index) const;

private:
    struct Node;
    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    QModelIndex appendChild(Node *parent, const TPersonInfo &info, int image);

    std::vector<std::unique_ptr<Node>> m_topLevel;
};

} // namespace corvina
