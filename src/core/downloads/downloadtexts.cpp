#include "downloads/downloadtexts.h"

#include <QCoreApplication>

namespace corvina {

namespace {

struct FailureRow
{
    DownloadFailure failure;
    const char *text; // Korean; translated when shown
    const char *token;
};

constexpr FailureRow FailureRows[] = {
    {DownloadFailure::None, "", "none"},
    {DownloadFailure::NoAnswer, QT_TRANSLATE_NOOP("DownloadTexts", "응답없음"), "no-answer"},
    {DownloadFailure::NoSuchFile, QT_TRANSLATE_NOOP("DownloadTexts", "요청파일없음"),
     "no-such-file"},
    {DownloadFailure::NoFileServer, QT_TRANSLATE_NOOP("DownloadTexts", "파일서버없음"),
     "no-file-server"},
    {DownloadFailure::FileServerBusy, QT_TRANSLATE_NOOP("DownloadTexts", "파일서버바쁨"),
     "file-server-busy"},
    {DownloadFailure::ConnectFailed, QT_TRANSLATE_NOOP("DownloadTexts", "연결실패"),
     "connect-failed"},
    {DownloadFailure::ConnectTimedOut, QT_TRANSLATE_NOOP("DownloadTexts", "전송지연"),
     "connect-timed-out"},
    {DownloadFailure::CannotCreateFile, QT_TRANSLATE_NOOP("DownloadTexts", "파일생성에러"),
     "cannot-create-file"},
    {DownloadFailure::Broken, QT_TRANSLATE_NOOP("DownloadTexts", "전송끊김"), "broken"},
    {DownloadFailure::NoSocket, QT_TRANSLATE_NOOP("DownloadTexts", "내부소켓오류"), "no-socket"},
    {DownloadFailure::CannotWriteFile, QT_TRANSLATE_NOOP("DownloadTexts", "파일쓰기에러"),
     "cannot-write-file"},
    {DownloadFailure::LocalFileLonger, QT_TRANSLATE_NOOP("DownloadTexts", "기존파일이더큼"),
     "local-file-longer"},
    {DownloadFailure::PasswordForgotten, QT_TRANSLATE_NOOP("DownloadTexts", "비밀번호필요"),
     "password-needed"},
    {DownloadFailure::TargetRefused, QT_TRANSLATE_NOOP("DownloadTexts", "저장위치거부"),
     "target-refused"},
    {DownloadFailure::LocalFileChanged, QT_TRANSLATE_NOOP("DownloadTexts", "받은파일변경"),
     "local-file-changed"},
    {DownloadFailure::NotVerified, QT_TRANSLATE_NOOP("DownloadTexts", "검증실패"), "not-verified"},
    {DownloadFailure::IdentityChanged, QT_TRANSLATE_NOOP("DownloadTexts", "신원바뀜"),
     "identity-changed"},
    {DownloadFailure::ChannelUnreachable, QT_TRANSLATE_NOOP("DownloadTexts", "채널연결안됨"),
     "channel-unreachable"},
};

QString translated(const char *text)
{
    return QCoreApplication::translate("DownloadTexts", text);
}

const FailureRow &rowOf(DownloadFailure failure)
{
    for (const FailureRow &row : FailureRows) {
        if (row.failure == failure)
            return row;
    }
    return FailureRows[0];
}

} // namespace

namespace {

const char *stateSource(DownloadState state, DownloadFailure failure)
{
    switch (state) {
    case DownloadState::Waiting:
        return "";
    case DownloadState::Connecting:
        return QT_TRANSLATE_NOOP("DownloadTexts", "접속중");
    case DownloadState::Transferring:
        return QT_TRANSLATE_NOOP("DownloadTexts", "전송중");
    case DownloadState::Complete:
        return QT_TRANSLATE_NOOP("DownloadTexts", "전송완료");
    case DownloadState::Stopped:
        return QT_TRANSLATE_NOOP("DownloadTexts", "중지됨");
    case DownloadState::Failed:
        break;
    }
    return rowOf(failure).text;
}

} // namespace

QString downloadStateText(DownloadState state, DownloadFailure failure)
{
    const char *source = stateSource(state, failure);
    return *source ? translated(source) : QString();
}

QString downloadStateSourceText(DownloadState state, DownloadFailure failure)
{
    return QString::fromUtf8(stateSource(state, failure));
}

QString downloadColumnText(int column)
{
    static const char *const captions[] = {QT_TRANSLATE_NOOP("DownloadTexts", "원본 파일명"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "크기"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "받은량"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "진행"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "상태"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "저장 위치"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "소유자"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "소유자 IP"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "원본 위치"),
                                           QT_TRANSLATE_NOOP("DownloadTexts", "다운방식")};
    if (column < 0 || column >= int(std::size(captions)))
        return {};
    return translated(captions[column]);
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
