// dayvane-records export: the report page's report from the command line, or
// the whole diary as JSON or a Markdown folder (--format json|markdown-folder).
// The same builder (ReportBuilder) gathers the entries of the range into a
// document, and the same writer (ReportExport) puts it into a file, replaced
// only when the new one is complete. Month files are only read.

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextDocument>

#include <memory>

#include "core/Language.h"
#include "core/diary/MonthFile.h"
#include "core/search/DiarySearch.h"
#include "core/search/ReportBuilder.h"
#include "core/search/ReportExport.h"
#include "tools/records/Commands.h"
#include "transfer/DiaryExport.h"

namespace RecordsTool {

namespace {

// export --format json|markdown-folder: the whole diary, to be moved
// elsewhere (DiaryExport.h).
int runDiaryExport(Invocation &inv, const QByteArray &format)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("dayvane-records", text); };
    if (inv.has("from") || inv.has("to"))
        throw UsageError(tr("--format json and markdown-folder export the whole diary; leave out --from and --to."));
    const QString out = QFile::decodeName(inv.args.at(1));
    const QString appDir = applicationDirectory(inv);
    const DataKeys key = inv.dataKey(appDir);
    const std::unique_ptr<QGuiApplication> app = documentApplication();
    Transfer::ExportOptions options;
    options.includeOrganizer = inv.has("include-organizer");
    const int days = format == "json" ? Transfer::exportJson(appDir, key, out, options)
                                      : Transfer::exportMarkdownFolder(appDir, key, out, options);
    inv.warn(tr("Days exported: %1").arg(days));
    return kExitOk;
}

} // namespace

int runExport(Invocation &inv)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("dayvane-records", text); };
    if (inv.option("format") == "json" || inv.option("format") == "markdown-folder")
        return runDiaryExport(inv, inv.option("format"));
    if (inv.has("include-organizer"))
        throw UsageError(tr("--include-organizer goes with --format json."));
    if (!inv.has("from") || !inv.has("to") || !inv.has("format"))
        throw UsageError(tr("export needs --from, --to and --format."));
    DiaryDay from = parseDate("from", inv.option("from"));
    DiaryDay to = parseDate("to", inv.option("to"));
    if (from > to)
        std::swap(from, to); // as the report page takes dates given later to earlier
    const std::optional<ReportExport::Format> format =
        ReportExport::formatOfName(QString::fromUtf8(inv.option("format")));
    if (!format)
        throw UsageError(tr("--format takes rtf, pdf, html, md, txt, json or markdown-folder."));
    // The headers name the months as the interface would: --lang, else the
    // locale.
    std::optional<UiLanguage> forced;
    if (inv.has("lang")) {
        forced = Language::fromCode(QString::fromUtf8(inv.option("lang")));
        if (!forced)
            throw UsageError(tr("--lang takes zh_TW or en."));
    }
    const UiLanguage language = Language::choose(forced, std::nullopt, Language::systemLocaleName());
    const ReportBuilder::MonthName monthName =
        language == UiLanguage::English ? &DiaryDay::englishMonthName : &DiaryDay::monthName;
    const QString out = QFile::decodeName(inv.args.at(1));

    const QString appDir = applicationDirectory(inv);
    // The data key after the check the start-up gate makes (a sealed diary's
    // data key, unlocked by the password).
    const DataKeys key = inv.dataKey(appDir);

    const std::unique_ptr<QGuiApplication> app = documentApplication();

    QTextDocument report;
    int days = 0;
    ReportBuilder::Hooks hooks;
    hooks.appended = [&days] { ++days; };
    ReportBuilder builder(report, DiaryLocation{MonthFiles::dataDir(appDir), key}, monthName, std::move(hooks));
    builder.build(ScanRangeRecord{from, to});
    if (days == 0)
        return kExitNotFound; // nothing to write: no file is made
    ReportExport::write(report, *format, out, QStringLiteral("Dayvane -- Report"));
    return kExitOk;
}

} // namespace RecordsTool
