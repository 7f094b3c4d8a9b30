/*
 * Checks that the launch token and the file server title under quenby equal those under corvina; a
 * fixed token length and title text catch both sides changing together.
 */
#include "app/appenvironment.h"
#include "fileservertitle.h"
#include "launchtoken.h"

#include <QTest>

#include <cstring>

class tst_QuenbyIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchTokenIsShared();
    void windowTitleIsShared();
};

void tst_QuenbyIdentity::launchTokenIsShared()
{
    QCOMPARE(QByteArray(quenby::LaunchToken), QByteArray(corvina::LaunchToken));
    // Six bytes without the terminating NUL, which strlen does not count.
    QCOMPARE(std::strlen(quenby::LaunchToken), size_t(6));
}

void tst_QuenbyIdentity::windowTitleIsShared()
{
    QCOMPARE(QString::fromUtf8(quenby::FileServerTitle),
             QString::fromUtf8(corvina::FileServerTitle));
    QCOMPARE(QString::fromUtf8(quenby::FileServerTitle),
             QString::fromUtf16(u"Corvina™ v1.0 - TFTP"));
}

QTEST_APPLESS_MAIN(tst_QuenbyIdentity)
#include "tst_quenbyidentity.moc"
