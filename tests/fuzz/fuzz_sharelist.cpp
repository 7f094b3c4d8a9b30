// A share-list datagram from another computer, taken into the browser, and
// every file of it planned for download into a chosen folder. Beside the
// sanitizers: no local target ever leaves that folder.
#include "browser/sharebrowser.h"
#include "downloads/downloadengine.h"
#include "downloads/downloadplan.h"
#include "fuzzsupport.h"
#include "messaging/cp949codec.h"

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzzApplication();
    static ShareBrowser browser;

    browser.restart();
    browser.addShareListRecords(u"@_+G;" + cp949::decode(fuzzBytes(data, size)));
    const NodePlan plan = planNode(browser.records(), browser.tree(), browser.tree().root(), 2,
                                   {QStringLiteral("/dest"), true});
    QList<PlannedDownload> all = planFiles(browser.records(), {QStringLiteral("/dest"), true});
    for (const QList<PlannedDownload> &walk : plan.walks)
        all += walk;
    for (const PlannedDownload &planned : std::as_const(all)) {
        FUZZ_CHECK(planned.localTarget.startsWith(QStringLiteral("/dest/")));
        FUZZ_CHECK(isPlainLocalTarget(planned.localTarget));
    }
    return 0;
}
