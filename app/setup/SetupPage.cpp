#include "app/setup/SetupPage.h"

#include <QCoreApplication>
#include <QPushButton>

#include "app/page/SetupGroup.h"

namespace {
const QRect kGroupPlaces[4] = {
    QRect(16, 16, 289, 193),  // options
    QRect(16, 216, 289, 97),  // password change
    QRect(312, 16, 321, 129), // special days
    QRect(312, 152, 321, 161) // icon pictures
};
} // namespace

SetupPage::SetupPage(PageHost &host, QWidget *parent)
    : Page(host, QStringLiteral("PageSetup"), parent)
{
    DefFont = new QPushButton(QStringLiteral("預設字型"), this);
    DefFont->setObjectName(QStringLiteral("DefFont"));
    DefFont->setToolTip(QStringLiteral("定義預設的字型來使用在這個編輯視窗"));
    DefFont->setGeometry(352, 328, 89, 25);
    BackupNow = new QPushButton(QStringLiteral("立即備份"), this);
    BackupNow->setObjectName(QStringLiteral("BackupNow"));
    BackupNow->setToolTip(QStringLiteral("立即備份所有的程式資料"));
    BackupNow->setGeometry(448, 328, 89, 25);
    // No backup is made anywhere in the program: the button shows that rather
    // than giving a click that does nothing.
    BackupNow->setEnabled(false);
}

void SetupPage::setGroup(Slot slot, SetupGroup *group)
{
    const int i = static_cast<int>(slot);
    delete m_groups[i];
    m_groups[i] = group;
    group->setParent(this);
    group->setGeometry(kGroupPlaces[i]);
    group->show();
}

SetupGroup *SetupPage::group(Slot slot) const
{
    return m_groups[static_cast<int>(slot)];
}

void SetupPage::LoadSetupPage()
{
    if (SetupGroup *g = group(Slot::Password))
        g->loadGroup();
    if (SetupGroup *g = group(Slot::Icons))
        g->loadGroup();
    QCoreApplication::processEvents(); // let the page paint
    if (SetupGroup *g = group(Slot::Options))
        g->loadGroup();
    if (SetupGroup *g = group(Slot::SpecialDays))
        g->loadGroup();
}

void SetupPage::SaveSetupPage()
{
    if (SetupGroup *g = group(Slot::Options))
        g->saveGroup();
    if (SetupGroup *g = group(Slot::SpecialDays))
        g->saveGroup();
}
