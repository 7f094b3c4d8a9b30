#include "downloads/downloadtexts.h"

namespace corvina {

namespace {

struct FailureRow
{
    DownloadFailure failure;
    const char16_t *text;
    const char *token;
};

constexpr FailureRow FailureRows[] = {
    {DownloadFailure::None, u"", "none"},
    {DownloadFailure::NoAnswer, u"응답없음", "no-answer"},
    {DownloadFailure::NoSuchFile, u"요청파일없음", "no-such-file"},
    {DownloadFailure::NoFileServer, u"파일서버없음", "no-file-server"},
    {DownloadFailure::FileServerBusy, u"파일서버바쁨", "file-server-busy"},
    {DownloadFailure::ConnectFailed, u"연결실패", "connect-failed"},
    {DownloadFailure::ConnectTimedOut, u"전송지연", "connect-timed-out"},
    {DownloadFailure::CannotCreateFile, u"파일생성에러", "cannot-create-file"},
    {DownloadFailure::Broken, u"전송끊김", "broken"},
    {DownloadFailure::NoSocket, u"내부소켓오류", "no-socket"},
    {DownloadFailure::CannotWriteFile, u"파일쓰기에러", "cannot-write-file"},
    {DownloadFailure::LocalFileLonger, u"기존파일이더큼", "local-file-longer"},
};

const FailureRow &rowOf(DownloadFailure failure)
{
    for (const FailureRow &row : FailureRows) {
        if (row.failure == failure)
            return row;
    }
    return FailureRows[0];
}

} // namespace

int downloadIconFor(DownloadState state)
{
    switch (state) {
    case DownloadState::Waiting:
        return WaitingIcon;
    case DownloadState::Transferring:
        return TransferringIcon;
    case DownloadState::Stopped:
        return StoppedIcon;
    case DownloadState::Complete:
        return CompleteIcon;
    case DownloadState::Connecting:
    case DownloadState::Failed:
        break;
    }
    return FailedIcon;
}

QString downloadStateText(DownloadState state, DownloadFailure failure)
{
    switch (state) {
    case DownloadState::Waiting:
        return {};
    case DownloadState::Connecting:
        return QString::fromUtf16(u"접속중");
    case DownloadState::Transferring:
        return QString::fromUtf16(u"전송중");
    case DownloadState::Complete:
        return QString::fromUtf16(u"전송완료");
    case DownloadState::Stopped:
        return QString::fromUtf16(u"중지됨");
    case DownloadState::Failed:
        break;
    }
    return QString::fromUtf16(rowOf(failure).text);
}

QString downloadModeText(bool overwrite)
{
    return overwrite ? QStringLiteral("O") : QStringLiteral("R");
}

QString downloadProgressText(const DownloadEntry &entry)
{
    const int percent = entry.percent();
    return percent < 0 ? QString() : QString::number(percent) + QStringLiteral(" %");
}

QString downloadByteText(qint64 bytes)
{
    return bytes < 0 ? QString() : QString::number(bytes);
}

QString downloadStateToken(DownloadState state)
{
    switch (state) {
    case DownloadState::Waiting:
        return QStringLiteral("waiting");
    case DownloadState::Connecting:
        return QStringLiteral("connecting");
    case DownloadState::Transferring:
        return QStringLiteral("receiving");
    case DownloadState::Complete:
        return QStringLiteral("complete");
    case DownloadState::Stopped:
        return QStringLiteral("stopped");
    case DownloadState::Failed:
        break;
    }
    return QStringLiteral("failed");
}

QString downloadFailureToken(DownloadFailure failure)
{
    return QLatin1StringView(rowOf(failure).token);
}

} // namespace corvina
