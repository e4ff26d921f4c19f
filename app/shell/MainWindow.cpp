#include "app/shell/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QMenu>
#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>
#include <functional>

#include "core/DiagLog.h"
#include "app/shell/ConflictDialog.h"
#include "platform/FileStamp.h"
#include "sync/ConflictCopies.h"
#include "sync/DiaryMerge.h"
#include "core/ProductInfo.h"
#include "core/Settings.h"
#include "app/diary/DiaryPage.h"
#include "app/diary/IconConfigGroup.h"
#include "app/editor/EditorFormat.h"
#include "app/editor/EditorSupport.h"
#include "app/editor/EntryToolbar.h"
#include "app/organizer/OrganizerPages.h"
#include "app/password/PasswordGroup.h"
#include "app/page/Page.h"
#include "app/page/PlainMessage.h"
#include "app/page/UiFont.h"
#include "app/search/FindPage.h"
#include "app/search/ReportPage.h"
#include "app/search/SearchSession.h"
#include "app/setup/Notify.h"
#include "app/setup/OptionsGroup.h"
#include "app/setup/SayingBox.h"
#include "core/setup/Sayings.h"
#include "core/setup/SchedulerJobs.h"
#include "app/setup/SetupPage.h"
#include "app/setup/SpecialDaysGroup.h"
#include "app/setup/TransferButtons.h"
#include "app/shell/About.h"
#include "platform/AppDir.h"
#include "platform/SysInfo.h"
#include "recordstore/RecordBatch.h"

using namespace SettingsKeys;

TDiary::TDiary(const QStringList &arguments, QWidget *parent) : QMainWindow(parent), m_arguments(arguments)
{
    setObjectName(QStringLiteral("Diary"));
    m_state.AppExeName = QCoreApplication::applicationFilePath();
    m_state.AppDir = AppDirectory::resolve(QCoreApplication::applicationDirPath());
    AppDirectory::ensureExists(m_state.AppDir);
    AppDirectory::installShippedFiles(m_state.AppDir, QCoreApplication::applicationDirPath());
    installSchedulerProgram(m_state.AppDir, QCoreApplication::applicationDirPath());
    m_state.BuildText = QCoreApplication::translate("ProductInfo", ProductInfo::kBuildText);

    const QScreen *screen = QGuiApplication::primaryScreen();
    StartLog(m_state.AppDir, QStringLiteral("DEBUG.TXT"), readSystemInfo(screen ? screen->depth() : 0, m_state.AppDir));
    LogMessage("Diary - Construct");

    setWindowTitle(QCoreApplication::translate("ProductInfo", ProductInfo::kMainCaption));
    setFont(uiFont(12));
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(kMinWidth, kMinHeight);

    auto *panel5 = new QWidget(this);
    auto *layout = new QVBoxLayout(panel5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageControl1 = new QTabWidget(panel5);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFont(uiFont(13));
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 28px; min-width: 60px; }"));
    layout->addWidget(PageControl1, 1);
    Status = new QLabel(tr("狀態列"), panel5);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setFixedHeight(20);
    Status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Status->setFrameShape(QFrame::Panel);
    Status->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Status);
    setCentralWidget(panel5);

    // The formatting toolbar sits over the right end of the tab row, so it
    // shows on every page, kSpeedBarRightGap pixels from the right edge.
    auto *speedBarPlace = new QWidget(PageControl1);
    auto *speedBarLayout = new QHBoxLayout(speedBarPlace);
    speedBarLayout->setContentsMargins(0, 0, kSpeedBarRightGap, 0);
    SpeedBar = new TEntryToolbar(m_state, speedBarPlace);
    speedBarLayout->addWidget(SpeedBar, 0, Qt::AlignVCenter);
    PageControl1->setCornerWidget(speedBarPlace, Qt::TopRightCorner);
    Editors = new EditorSupport(m_state, *SpeedBar, this);
    // Entries, notes and pasted text read back in the fonts they were typed in.
    EditorFormat::readFacesWithFallbacks();

    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setSingleShot(true);
    m_autoSaveTimer->setInterval(kAutoSaveDelayMs);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &TDiary::autoSave);
    // Leaving for another program saves too: whatever happens to the
    // program meanwhile, the text typed so far is on disk.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            autoSave();
    });

    createPages();
    createShortcuts();
    connect(PageSetup->DefFont, &QPushButton::clicked, Editors, &EditorSupport::DefFontClick);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TDiary::onCurrentPageChanged);
}

