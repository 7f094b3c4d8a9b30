#pragma once

#include "peers/peerselection.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QTimer>

#include <functional>

namespace corvina {

class PeerDirectory;

// The tree of workgroups and computers for its view: the root "전체",
// workgroups under it, computers under their workgroup, in the order first
// heard. It follows the directory's signals; the values stay the
// directory's.
class PeerTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Image { RootImage = 0, GroupImage = 1, ComputerImage = 2 };

    explicit PeerTreeModel(const PeerDirectory &peers, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QModelIndex root() const { return index(0, 0); }
    // What an index stands for.
    PeerChoice choiceOf(const QModelIndex &index) const;
    int imageIndex(const QModelIndex &index) const;
    QModelIndex indexOfPeer(quint64 id) const;

    // How often a computer's going quiet is looked for.
    static constexpr int QuietLookMs = 5000;
    // A further line of a computer's tooltip (its channel), or empty.
    void setChannelTip(std::function<QString(const Peer &)> tip) { m_channelTip = std::move(tip); }

private:
    void lookForQuiet();

    const PeerDirectory &m_peers;
    QTimer m_quietLook;
    QSet<quint64> m_quiet; // as last drawn
    std::function<QString(const Peer &)> m_channelTip;
};

} // namespace corvina
