#pragma once

#include "fileidentity.h"

#include <QString>

#include <optional>

namespace corvina {

// The status texts of a download, shown in its row.
namespace DownloadStatus {
inline constexpr char16_t Waiting[] = u"";
inline constexpr char16_t Connecting[] = u"접속중";
inline constexpr char16_t Transferring[] = u"전송중";
inline constexpr char16_t Complete[] = u"전송완료";
inline constexpr char16_t Stopped[] = u"중지됨";
inline constexpr char16_t NoAnswer[] = u"응답없음";
inline constexpr char16_t NoSuchFile[] = u"요청파일없음";
inline constexpr char16_t NoFileServer[] = u"파일서버없음";
inline constexpr char16_t FileServerBusy[] = u"파일서버바쁨";
inline constexpr char16_t ConnectFailed[] = u"연결실패";
inline constexpr char16_t ConnectTimedOut[] = u"전송지연";
inline constexpr char16_t CannotCreateFile[] = u"파일생성에러";
inline constexpr char16_t Broken[] = u"전송끊김";
inline constexpr char16_t NoSocket[] = u"내부소켓오류";
// Writing the received bytes failed (a full disk, for instance).
inline constexpr char16_t CannotWriteFile[] = u"파일쓰기에러";
// The local file is longer than the owner's: resuming cannot finish it.
inline constexpr char16_t LocalFileLonger[] = u"기존파일이더큼";
} // namespace DownloadStatus

// The state icons of the download state images.
enum DownloadIcon { WaitingIcon, TransferringIcon, StoppedIcon, CompleteIcon, FailedIcon };

// One file of the download queue. An entry is identified by its owner
// address, source folder and file name.
struct DownloadEntry
{
    QString fileName;    // on the owner
    QString size;        // bytes, from the owner's grant; empty until then
    QString received;    // bytes so far
    QString progress;    // "NN %"
    QString status;      // DownloadStatus; empty while waiting
    QString localTarget; // native path of the file written here
    QString ownerName;   // as the browser showed it
    QString ownerIp;
    QString sourceFolder; // on the owner, in wire form, ending in '\'
    QString mode;         // "R" resume, "O" overwrite
    QString password;     // the typed password, scrambled; empty for none
    int icon = WaitingIcon;
    // The file this list opened for writing at the local target, if any.
    std::optional<FileIdentity> writtenFile;

    QString remotePath() const { return sourceFolder + fileName; }
    bool overwrite() const { return mode == u"O"; }
    bool isBusy() const; // connecting or transferring
    bool sameFile(const QString &ip, const QString &folder, const QString &name) const
    {
        return ownerIp == ip && sourceFolder == folder && fileName == name;
    }
};

inline bool DownloadEntry::isBusy() const
{
    return status == QStringView(DownloadStatus::Connecting) ||
           status == QStringView(DownloadStatus::Transferring);
}

} // namespace corvina