TDiary::~TDiary() = default;

void TDiary::createPages()
{
    PageDiary = new DiaryPage(*this);
    const OrganizerPages organizer = createOrganizerPages(*this);
    PagePasswords = organizer.passwords;
    PageNotes = organizer.notes;
    // The Find and report pages share the search state (its ScanRange) and
    // the run of a search or a report build.
    auto *search = new SearchSession(this);
    PageFind = new FindPage(*this, *search);
    PageSetup = new SetupPage(*this);
    PageSetup->setGroup(SetupPage::Slot::Icons, PageDiary->createIconGroup());
    auto *passwordGroup = new TPasswordGroup(*this, [this](bool locked) { lockForPass(locked); });
    PageSetup->setGroup(SetupPage::Slot::Password, passwordGroup);
    // A Find or report run reads the data files with the key it started with
    // and lets the window run meanwhile: the password cannot change under it.
    connect(search, &SearchSession::runningChanged, passwordGroup->OKBtn,
            [button = passwordGroup->OKBtn](bool running) { button->setEnabled(!running); });
    PageSetup->setGroup(SetupPage::Slot::Options,
                        new OptionsGroup(m_state, [this](bool on) { PageDiary->setHiliteCell(on); }));
    PageSetup->setGroup(SetupPage::Slot::SpecialDays, new SpecialDaysGroup(m_state, [this] {
                            PageDiary->reloadSpecialDays();
                            ShowStatus(QString());
                        }));
    PageSetup->setGroup(SetupPage::Slot::Spelling, Editors->createSpellGroup());
    connect(PageSetup, &SetupPage::aboutToRestore, this, [this] { PageDiary->saveOnClose(); });
    connect(PageSetup, &SetupPage::restored, this, &TDiary::afterRestore);
    connect(PageSetup->Transfer, &TransferButtons::aboutToImport, this, [this] { PageDiary->saveOnClose(); });
    connect(PageSetup->Transfer, &TransferButtons::imported, this, [this] { PageDiary->RefreshMonthMarks(true); });
    connect(PageDiary->NotifyBtn, &QPushButton::clicked, this, &TDiary::NotifyBtnClick);
    connect(PageDiary->AboutBtn, &QPushButton::clicked, this, &TDiary::AboutBtnClick);
    PageReport = new ReportPage(*this, *search, [this] { return PageDiary->calendar().toQDate(); });

    PageControl1->addTab(PageDiary, tr("日記"));
    PageControl1->addTab(PagePasswords, tr("組織"));
    PageControl1->addTab(PageNotes, tr("備忘錄"));
    PageControl1->addTab(PageFind, tr("尋找"));
    PageControl1->addTab(PageSetup, tr("配置"));
    PageControl1->addTab(PageReport, tr("記錄"));
    PageControl1->setCurrentWidget(PageDiary);
    m_currentPage = PageControl1->currentIndex();
}

void TDiary::createShortcuts()
{
    auto shortcut = [this](QKeySequence::StandardKey key, auto step) {
        auto *s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, step);
        return QKeySequence(key).toString(QKeySequence::NativeText);
    };
    const QString findKey = shortcut(QKeySequence::Find, [this] {
        PageControl1->setCurrentWidget(PageFind);
        static_cast<FindPage *>(PageFind)->focusPhrase();
    });
    PageControl1->setTabToolTip(PageControl1->indexOf(PageFind), tr("Find (%1)").arg(findKey));

    auto *report = static_cast<ReportPage *>(PageReport);
    const QString printKey = shortcut(QKeySequence::Print, [this, report] {
        PageControl1->setCurrentWidget(report);
        report->printFromKey();
    });
    report->ReportPrint->setToolTip(tr("%1 (%2)").arg(report->ReportPrint->toolTip(), printKey));

    const QString saveKey = shortcut(QKeySequence::Save, [this] { saveNow(); });
    for (Page *page : {static_cast<Page *>(PageDiary), PagePasswords, PageNotes})
        PageControl1->setTabToolTip(PageControl1->indexOf(page), tr("Save now: %1").arg(saveKey));
}

