#include "sharepropertiesdialog.h"

#include "registry/folderlisting.h"
#include "viewhelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace corvina {

namespace {

// The words of this file for the user, through the translation.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SharePropertiesTexts)
};

QString bytesText(qint64 bytes)
{
    return Texts::tr("%1 바이트").arg(QLocale().toString(bytes));
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::LongFormat) : Texts::tr("알 수 없음");
}

QString permissionText(QFileDevice::Permissions p)
{
    const std::pair<QFileDevice::Permission, char16_t> bits[] = {
        {QFileDevice::ReadOwner, u'r'},  {QFileDevice::WriteOwner, u'w'},
        {QFileDevice::ExeOwner, u'x'},   {QFileDevice::ReadGroup, u'r'},
        {QFileDevice::WriteGroup, u'w'}, {QFileDevice::ExeGroup, u'x'},
        {QFileDevice::ReadOther, u'r'},  {QFileDevice::WriteOther, u'w'},
        {QFileDevice::ExeOther, u'x'},
    };
    QString text;
    for (const auto &[bit, letter] : bits)
        text += p.testFlag(bit) ? QChar(letter) : QChar(u'-');
    return text;
}

} // namespace

SharePropertiesDialog::SharePropertiesDialog(const QString &path, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SharePropertiesDialog"));
    // A folder entered with a trailing separator is still that folder.
    const QFileInfo info(QDir::cleanPath(path));
    const QString name = info.fileName().isEmpty() ? info.filePath() : info.fileName();
    setWindowTitle(tr("%1 등록 정보").arg(name));

    QList<std::pair<QString, QString>> rows;
    rows.append({tr("이름"), name});
    rows.append({tr("위치"), QDir::toNativeSeparators(info.absolutePath())});
    if (!info.exists()) {
        rows.append({tr("종류"), tr("찾을 수 없음")});
    } else if (info.isDir()) {
        const QList<FolderFile> files = listFolderFiles(path);
        qint64 total = 0;
        for (const FolderFile &f : files)
            total += f.size;
        rows.append({tr("종류"), tr("폴더")});
        rows.append({tr("크기"), bytesText(total)});
        rows.append({tr("내용"), tr("파일 %n개", nullptr, int(files.size()))});
    } else {
        rows.append({tr("종류"), info.isSymLink() ? tr("파일 (링크)") : tr("파일")});
        rows.append({tr("크기"), bytesText(info.size())});
    }
    if (info.exists()) {
        rows.append({tr("만든 날짜"), timeText(info.birthTime())});
        rows.append({tr("수정한 날짜"), timeText(info.lastModified())});
        rows.append({tr("액세스한 날짜"), timeText(info.lastRead())});
        rows.append({tr("권한"), permissionText(info.permissions())});
        rows.append({tr("소유자"), info.owner() + u':' + info.group()});
    }

    auto *form = new QFormLayout;
    for (const auto &[caption, text] : std::as_const(rows)) {
        auto *label = new QLabel(text);
        label->setObjectName(caption);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString SharePropertiesDialog::value(const QString &caption) const
{
    const auto *label = findChild<QLabel *>(caption);
    return label ? label->text() : QString();
}

} // namespace corvina
