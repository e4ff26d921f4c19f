/*
 * Lets the user pick a diary to import, shows what importing it would add, and only then writes
 * it. preview() reads the source and runs a counting-only import against the DATA1 folder in the
 * application directory, both under runWithProgress, and keeps the read data in m_source.
 * runImport() imports that same kept data and accepts the dialog. Any change of source kind or
 * path drops the kept data and disables Import, so Import writes what the preview described. The
 * combo box rows map to kChoices by index, which also says whether a source is a folder or a file.
 */
#include "app/setup/ImportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/page/ErrorBox.h"
#include "app/setup/BackupsDialog.h"
#include "platform/Errors.h"
#include "transfer/SourceReaders.h"

using Transfer::SourceKind;

namespace {

// The sources in the order the box lists them, and whether each is a folder.
struct SourceChoice {
    SourceKind kind;
    bool folder;
};
// This order must match the rows the constructor adds to SourceBox, since a row is looked up by
// its index.
const SourceChoice kChoices[] = {
    {SourceKind::RedNotebook, true}, {SourceKind::DayOne, false},      {SourceKind::Jrnl, false},
    {SourceKind::Markdown, true},    {SourceKind::DayvaneJson, false},
};

} // namespace

ImportDialog::ImportDialog(const QString &appDir, const DataKeys &keys, QWidget *parent)
    : QDialog(parent), m_appDir(appDir), m_keys(keys)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr("Import"));
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    SourceBox = new QComboBox(this);
    SourceBox->setObjectName(QStringLiteral("SourceBox"));
    SourceBox->addItem(tr("RedNotebook (its data folder)"));
    SourceBox->addItem(tr("Day One (a JSON export, .zip)"));
    SourceBox->addItem(tr("jrnl (a JSON export)"));
    SourceBox->addItem(tr("A folder of Markdown or text files, one a day"));
    SourceBox->addItem(tr("Dayvane (a JSON export)"));
    form->addRow(tr("From:"), SourceBox);
    auto *pathRow = new QHBoxLayout;
    PathEdit = new QLineEdit(this);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    BrowseBtn = new QPushButton(tr("Browse..."), this);
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    pathRow->addWidget(PathEdit, 1);
    pathRow->addWidget(BrowseBtn);
    form->addRow(tr("Where:"), pathRow);
    layout->addLayout(form);

    PreviewBtn = new QPushButton(tr("Preview"), this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    layout->addWidget(PreviewBtn, 0, Qt::AlignLeft);
    PreviewText = new QPlainTextEdit(this);
    PreviewText->setObjectName(QStringLiteral("PreviewText"));
    PreviewText->setReadOnly(true);
    PreviewText->setPlaceholderText(tr("Nothing is written before you have seen the preview and chosen Import."));
    layout->addWidget(PreviewText, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    ImportBtn = buttons->addButton(tr("Import"), QDialogButtonBox::AcceptRole);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    // Import stays off until a preview finds entries to add.
    ImportBtn->setEnabled(false);
    layout->addWidget(buttons);

    connect(BrowseBtn, &QPushButton::clicked, this, &ImportDialog::BrowseBtnClick);
    connect(PreviewBtn, &QPushButton::clicked, this, &ImportDialog::preview);
    connect(ImportBtn, &QPushButton::clicked, this, &ImportDialog::runImport);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(SourceBox, &QComboBox::currentIndexChanged, this, &ImportDialog::sourceChanged);
    connect(PathEdit, &QLineEdit::textChanged, this, &ImportDialog::sourceChanged);
}

SourceKind ImportDialog::sourceKind() const
{
    // qBound keeps the index in range, so no current row (-1) gives the first source.
    return kChoices[qBound(0, SourceBox->currentIndex(), int(std::size(kChoices)) - 1)].kind;
}

void ImportDialog::setSource(SourceKind kind, const QString &path)
{
    for (int i = 0; i < int(std::size(kChoices)); ++i) {
        // With no matching kind the box keeps its row; the path is set either way.
        if (kChoices[i].kind == kind)
            SourceBox->setCurrentIndex(i);
    }
    PathEdit->setText(QDir::toNativeSeparators(path));
}

void ImportDialog::sourceChanged()
{
    // A preview is of one source: another choice needs its own.
    m_source.reset();
    ImportBtn->setEnabled(false);
    PreviewText->clear();
}

void ImportDialog::BrowseBtnClick()
{
    // Folder sources get a directory chooser, file sources a file chooser filtered by their
    // extension.
    const SourceChoice choice = kChoices[SourceBox->currentIndex()];
    QString path;
    if (choice.folder) {
        path = QFileDialog::getExistingDirectory(this, tr("Import from"), PathEdit->text());
    } else {
        const QString filter = choice.kind == SourceKind::DayOne ? tr("Day One export (*.zip)") : tr("JSON (*.json)");
        path = QFileDialog::getOpenFileName(this, tr("Import from"), PathEdit->text(), filter);
    }
    if (!path.isEmpty())
        PathEdit->setText(QDir::toNativeSeparators(path));
}

bool ImportDialog::preview()
{
    // Clearing first means a failed or empty-path preview leaves Import disabled and no old data
    // kept.
    sourceChanged();
    // The field shows native separators; they are turned back before reading.
    const QString path = QDir::fromNativeSeparators(PathEdit->text().trimmed());
    if (path.isEmpty()) {
        PreviewText->setPlainText(tr("Choose where the diary to import is."));
        return false;
    }
    const SourceKind kind = sourceKind();
    Transfer::SourceData data;
    Transfer::ImportSummary counted;
    try {
        runWithProgress(this, tr("Reading the diary to import..."), [&](const auto &progress) {
            data = Transfer::readSource(kind, path);
            Transfer::ImportOptions look;
            // With write off, importInto only counts what the source would add to the diary in
            // DATA1.
            look.write = false;
            look.progress = progress;
            counted = Transfer::importInto(data, m_appDir + QStringLiteral("DATA1/"), m_keys, look);
        });
    } catch (const DayvaneError &error) {
        PreviewText->setPlainText(tr("It cannot be read: %1").arg(error.message()));
        return false;
    }
    PreviewText->setPlainText(Transfer::describe(counted, false).join(u'\n'));
    // The kept data is what runImport writes, so the import is of exactly the data previewed.
    m_source = std::move(data);
    // A source with nothing new can be previewed but not imported.
    ImportBtn->setEnabled(counted.entriesAdded > 0);
    return true;
}

bool ImportDialog::runImport()
{
    // Nothing is written without a successful preview.
    if (!m_source)
        return false;
    // Emitted before anything is written, also when the import then fails.
    emit aboutToWrite();
    try {
        runWithProgress(this, tr("Importing..."), [&](const auto &progress) {
            Transfer::ImportOptions options;
            options.progress = progress;
            m_summary = Transfer::importDiary(*m_source, m_appDir, m_keys, options);
        });
    } catch (const DayvaneError &error) {
        ErrorBox::show(tr("The import stopped: %1\n\nThe months written before are whole; importing again adds "
                          "the rest.")
                           .arg(error.message()));
        return false;
    }
    // The dialog closes only after a complete import; m_summary then holds its result.
    accept();
    return true;
}