void TDiary::FormCreate()
{
    LogMessage("Diary - FormCreate");
    // An existing folder or a failure is not reported here; a missing folder
    // shows as the first data file's own error.
    AppDirectory::ensurePrivateDir(m_state.dataDir());

    qint32 x, y, w, h;
    {
        SettingsFile settings(m_state.AppDir);
        x = settings.read(PosX);
        y = settings.read(PosY);
        w = settings.read(PosW);
        h = settings.read(PosH);
        settings.read(Build); // read as ever, without effect
        m_sayingNumber = Sayings::AdvanceSayingCounter(settings, m_state.AppDir);
        PageDiary->setHiliteCell(settings.read(HitliteDate) != 0);
    }

    if (x == -1) {
        resize(kDesignWidth, kDesignHeight);
        centreOnScreen(this);
    } else {
        move(x, y);
        resize(qMax(w, kMinWidth), qMax(h, kMinHeight));
    }

    LogMessage("Diary - FormCreate 2");
    applyCommandLineDate();
    LogMessage("Diary - FormCreate 3");
    PageDiary->startUp();
    m_state.DiaryReady = true;
    LogMessage("Diary - FormCreate 4");
    ShowStatus(QString());
    if (m_sayingNumber > 0)
        ShowSaying(m_state.AppDir, m_sayingNumber);
    LogMessage("Diary - FormCreate - Done");
}

void TDiary::applyCommandLineDate()
{
    // One optional argument "%2d%2d%4d": month, day and year. An argument that
    // does not give all three numbers is ignored and the calendar stays on today.
    if (m_arguments.isEmpty())
        return;
    const QByteArray arg = m_arguments.first().toLocal8Bit();
    int month = 0, day = 0, year = 0;
    if (std::sscanf(arg.constData(), "%2d%2d%4d", &month, &day, &year) != 3)
        return;
    PageDiary->applyStartDate(DiaryDay(year, month, day));
}

void TDiary::FormActivate()
{
    if (m_state.FirstActivation) {
        // The toolbar starts on the entry editor and shows its format; the
        // default format is the entry editor's, with the stored default font.
        m_state.ActiveEditor = PageDiary->Memo1;
        Memo1SelectionChange();
        m_state.DefaultAttributes = EditorFormat::editorDefaultAttributes(*PageDiary->Memo1);
        {
            SettingsFile settings(m_state.AppDir);
            EditorFormat::RestoreDefaultFont(settings, m_state.DefaultAttributes);
        }
        if (!NotifyForm)
            NotifyForm = new TNotifyForm(this);
        // The calendar page's pictures: the setup group's buttons and file
        // list, the icon buttons and the calendar's cell pictures.
        PageDiary->firstActivation();
        // The one-time work of the first activation comes with the pages.
        m_state.FirstActivation = false;
        if (qEnvironmentVariableIsSet("DAYVANE_QUIT_AFTER_START"))
            QTimer::singleShot(0, this, &TDiary::reportStartAndQuit);
    }
    // Marks of the shown month and the calendar's day, loaded again.
    PageDiary->windowActivated();
    if (m_state.ActiveEditor)
        m_state.ActiveEditor->setFocus();
}

