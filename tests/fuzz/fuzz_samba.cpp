// Samba's configuration as it may be found on a computer: the sections and
// parameters, the workgroup, and the shares that would be imported.
#include "fuzzsupport.h"
#include "platform/sambaconfig.h"
#include "platform/workgroup.h"

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const SambaConfig config = parseSambaConfig(text, QStringLiteral("/nonexistent"));
    for (const SambaSection &section : config.sections) {
        section.value(QStringLiteral("path"));
        section.flag(QStringLiteral("printable"), false);
    }
    workgroupFromSambaConfig(text);
    return 0;
}
