#pragma once

#include "downloads/downloadentry.h"

#include <QString>

namespace corvina {

// How the download list shows its entries: the one table from states,
// reasons and numbers to the list's texts.
QString downloadStateText(DownloadState state, DownloadFailure failure);
inline QString downloadStateText(const DownloadEntry &entry)
{
    return downloadStateText(entry.state, entry.failure);
}
// The same in the system's own Korean, whatever the language: what the
// list sorts its states by.
QString downloadStateSourceText(DownloadState state, DownloadFailure failure);
// The download list's column captions.
QString downloadColumnText(int column);
// "R" resume, "O" overwrite.
QString downloadModeText(bool overwrite);
// "NN %", or empty before the transfer started once.
QString downloadProgressText(const DownloadEntry &entry);
// A byte count, or empty while it is unknown.
QString downloadByteText(qint64 bytes);

// Locale-free names of states and reasons, for scripts.
QString downloadStateToken(DownloadState state);
QString downloadFailureToken(DownloadFailure failure);

} // namespace corvina
