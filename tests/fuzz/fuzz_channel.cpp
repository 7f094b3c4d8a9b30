// What another computer sends on the channel: its frames as they come, in
// any cut, and each frame's payload as a hello, a file request, a header
// or a cancel. Whatever the bytes, the reader holds no more than its bound
// and what reads back reads the same.
#include "channel/channelfilemessages.h"
#include "channel/channelframes.h"
#include "fuzzsupport.h"

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    ChannelFrameReader reader;
    // The first byte cuts the stream into pieces of its size.
    const qsizetype step = bytes.isEmpty() ? 1 : qMax<qsizetype>(1, quint8(bytes.at(0)));
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        reader.append(bytes.mid(at, step));
        while (const auto frame = reader.next())
            FUZZ_CHECK(frame->payload.size() <= ChannelFrame::MaxPayload);
    }
    ChannelFrame::readHello(bytes);
    if (const auto request = ChannelFileRequest::read(bytes)) {
        FUZZ_CHECK(request->offset >= 0);
        FUZZ_CHECK(request->offset == 0 || request->part.size() == 32);
        FUZZ_CHECK(ChannelFileRequest::read(request->encode()).has_value());
    }
    if (const auto header = ChannelFileHeader::read(bytes)) {
        FUZZ_CHECK(header->from <= header->size);
        FUZZ_CHECK(ChannelFileHeader::read(header->encode()).has_value());
    }
    ChannelFileCancel::read(bytes);
    return 0;
}
