// A share-list datagram from another computer, taken into the browser, and
// every file of it queued for download into a chosen folder. Beside the
// sanitizers: no local target ever leaves that folder.
#include "browser/sharebrowser.h"
#include "common/appenvironment.h"
#include "downloads/downloadengine.h"
#include "downloads/downloadpicker.h"
#include "fuzzsupport.h"
#include "messaging/cp949codec.h"
#include "messaging/peerendpoint.h"
#include "scriptedprompter.h"

using namespace corvina;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    fuzzApplication();
    static ShareListModel list;
    static ShareTreeModel tree;
    static ShareBrowser browser(list, tree);
    static PeerEndpoint endpoint;
    static AppEnvironment env;
    static DownloadEngine engine(endpoint, env);
    static DownloadPicker picker(engine, list, tree);
    static ScriptedPrompter prompter;

    browser.restart();
    browser.addShareListRecords(u"@_+G;" + cp949::decode(fuzzBytes(data, size)));
    prompter.questionAnswers = {true, true, true};
    prompter.inputAnswers = {QStringLiteral("pw"), QStringLiteral("pw")};
    picker.queueNode(tree.root(), 2, {QStringLiteral("/dest"), true}, prompter);
    for (const DownloadEntry &entry : engine.queue().entries()) {
        FUZZ_CHECK(entry.localTarget.startsWith(QStringLiteral("/dest/")));
        FUZZ_CHECK(isPlainLocalTarget(entry.localTarget));
    }
    engine.queue().removeEntries([&] {
        QList<int> all;
        for (int r = 0; r < engine.queue().rowCount(); ++r)
            all << r;
        return all;
    }());
    prompter.informations.clear();
    prompter.inputs.clear();
    prompter.questions.clear();
    prompter.shown.clear();
    return 0;
}
