#include "fileserverwindow.h"
#include "programidentity.h"
#include "servingstart.h"
#include "userinterface.h"
#include "windowmodule.h"

#include <QApplication>

#include <algorithm>

// The window module's entry (see windowmodule.h).
extern "C" Q_DECL_EXPORT int quenbyServeWithWindow(int argc, char **argv,
                                                   const QStringList *arguments, int statusPipe,
                                                   int servedFile)
{
    static_assert(std::is_same_v<decltype(&quenbyServeWithWindow), quenby::WindowEntry>);
    // Qt sees none of the arguments (see main).
    int qtArgc = std::min(argc, 1);
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QString::fromUtf8(corvina::FileServerTitle));
    corvina::installUserInterface(app);
    quenby::FileServerWindow form(*arguments);
    if (servedFile >= 0)
        form.server().setServedFile(corvina::UniqueFd(servedFile));
    quenby::reportProgress(form.server(), statusPipe);
    QObject::connect(&form, &quenby::FileServerWindow::finalMessage, &quenby::tellFinalMessage);
    form.show();
    return QApplication::exec();
}
