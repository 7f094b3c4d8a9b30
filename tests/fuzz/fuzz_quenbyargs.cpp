// quenby's command line: the arguments (separated by NUL here) and the byte
// counts in them.
#include "bytecount.h"
#include "fuzzsupport.h"
#include "serverarguments.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    QStringList arguments;
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QString::fromLocal8Bit(part);
    if (const auto parsed = quenby::parseServerArguments(arguments))
        FUZZ_CHECK(arguments.size() == 7);
    for (const QString &argument : arguments)
        corvina::parseByteCount(argument);
    return 0;
}
