#pragma once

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
    };

    explicit ShareAnswering(Setup setup);

    void registerHandlers(PeerDispatcher &dispatcher);

private:
    void listRequested(const QString &sender);
    void searchRequested(const QString &sender, const QString &query);

    Setup m_setup;
};

} // namespace corvina
