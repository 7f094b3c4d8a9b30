#pragma once

#include "platform/icmpecho.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace corvina {

// The text of an IP status code ("Request timed out" for 11010; "Not a
// Socket error" for a code outside the table).
QString icmpStatusText(int code);

// The ping tool's runs against one computer: ten echoes of 56 bytes of
// 0xAA with a time-to-live of 255, 3000 ms wait each, no pause between
// them, a line for each, then the statistics.
class PingRun : public QObject
{
    Q_OBJECT
public:
    static constexpr int EchoCount = 10;
    static constexpr int DataSize = 56;
    static constexpr int TimeToLive = 255;
    static constexpr int ReplyWaitMs = 3000;

    explicit PingRun(std::unique_ptr<EchoService> service, QObject *parent = nullptr);
    ~PingRun() override;

    // Opens the echo facility; false with the text the user is told.
    bool setUp(QString *failure);
    // One run against the target (dotted IPv4, blanks around it ignored).
    void start(const QString &target);
    // Ends the run after the echo in progress; its statistics still come.
    void stop() { m_stop = true; }
    bool isRunning() const { return m_running; }
    struct Statistics
    {
        int transmitted = 0;
        int received = 0;
        int lost = 0;
        qint64 smallestMs = 0;
        qint64 averageMs = 0;
        qint64 largestMs = 0;
    };
    // The figures of the last run, as its statistics lines give them.
    Statistics statistics() const;
    const QStringList &output() const { return m_output; }

Q_SIGNALS:
    void outputCleared();
    void lineAdded(const QString &line);
    void runningChanged(bool running);

private:
    void nextEcho();
    void echoFinished(const EchoReply &reply);
    void finishRun();
    void addLine(const QString &line);

    std::unique_ptr<EchoService> m_service;
    QString m_target;
    QHostAddress m_address;
    bool m_running = false;
    bool m_stop = false;
    int m_transmitted = 0;
    int m_received = 0;
    int m_lost = 0;
    quint64 m_timeSum = 0;
    qint64 m_smallest = -1; // -1: none yet
    qint64 m_largest = -1;
    QStringList m_output;
};

} // namespace corvina