bool TDiary::event(QEvent *e)
{
    // Alt with an arrow key navigates the calendar from every page while the
    // window is active (FormKeyUp).
    if (e->type() == QEvent::WindowActivate)
        qApp->installEventFilter(this);
    else if (e->type() == QEvent::WindowDeactivate)
        qApp->removeEventFilter(this);
    if (e->type() == QEvent::WindowActivate) {
        const bool handled = QMainWindow::event(e);
        if (m_skipNextActivation) {
            // The activation that follows an error box of the previous
            // activation: running it again would only show the same error.
            m_skipNextActivation = false;
            return handled;
        }
        if (m_passRunning)
            return handled; // the data files are being re-keyed: nothing is read now
        try {
            FormActivate();
        } catch (...) {
            m_skipNextActivation = true;
            throw;
        }
        return handled;
    }
    return QMainWindow::event(e);
}

void TDiary::lockForPass(bool locked)
{
    m_passRunning = locked;
    PageControl1->tabBar()->setEnabled(!locked);
    SpeedBar->setEnabled(!locked);
}

void TDiary::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // The first activation finishes the set-up (pictures, marks, the day's
    // entry). A window manager may not activate a new window (focus-stealing
    // prevention, no window manager at all); the set-up must not wait for it.
    if (m_state.FirstActivation)
        QTimer::singleShot(0, this, [this] {
            if (m_state.FirstActivation)
                FormActivate();
        });
}

bool TDiary::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyRelease && isActiveWindow()) {
        const auto *key = static_cast<QKeyEvent *>(e);
        // One step for each key release, as a held key gives one key-up.
        if (!key->isAutoRepeat() && FormKeyUp(key->key(), key->modifiers()))
            return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TDiary::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    return PageDiary->FormKeyUp(key, modifiers);
}

void TDiary::reportStartAndQuit()
{
    // DAYVANE_QUIT_AFTER_START: the start-up measurement. Once the first
    // activation is done and the events queued by it have run, print the
    // process's memory and close the window as the user would.
    QCoreApplication::processEvents();
    QFile status(QStringLiteral("/proc/self/status"));
    QByteArray rss = "?", peak = "?";
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).simplified();
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).simplified();
        }
    }
    std::fprintf(stdout, "dayvane-ready VmRSS %s VmHWM %s\n", rss.constData(), peak.constData());
    std::fflush(stdout);
    close();
}

namespace {
std::function<bool()> &trayProbe()
{
    static std::function<bool()> probe;
    return probe;
}
} // namespace

void TDiary::setTrayProbeForTests(std::function<bool()> probe)
{
    trayProbe() = std::move(probe);
}

bool TDiary::closesToTray() const
{
    const bool trayPresent = trayProbe() ? trayProbe()() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayPresent)
        return false;
    try {
        SettingsFile settings(m_state.AppDir);
        return settings.read(TrayOnClose) != 0;
    } catch (const std::exception &) {
        return false; // a settings file that cannot be read: close as ever
    }
}

void TDiary::closeEvent(QCloseEvent *e)
{
    const bool mayHide = !m_closed && !m_quitting;
    try {
        FormClose(!mayHide);
    } catch (...) {
        // A text that could not be saved keeps the window open, with the
        // text in it; a window place that could not be written does not.
        if (mayHide && m_textsSaved)
            m_closed = true;
        if (m_closed)
            e->accept();
        else
            e->ignore();
        throw;
    }
    // The option is read after the save, so a box just ticked on the open
    // setup page counts.
    if (mayHide) {
        if (closesToTray()) {
            hideToTray();
            e->ignore();
            return;
        }
        m_closed = true;
    }
    e->accept();
}

void TDiary::hideToTray()
{
    if (!TrayIcon) {
        TrayIcon = new QSystemTrayIcon(this);
        TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
        QIcon icon = windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
        TrayIcon->setIcon(icon);
        TrayIcon->setToolTip(windowTitle());
        auto *menu = new QMenu(this);
        QAction *show = menu->addAction(tr("Show"));
        show->setObjectName(QStringLiteral("TrayShow"));
        connect(show, &QAction::triggered, this, &TDiary::showFromTray);
        QAction *quit = menu->addAction(tr("Quit"));
        quit->setObjectName(QStringLiteral("TrayQuit"));
        connect(quit, &QAction::triggered, this, &TDiary::quitFromTray);
        TrayIcon->setContextMenu(menu);
        connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                showFromTray();
        });
    }
    // A dialog closed while the window is hidden must not end the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    TrayIcon->show();
    hide();
}

