#include "servingstart.h"

#include "fileidentity.h"
#include "fileserver.h"
#include "programidentity.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace quenby {

std::optional<ServerArguments> startServing(FileServer &server, const QStringList &arguments)
{
    std::optional<ServerArguments> serving = parseServerArguments(arguments);
    if (!serving)
        return std::nullopt;
    const QString approved = qEnvironmentVariable(corvina::ApprovedFileVariable);
    if (const auto identity = corvina::FileIdentity::fromText(approved))
        server.setApprovedFile(*identity);
    server.start(*serving);
    return serving;
}

QString startedByHandText()
{
    return QCoreApplication::translate("quenby::FileServerWindow",
                                       "이 프로그램은 독립적으로 실행할 수 없습니다.");
}

namespace {

void say(int pipe, const char *word)
{
    if (pipe < 0)
        return;
    const QByteArrayView text(word);
    [[maybe_unused]] const ssize_t written = ::write(pipe, text.data(), size_t(text.size()));
}

} // namespace

void reportProgress(FileServer &server, int statusPipe)
{
    QObject::connect(&server, &FileServer::listening,
                     [statusPipe] { say(statusPipe, corvina::FileServerReadyWord); });
    QObject::connect(&server, &FileServer::streaming,
                     [statusPipe] { say(statusPipe, corvina::FileServerConnectedWord); });
}

void tellFinalMessage(const QString &text)
{
    std::fprintf(stderr, "quenby: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace quenby
