/*
 * Builds the import and export buttons and runs their clicks. Import goes through ImportDialog:
 * its aboutToWrite is passed on as aboutToImport, and an accepted import is followed by imported
 * and a status line of counts. Export asks for one of three formats, then for a folder or a file
 * name, and hands both to exportTo. exportTo runs the library exporter under a progress window and
 * reports the day count or the error. The application directory and data keys are read from the
 * PageHost at each click.
 */
#include "app/setup/TransferButtons.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>

#include "app/page/ErrorBox.h"
#include "app/page/PageHost.h"
#include "app/setup/BackupsDialog.h"
#include "app/setup/ImportDialog.h"
#include "platform/Errors.h"

TransferButtons::TransferButtons(PageHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("TransferButtons"));
    // No margins and a trailing stretch keep both buttons at their natural size at the left of the
    // row.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ImportBtn = new QPushButton(tr("Import..."), this);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    ImportBtn->setToolTip(tr("Brings in the entries of RedNotebook, Day One, jrnl or a folder of Markdown files"));
    ExportBtn = new QPushButton(tr("Export diary..."), this);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    ExportBtn->setToolTip(tr("Writes the whole diary as JSON or as a folder of Markdown files"));
    layout->addWidget(ImportBtn);
    layout->addWidget(ExportBtn);
    layout->addStretch(1);
    connect(ImportBtn, &QPushButton::clicked, this, &TransferButtons::ImportBtnClick);
    connect(ExportBtn, &QPushButton::clicked, this, &TransferButtons::ExportBtnClick);
}

void TransferButtons::ImportBtnClick()
{
    ImportDialog dialog(m_host.state().AppDir, m_host.state().DataKey, m_host.hostWindow());
    // Signal to signal: the window hears aboutToImport before the dialog writes, so the open entry
    // is saved first.
    connect(&dialog, &ImportDialog::aboutToWrite, this, &TransferButtons::aboutToImport);
    // A cancelled dialog emits nothing and shows no status.
    if (dialog.exec() != QDialog::Accepted)
        return;
    emit imported();
    const Transfer::ImportSummary &s = dialog.summary();
    m_host.ShowStatus(tr("Imported. Days with a new entry: %1; with text appended: %2; skipped: %3.")
                          .arg(s.daysNew)
                          .arg(s.daysAppended)
                          .arg(s.skipped));
}

void TransferButtons::ExportBtnClick()
{
    const QStringList formats{tr("JSON (everything but the organizer)"),
                              tr("JSON with the organizer (its grid holds your passwords)"),
                              tr("A folder of Markdown files")};
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(m_host.hostWindow(), tr("Export diary"), tr("Format:"), formats, 0, false, &ok);
    if (!ok)
        return;
    // The list's order matches the enum's, so the position is the format: the third item, index 2,
    // is MarkdownFolder. The list is not editable, so chosen is always one of the three.
    const auto format = static_cast<ExportFormat>(formats.indexOf(chosen));
    const QString path = format == ExportFormat::MarkdownFolder
        ? QFileDialog::getExistingDirectory(m_host.hostWindow(), tr("Export the diary into"))
        : QFileDialog::getSaveFileName(m_host.hostWindow(), tr("Export the diary as"),
                                       QDir::home().filePath(QStringLiteral("diary.json")), tr("JSON (*.json)"));
    // An empty path means the folder or file dialog was cancelled.
    if (!path.isEmpty())
        exportTo(format, path);
}

bool TransferButtons::exportTo(ExportFormat format, const QString &path)
{
    const QString appDir = m_host.state().AppDir;
    const DataKeys keys = m_host.state().DataKey;
    emit aboutToImport(); // the open entry goes to its file first, so it is exported too
    int days = 0;
    try {
        // days is captured by reference and set inside the callback, so it holds the exporter's
        // count once this returns; only DayvaneError is caught below.
        runWithProgress(m_host.hostWindow(), tr("Exporting the diary..."), [&](const auto &progress) {
            Transfer::ExportOptions options;
            options.includeOrganizer = format == ExportFormat::JsonWithOrganizer;
            options.progress = progress;
            days = format == ExportFormat::MarkdownFolder ? Transfer::exportMarkdownFolder(appDir, keys, path, options)
                                                          : Transfer::exportJson(appDir, keys, path, options);
        });
    } catch (const DayvaneError &error) {
        ErrorBox::show(tr("The diary was not exported: %1").arg(error.message()));
        return false;
    }
    m_host.ShowStatus(tr("Days exported: %1, to %2").arg(days).arg(QDir::toNativeSeparators(path)));
    return true;
}
