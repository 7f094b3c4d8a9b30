// quenby's command line: the arguments (separated by NUL here) and the byte
// counts in them. A run is accepted exactly when corvina could have started
// it: seven arguments, the launch token last, a size and an offset that are
// numbers; what is accepted is what the arguments say.
#include "bytecount.h"
#include "fuzzsupport.h"
#include "programidentity.h"
#include "serverarguments.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    QStringList arguments;
    for (const QByteArray &part : bytes.split('\0'))
        arguments << QString::fromLocal8Bit(part);
    const auto parsed = quenby::parseServerArguments(arguments);
    const bool startable = arguments.size() == 7 &&
                           arguments.at(6) == QLatin1StringView(corvina::LaunchToken) &&
                           corvina::parseByteCount(arguments.at(4)).has_value() &&
                           corvina::parseByteCount(arguments.at(5)).has_value();
    FUZZ_CHECK(parsed.has_value() == startable);
    if (parsed) {
        FUZZ_CHECK(parsed->fileSize == *corvina::parseByteCount(arguments.at(4)));
        FUZZ_CHECK(parsed->resumeOffset == *corvina::parseByteCount(arguments.at(5)));
        // A port in range is the one given; anything else never becomes a
        // port in range by accident.
        bool isNumber = false;
        const int given = arguments.at(1).trimmed().toInt(&isNumber);
        if (isNumber && given >= 0 && given <= 65535)
            FUZZ_CHECK(parsed->port == given);
        else if (parsed->port >= 1 && parsed->port <= 65535)
            FUZZ_CHECK(isNumber && parsed->port == given);
        FUZZ_CHECK(parsed->requesterIp == arguments.at(0));
        FUZZ_CHECK(parsed->filePath == arguments.at(3));
    }
    for (const QString &argument : arguments)
        corvina::parseByteCount(argument);
    return 0;
}
