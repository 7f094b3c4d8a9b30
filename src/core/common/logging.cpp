#include "common/logging.h"

Q_LOGGING_CATEGORY(lcMessaging, "corvina.messaging", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "corvina.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRegistry, "corvina.registry", QtWarningMsg)
Q_LOGGING_CATEGORY(lcShareLists, "corvina.sharelists", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBrowser, "corvina.browser", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSearch, "corvina.search", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPeers, "corvina.peers", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDownloads, "corvina.downloads", QtWarningMsg)
Q_LOGGING_CATEGORY(lcChat, "corvina.chat", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDiagnostics, "corvina.diagnostics", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "corvina.app", QtWarningMsg)
