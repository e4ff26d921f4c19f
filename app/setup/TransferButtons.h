#pragma once
// "Import..." and "Export diary..." on the setup page: the entries of another
// diary program brought in (ImportDialog), and the whole diary taken out as
// JSON or a Markdown folder. The work is in the UI-free library dv_transfer;
// these widgets only ask and show.
//
// The window saves the open entry before an import writes (aboutToImport)
// and shows the changed days after it (imported).

#include <QWidget>

#include "transfer/DiaryExport.h"

class PageHost;
class QPushButton;

class TransferButtons : public QWidget {
    Q_OBJECT
public:
    explicit TransferButtons(PageHost &host, QWidget *parent = nullptr);

    // The import dialog; it previews, then imports when the user agrees.
    void ImportBtnClick();
    // Asks for the format and the place, then exports with progress.
    void ExportBtnClick();

    enum class ExportFormat { Json, JsonWithOrganizer, MarkdownFolder };
    // Exports to path (a file for JSON, a folder for Markdown) with progress;
    // the status line tells the count, the error box what failed. Returns
    // false on failure.
    bool exportTo(ExportFormat format, const QString &path);

    QPushButton *ImportBtn = nullptr;
    QPushButton *ExportBtn = nullptr;

signals:
    void aboutToImport();
    void imported();

private:
    PageHost &m_host;
};
