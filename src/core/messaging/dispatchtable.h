#pragma once

#include "messaging/peermessage.h"

#include <array>
#include <cstddef>

namespace corvina {

// The branches of the dispatch table, in the order their codes are compared.
enum class DispatchBranch {
    Envelope,
    ShareList,
    ListRequest,
    NoShare,
    FileRequest,
    RefuseNoFile,
    RefuseNoServer,
    RefuseBusy,
    Granted,
    ResumeRequest,
    ServerStarted,
    ChatRequest,
    ChatAccept,
    ChatRefuse,
    ChatWithdraw,
    ChatLine,
    ChatEnd,
};

// Datagrams from this computer's own address that a branch ignores.
enum class SelfFilter {
    None,
    OwnSearch,  // a broadcast envelope whose field 2 is "@_+B": never answer our own search
    OwnRequest, // any: never answer our own list request
};

struct DispatchRow
{
    DispatchBranch branch;
    const char *code;
    SelfFilter selfFilter;
};

// Every code the program takes, in the order of comparison.
inline constexpr std::array DispatchTable = {
    DispatchRow{DispatchBranch::Envelope, Code::Envelope, SelfFilter::OwnSearch},
    DispatchRow{DispatchBranch::ShareList, Code::ShareList, SelfFilter::None},
    DispatchRow{DispatchBranch::ListRequest, Code::ListRequest, SelfFilter::OwnRequest},
    DispatchRow{DispatchBranch::NoShare, Code::NoShare, SelfFilter::None},
    DispatchRow{DispatchBranch::FileRequest, Code::FileRequest, SelfFilter::None},
    DispatchRow{DispatchBranch::RefuseNoFile, Code::RefuseNoFile, SelfFilter::None},
    DispatchRow{DispatchBranch::RefuseNoServer, Code::RefuseNoServer, SelfFilter::None},
    DispatchRow{DispatchBranch::RefuseBusy, Code::RefuseBusy, SelfFilter::None},
    DispatchRow{DispatchBranch::Granted, Code::Granted, SelfFilter::None},
    DispatchRow{DispatchBranch::ResumeRequest, Code::ResumeRequest, SelfFilter::None},
    DispatchRow{DispatchBranch::ServerStarted, Code::ServerStarted, SelfFilter::None},
    DispatchRow{DispatchBranch::ChatRequest, Code::ChatRequest, SelfFilter::None},
    DispatchRow{DispatchBranch::ChatAccept, Code::ChatAccept, SelfFilter::None},
    DispatchRow{DispatchBranch::ChatRefuse, Code::ChatRefuse, SelfFilter::None},
    DispatchRow{DispatchBranch::ChatWithdraw, Code::ChatWithdraw, SelfFilter::None},
    DispatchRow{DispatchBranch::ChatLine, Code::ChatLine, SelfFilter::None},
    DispatchRow{DispatchBranch::ChatEnd, Code::ChatEnd, SelfFilter::None},
};
inline constexpr int DispatchBranchCount = int(DispatchTable.size());

constexpr bool dispatchTableInBranchOrder()
{
    for (std::size_t i = 0; i < DispatchTable.size(); ++i) {
        if (DispatchTable[i].branch != DispatchBranch(i))
            return false;
    }
    return true;
}
static_assert(dispatchTableInBranchOrder(), "row i of the dispatch table is branch i");

constexpr const DispatchRow &dispatchRow(DispatchBranch branch)
{
    return DispatchTable[std::size_t(branch)];
}

} // namespace corvina
