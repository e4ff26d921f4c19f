/*
 * Builds the setup page's icon group: six checkable buttons, a list of picture files and two
 * action buttons. Selecting a file and clicking a button, in either order, only previews the
 * picture on that button and records the file's path in PendingIconFiles; m_armed remembers a
 * button that was clicked first. IconCfgApplyClick copies the recorded files over the day icon
 * pictures, and restoreShippedClick puts the shipped pictures back. Both then run the reload
 * callback, so the diary page's pictures follow the files on disk.
 */
#include "app/diary/IconConfigGroup.h"

#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/diary/DayIcons.h"

namespace {
constexpr int kButtonSize = 28;
// A single blank marks a PendingIconFiles slot with no file chosen, and IconCfgApplyClick skips
// such slots.
constexpr char kUnchanged[] = " ";
} // namespace

IconConfigGroup::IconConfigGroup(const QString &appDir, std::function<void()> reloadDayIcons, QWidget *parent)
    : SetupGroup(tr("圖示組態設定"), parent), m_appDir(appDir), m_reloadDayIcons(std::move(reloadDayIcons))
{
    setObjectName(QStringLiteral("GroupBox5"));
    QToolButton **buttons[DayIcons::kCount] = {&SpeedButton1, &SpeedButton2, &SpeedButton3,
                                               &SpeedButton4, &SpeedButton5, &SpeedButton6};
    for (int i = 0; i < DayIcons::kCount; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        // Button i starts at x = 16 + i × 32, so the sixth button spans 176 to 204.
        button->setGeometry(16 + i * (kButtonSize + 4), 24, kButtonSize, kButtonSize);
        button->setIconSize(QSize(kButtonSize - 4, kButtonSize - 4));
        button->setAutoRaise(false);
        const int n = i + 1;
        connect(button, &QToolButton::clicked, this, [this, n] { SpeedButton1Click(n); });
        *buttons[i] = button;
    }

    ImageListBox = new QListWidget(this);
    ImageListBox->setObjectName(QStringLiteral("ImageListBox"));
    ImageListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    ImageListBox->setUniformItemSizes(true);
    ImageListBox->setStyleSheet(QStringLiteral("QListWidget::item { height: 18px; }"));
    ImageListBox->setGeometry(16, 60, 200, 90);

    IconCfgApply = new QPushButton(tr("應用"), this);
    IconCfgApply->setObjectName(QStringLiteral("IconCfgApply"));
    IconCfgApply->setGeometry(228, 125, 85, 25);
    connect(IconCfgApply, &QPushButton::clicked, this, &IconConfigGroup::IconCfgApplyClick);

    RestoreShipped = new QPushButton(tr("預設圖示"), this);
    RestoreShipped->setObjectName(QStringLiteral("RestoreShipped"));
    RestoreShipped->setGeometry(228, 94, 85, 25);
    RestoreShipped->setToolTip(tr("把六個圖示換回程式附帶的圖片（換下的圖片保存在 Images/replaced）"));
    connect(RestoreShipped, &QPushButton::clicked, this, &IconConfigGroup::restoreShippedClick);

    // Either order works: a file, then the icon it replaces; or the icon,
    // then its file.
    const QString how = tr("選一個圖片檔案，再按要替換的圖示；或先按圖示，再選檔案。按「應用」後生效。");
    ImageListBox->setToolTip(how);
    for (int n = 1; n <= DayIcons::kCount; ++n) {
        speedButton(n)->setCheckable(true);
        speedButton(n)->setToolTip(how);
    }
    // Handles the icon-first order: with a button armed, selecting a file runs that button's click
    // again, which now finds the selection and takes the file.
    connect(ImageListBox, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_armed != 0 && !ImageListBox->selectedItems().isEmpty())
            SpeedButton1Click(m_armed);
    });

    // Starts with six unchanged slots, so Apply before any choice copies nothing.
    createPendingIconFiles();
}

QToolButton *IconConfigGroup::speedButton(int n) const
{
    QToolButton *const buttons[DayIcons::kCount] = {SpeedButton1, SpeedButton2, SpeedButton3,
                                                    SpeedButton4, SpeedButton5, SpeedButton6};
    // Outside 1..6 the result is null, which SpeedButton1Click checks before use.
    return n >= 1 && n <= DayIcons::kCount ? buttons[n - 1] : nullptr;
}

void IconConfigGroup::createPendingIconFiles()
{
    PendingIconFiles = QStringList(DayIcons::kCount, QString::fromLatin1(kUnchanged));
}

void IconConfigGroup::LoadSetupIconButtons()
{
    for (int n = 1; n <= DayIcons::kCount; ++n)
        speedButton(n)->setIcon(QIcon(DayIcons::transparentPixmap(DayIcons::loadPicture(m_appDir, n))));
}

void IconConfigGroup::setImageDirectory(const QString &dir)
{
    ImageListBox->clear();
    // A missing directory lists nothing (rather than stopping the start-up).
    ImageListBox->addItems(DayIcons::fileNames(dir));
}

void IconConfigGroup::SpeedButton1Click(int n)
{
    QToolButton *button = speedButton(n);
    if (!button)
        return;
    const QList<QListWidgetItem *> selected = ImageListBox->selectedItems();
    // Without a file chosen yet, the icon waits (pressed) for the file.
    m_armed = selected.isEmpty() ? n : 0;
    // The check states are set here, overriding each click's own toggle, so only an armed button
    // stays pressed.
    for (int i = 1; i <= DayIcons::kCount; ++i)
        speedButton(i)->setChecked(i == m_armed);
    // Runs at most once under single selection. For example, button 3 with "a.bmp" selected shows
    // that picture and sets PendingIconFiles[2] to the Images path plus "a.bmp"; the path is
    // recorded whether or not the picture loads.
    for (const QListWidgetItem *item : selected) {
        const QString path = DayIcons::imagesDir(m_appDir) + item->text();
        QImage picture(path);
        button->setIcon(QIcon(DayIcons::transparentPixmap(picture)));
        PendingIconFiles[n - 1] = path;
    }
}

void IconConfigGroup::restoreShippedClick()
{
    DayIcons::restoreShippedPictures(m_appDir);
    // Clearing the pending choices keeps a later Apply from copying them back over the restored
    // pictures.
    createPendingIconFiles();
    m_armed = 0;
    for (int i = 1; i <= DayIcons::kCount; ++i)
        speedButton(i)->setChecked(false);
    LoadSetupIconButtons();
    if (m_reloadDayIcons)
        m_reloadDayIcons();
}

void IconConfigGroup::IconCfgApplyClick()
{
    // Slots keep their paths after Apply, so each later Apply copies them again.
    for (int i = 0; i < PendingIconFiles.size() && i < DayIcons::kCount; ++i) {
        if (PendingIconFiles[i] == QLatin1String(kUnchanged))
            continue;
        // As the copy of the old program: a copy that fails leaves the old
        // picture, which the reload below then shows.
        DayIcons::replacePicture(m_appDir, i + 1, PendingIconFiles[i]);
    }
    // Runs even when every slot was unchanged, reloading the diary's pictures from the files as
    // they are.
    if (m_reloadDayIcons)
        m_reloadDayIcons();
}
