#pragma once
// The import dialog: which program the diary comes from and where it is;
// then a preview of what the import would do (days that get a new entry,
// days that get text appended, entries already in the diary, entries
// skipped, every problem by file and line) before anything is written; then
// the import itself, with progress. The rules are DiaryImport's.

#include <QDialog>

#include <optional>

#include "recordstore/DataKeys.h"
#include "transfer/DiaryImport.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ImportDialog : public QDialog {
    Q_OBJECT
public:
    // appDir ends with '/'; keys open its data files. The caller holds the
    // directory's lock (the running application does).
    ImportDialog(const QString &appDir, const DataKeys &keys, QWidget *parent = nullptr);

    Transfer::SourceKind sourceKind() const;
    void setSource(Transfer::SourceKind kind, const QString &path);

    // Reads the source and counts what an import would do, with progress;
    // shows the counts and problems and enables the import. False, with the
    // reason shown in the preview, when the source cannot be read.
    bool preview();
    // Writes what the preview showed (a backup first); false with the error
    // box on failure. The dialog is accepted when it succeeds.
    bool runImport();

    // What the last import did.
    const Transfer::ImportSummary &summary() const { return m_summary; }

    QComboBox *SourceBox = nullptr;
    QLineEdit *PathEdit = nullptr;
    QPushButton *BrowseBtn = nullptr;
    QPushButton *PreviewBtn = nullptr;
    QPlainTextEdit *PreviewText = nullptr;
    QPushButton *ImportBtn = nullptr;

signals:
    // Just before the import writes: the window saves what it holds.
    void aboutToWrite();

private:
    void BrowseBtnClick();
    void sourceChanged();

    QString m_appDir;
    DataKeys m_keys;
    std::optional<Transfer::SourceData> m_source;
    Transfer::ImportSummary m_summary;
};
