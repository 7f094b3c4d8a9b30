#pragma once

#include "app/corvinacore.h"
#include "downloads/fileservice.h"

namespace corvina {

// The core's protocol below its operations, for the tests that speak it
// directly; the program reaches none of it.
struct CoreInternals
{
    static PeerEndpoint &endpoint(CorvinaCore &core) { return core.m_endpoint; }
    static OwnerIdentity ownerIdentity(const CorvinaCore &core) { return core.ownerIdentity(); }
    static ChannelServer *channelServer(CorvinaCore &core) { return core.m_channelServer.get(); }
    static FileService &fileService(CorvinaCore &core) { return *core.m_fileService; }
    static PeerDispatcher &dispatcher(CorvinaCore &core) { return core.m_dispatcher; }
    static PresenceAnnouncer *presence(const CorvinaCore &core) { return core.m_presence.get(); }
    static const AnswerScheduler &answers(const CorvinaCore &core) { return core.m_answers; }
    static const PasswordVerifiers &passwordVerifiers(const CorvinaCore &core)
    {
        return *core.m_verifiers;
    }
};

} // namespace corvina
