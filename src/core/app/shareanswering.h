#pragma once

#include "sharelists/answercursor.h"
#include "sharelists/offeredfiles.h"

#include <QString>

#include <functional>
#include <memory>

namespace corvina {

class AnswerScheduler;
class PeerDispatcher;
class ShareRegistry;

// The owner's side of share lists and searches: which requests get an
// answer, and the answers handed to the scheduler that paces them.
class ShareAnswering
{
public:
    struct Setup
    {
        ShareRegistry *registry = nullptr;
        AnswerScheduler *scheduler = nullptr;
        std::function<OwnerIdentity()> owner;
        // A computer this one can reach (else a flood from beyond every
        // network it knows gets no answer) and one it shares with.
        std::function<bool(const QString &sender)> withinReach;
        std::function<bool(const QString &sender)> answersTo;
        // Takes a search answer to another way than the paced datagrams
        // (the asker's channel): true when it did. The answer is made on
        // demand; byDatagram answers the described way after all.
        using MakeAnswer = std::function<std::unique_ptr<AnswerCursor>()>;
        std::function<bool(const QString &sender, const MakeAnswer &answer,
                           std::function<void()> byDatagram)>
            searchElsewhere;
    };

    explicit ShareAnswering(Setup setup);

    void registerHandlers(PeerDispatcher &dispatcher);

private:
    void listRequested(const QString &sender);
    void searchRequested(const QString &sender, const QString &query);

    Setup m_setup;
};

} // namespace corvina