void TDiary::showFromTray()
{
    if (TrayIcon)
        TrayIcon->hide();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TDiary::quitFromTray()
{
    m_quitting = true;
    try {
        FormClose();
    } catch (...) {
        // As a refused close: a text that could not be saved brings the
        // window back with it; a window place that could not be written
        // does not keep the program.
        if (!m_closed) {
            m_quitting = false;
            showFromTray();
        } else {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        throw;
    }
    if (TrayIcon)
        TrayIcon->hide();
    QCoreApplication::quit();
}

void TDiary::FormClose(bool ending)
{
    if (m_closed)
        return;
    // Every step runs, also when one before it failed: a settings file that
    // cannot be written must not cost the entry or the notes. The first
    // error passes on afterwards.
    std::exception_ptr firstError;
    auto attempt = [&firstError](const std::function<void()> &step) {
        try {
            step();
            return true;
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
            return false;
        }
    };
    attempt([this] {
        SettingsFile settings(m_state.AppDir);
        RecordBatch batch(settings.file());
        settings.write(PosX, x());
        settings.write(PosY, y());
        settings.write(PosW, width());
        settings.write(PosH, height());
        settings.write(Build, 1);
        if (const QByteArray device = DeviceIdentity::local(); !device.isEmpty())
            settings.write(SyncDevice, device);
        EditorFormat::SaveDefaultFont(settings, m_state.DefaultAttributes);
        batch.commit();
    });
    Page *current = pageAt(PageControl1->currentIndex());
    bool textsSaved = attempt([this] { PageDiary->saveOnClose(); });
    if (current)
        textsSaved = attempt([current] { current->saveOpenStore(); }) && textsSaved;
    // A close that could not save the user's text is refused (closeEvent),
    // and the next close tries again.
    m_textsSaved = textsSaved;
    if (textsSaved) {
        if (current)
            attempt([current] { current->leavePage(); });
        if (ending)
            m_closed = true;
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

void TDiary::afterRestore(bool samePassword)
{
    if (samePassword) {
        PageDiary->reloadSpecialDays();
        PageDiary->LoadDayIconPictures();
        PageDiary->RefreshMonthMarks(true);
        ShowStatus(tr("The backup is restored."));
        return;
    }
    m_closed = true; // nothing of this run may be written over the restored files
    PlainMessage::show(QString::fromUtf8(ProductInfo::kApplicationTitle),
                       tr("The backup is restored. Its diary has another password than the one given at "
                          "start-up, so Dayvane ends now; start it again and give the restored diary's "
                          "password."));
    QCoreApplication::quit();
}

bool TDiary::mergeConflictCopies()
{
    if (m_merging || m_passRunning || m_closed)
        return false;
    const QList<ConflictCopies::Copy> found = ConflictCopies::find(m_state.AppDir);
    // Copies already told of (they do not open, or hold another password)
    // wait for the next start, unless the engine brought them anew.
    // A copy is the same copy while its path, inode and modification time stay.
    const auto toldKey = [](const ConflictCopies::Copy &c) {
        const FileStamp stamp = FileStamp::ofPath(c.path);
        return c.path + QLatin1Char(':') + QString::number(stamp.inode) + QLatin1Char(':')
            + QString::number(stamp.mtimeNs);
    };
    QList<ConflictCopies::Copy> copies;
    for (const ConflictCopies::Copy &c : found) {
        if (!m_copiesTold.contains(toldKey(c)))
            copies.append(c);
    }
    if (copies.isEmpty())
        return false;
    m_merging = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_merging};
    // What was typed is in the files before they are merged.
    if (m_state.DiaryReady && !m_state.FirstActivation)
        saveNow();
    DiaryMerge::Options options;
    options.keys = m_state.DataKey;
    options.decide = [this](const DiaryMerge::Conflict &conflict) {
        return ConflictDialog::ask(conflict, isVisible() ? this : nullptr);
    };
    DiaryMerge::Result result = DiaryMerge::merge(m_state.AppDir, copies, options);
    // The other device changed the password: with it, the rest merges. A
    // wrong one is told and may be typed again, three tries in all.
    for (int tries = 0; result.needsOtherPassword() && tries < 3; ++tries) {
        const QString why = !result.refusal.isEmpty()
            ? result.refusal
            : tr("Conflict copies from a file-sync program do not open with this diary's password.");
        const std::optional<QByteArray> other = ConflictDialog::askOtherPassword(why, isVisible() ? this : nullptr);
        if (!other)
            break;
        options.otherPassword = *other;
        result = DiaryMerge::mergeAgain(m_state.AppDir, copies, result, options);
    }
    QStringList troubles;
    bool merged = !result.rekeyed.isEmpty(); // rewritten under this device's password: read again
    // A copy left as it is waits for the next start (or for the engine to
    // bring it anew): the folder's next change does not ask again.
    auto setAside = [&](const ConflictCopies::Copy &c) { m_copiesTold.insert(toldKey(c)); };
    if (!result.refusal.isEmpty()) {
        for (const ConflictCopies::Copy &c : copies)
            setAside(c);
        troubles << result.refusal;
    }
    for (const DiaryMerge::FileResult &file : result.files) {
        LogMessage("Sync - %s: %d", qPrintable(file.copy.path), int(file.status));
        switch (file.status) {
        case DiaryMerge::FileResult::Status::Merged: merged = true; break;
        case DiaryMerge::FileResult::Status::Unmerged:
            // Days the user left undecided: asked again at the next start.
            merged = merged || !file.items.isEmpty();
            setAside(file.copy);
            break;
        case DiaryMerge::FileResult::Status::Failed:
            setAside(file.copy);
            troubles << tr("%1 was not merged: %2").arg(QDir::toNativeSeparators(file.copy.path), file.error);
            break;
        }
    }
    if (!troubles.isEmpty()) {
        PlainMessage::show(QString::fromUtf8(ProductInfo::kApplicationTitle),
                           tr("Conflict copies from a file-sync program were found in the diary folder.")
                               + QLatin1String("\n\n") + troubles.join(QLatin1Char('\n')),
                           PlainMessage::Icon::Warning);
    }
    if (merged && m_state.DiaryReady && !m_state.FirstActivation) {
        PageDiary->reloadSpecialDays();
        PageDiary->reloadFromDisk();
        if (Page *current = pageAt(PageControl1->currentIndex()); current && current != PageDiary)
            current->reloadFromDisk();
        ShowStatus(tr("Changes from the other device were merged."));
    }
    return merged;
}

void TDiary::watchFolder()
{
    if (m_diskTimer)
        return;
    m_diskTimer = new QTimer(this);
    m_diskTimer->setSingleShot(true);
    m_diskTimer->setInterval(300);
    connect(m_diskTimer, &QTimer::timeout, this, [this] {
        try {
            filesChangedOnDisk();
        } catch (const std::exception &error) {
            ErrorBox::show(QString::fromUtf8(error.what()));
        }
    });
    auto *watcher = new QFileSystemWatcher(this);
    watcher->addPath(m_state.AppDir);
    watcher->addPath(m_state.dataDir());
    // An atomic replacement is a rename in the folder: the folder changes.
    connect(watcher, &QFileSystemWatcher::directoryChanged, m_diskTimer, qOverload<>(&QTimer::start));
}

void TDiary::filesChangedOnDisk()
{
    if (m_passRunning || m_closed || m_merging || !m_state.DiaryReady || m_state.FirstActivation)
        return;
    mergeConflictCopies();
    PageDiary->reloadFromDisk();
    if (Page *current = pageAt(PageControl1->currentIndex()); current && current != PageDiary)
        current->reloadFromDisk();
}

void TDiary::saveForSessionEnd()
{
    PageDiary->saveOnClose();
    if (Page *current = pageAt(PageControl1->currentIndex()))
        current->saveOpenStore();
}

void TDiary::saveNow()
{
    if (m_passRunning || m_closed)
        return;
    PageDiary->saveNow();
    if (Page *current = pageAt(PageControl1->currentIndex()))
        current->saveOpenStore();
}

void TDiary::autoSave()
{
    m_autoSaveTimer->stop();
    if (m_passRunning || m_closed)
        return;
    PageDiary->saveNow();
    if (Page *current = pageAt(PageControl1->currentIndex()))
        current->saveOpenText();
}

void TDiary::openDay(const QDate &date)
{
    const DiaryDay day = DiaryDay::fromQDate(date);
    if (!day.isValid())
        return;
    // As the user would: the page left saves its text, the calendar page is
    // entered, then the day is picked.
    PageControl1->setCurrentWidget(PageDiary);
    PageDiary->showDay(day);
}

Page *TDiary::pageAt(int index) const
{
    return qobject_cast<Page *>(PageControl1->widget(index));
}

void TDiary::onCurrentPageChanged(int index)
{
    const int left = m_currentPage;
    Page *leaving = pageAt(left);
    m_currentPage = index;
    if (leaving) {
        try {
            PageControl1Changing(leaving);
        } catch (...) {
            // The page whose text could not be saved comes back to the front
            // with its text, which a later entry would load over; the user
            // can try again once the cause is gone.
            const bool blocked = PageControl1->blockSignals(true);
            PageControl1->setCurrentIndex(left);
            PageControl1->blockSignals(blocked);
            m_currentPage = left;
            throw;
        }
    }
    if (Page *entered = pageAt(index))
        PageControl1Change(entered);
}

void TDiary::PageControl1Changing(Page *leaving)
{
    leaving->saveOpenStore();
    leaving->leavePage();
}

void TDiary::PageControl1Change(Page *entered)
{
    entered->enterPage();
}

void TDiary::ShowDiaryPage()
{
    Page *current = pageAt(PageControl1->currentIndex());
    if (current == PageDiary)
        return;
    // The page being left keeps what the user did there: its text is saved and
    // its leave step runs, as when the user changes the page; the calendar
    // page's own entry step does not run.
    if (current)
        PageControl1Changing(current);
    const bool blocked = PageControl1->blockSignals(true);
    PageControl1->setCurrentWidget(PageDiary);
    PageControl1->blockSignals(blocked);
    m_currentPage = PageControl1->currentIndex();
}

void TDiary::attachEditor(QTextEdit *editor, EditorRole role)
{
    Editors->attach(editor, role);
    // Typing in the entry, notes or to-do list (re)starts the autosave's
    // wait; a load starts it too and the autosave then finds nothing changed.
    if (role == EditorRole::Editor)
        connect(editor, &QTextEdit::textChanged, m_autoSaveTimer, qOverload<>(&QTimer::start));
}

void TDiary::setActiveEditor(QTextEdit *editor)
{
    Editors->setActiveEditor(editor);
}

void TDiary::Memo1SelectionChange()
{
    SpeedBar->syncWithSelection();
}

void TDiary::setFormattingEnabled(bool enabled)
{
    SpeedBar->setFormattingEnabled(enabled);
}

void TDiary::ShowStatus(const QString &text)
{
    Status->setText(text.isEmpty() ? PageDiary->statusDateText() : text);
}

void TDiary::NotifyBtnClick()
{
    if (!NotifyForm)
        NotifyForm = new TNotifyForm(this);
    ReminderScheduler scheduler(m_state.AppDir);
    ::NotifyBtnClick(*NotifyForm, scheduler, PageDiary->CurrentDate);
}

void TDiary::AboutBtnClick()
{
    if (!AboutBox)
        AboutBox = new TAboutBox(m_state.BuildText, this);
    AboutBox->exec();
}
