#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace corvina {

// One answer to a list or search request as it goes: it makes its
// datagrams one at a time and holds its place in the walk, never the
// datagrams still to come. Used by one thread at a time (a pool job).
class AnswerCursor
{
public:
    virtual ~AnswerCursor() = default;
    // The next datagram as it travels; empty once the answer is done.
    virtual QByteArray next() = 0;
};

// Fills "@_+G" datagrams with whole records, one datagram at a time, by
// the packing rule: a record that would push the datagram past its budget
// waits for the next one.
class RecordDatagrams
{
public:
    RecordDatagrams();
    // False when the datagram is full: take() it; the record comes first in
    // the next.
    bool add(QByteArrayView record);
    bool isEmpty() const { return m_records.isEmpty(); }
    // The datagram filled so far, code and end mark included.
    QByteArray take();
    // What is held: the datagram being filled and a record waiting.
    qsizetype heldBytes() const { return m_records.capacity() + m_waiting.capacity(); }

private:
    QByteArray m_records;
    QByteArray m_waiting;
};

} // namespace corvina
