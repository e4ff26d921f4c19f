// The table of dayvane-records commands. A null run function marks the
// commands that dayvane-records-full runs (FullMain.cpp names their runners).

#include "tools/records/Commands.h"

namespace RecordsTool {

const QList<Command> &commands()
{
    static const QList<Command> table{
        {"list", "FILE", "Prints one line per record: section, tab, ident, tab, data size.", {}, 1, 1, runList},
        {"get", "FILE SECTION IDENT [--as raw|string|int|text]",
         "Prints a value: raw bytes (the default), a string or an integer with a newline, "
         "or the plain text of an RTF record.",
         {"as"}, 3, 3, runGet},
        {"put", "FILE SECTION IDENT (--string S | --int N | --from-file F)",
         "Writes a value: a string record, a 4-byte integer, or the bytes of file F (- for stdin). "
         "A missing FILE is created.",
         {"string", "int", "from-file"}, 3, 3, runPut},
        {"delete", "FILE SECTION [IDENT]",
         "Deletes the record SECTION/IDENT, or every record of SECTION when IDENT is left out.", {}, 2, 3,
         runDelete},
        {"find", "DIR PHRASE [--from MMDDYYYY] [--to MMDDYYYY] [--case] [--words] [--regex]",
         "Searches the diary entries of the application directory DIR (calstore.dat and DATA1) for PHRASE, "
         "as the Find page does, and prints every match: date (M/D/YYYY), tab, character position in the "
         "entry, tab, the paragraph that holds it. The range defaults to every month file present. Upper "
         "and lower case are equal unless --case is given; full-width and half-width letters, digits and "
         "signs are always equal. --words finds whole words only; --regex takes PHRASE as a regular "
         "expression (an invalid one is an error). Exit status 1 when nothing matched.",
         {"from", "to"}, 2, 2, runFind, {"case", "words", "regex"}, true},
        {"on-this-day", "DIR MMDD [--year YYYY]",
         "Prints the entries of the application directory DIR written on day MMDD of each year, as the "
         "calendar page's On this day list shows them: year, tab, the entry's first line; the newest first. "
         "With --year only the years before YYYY, and when MMDD is 0228 and YYYY has no 29 February, the "
         "29 February entries of leap years too (their year written YYYY-02-29). Exit status 1 when there "
         "is none.",
         {"year"}, 2, 2, runOnThisDay, {}, true},
        {"stats", "DIR [--year YYYY] [--today MMDDYYYY]",
         "Prints the figures of the diary of the application directory DIR, or of the year YYYY, one "
         "'name: value' line each: days written, characters, words (each Chinese character a word), the "
         "longest and the current run of consecutive days written, the busiest month (most words) and the "
         "words of each month. The current run counts back from --today (default: today), or from the day "
         "before when today has no entry yet.",
         {"year", "today"}, 1, 1, runStats, {}, true},
        {"export", "DIR OUT --from MMDDYYYY --to MMDDYYYY --format rtf|pdf|html|md|txt",
         "Builds the report of the diary entries of the application directory DIR from --from to --to, as "
         "the report page does (a header line with the date over each day's entry), and writes it to OUT as "
         "RTF, PDF, HTML, Markdown or plain text. OUT is replaced only when the new file is complete. Dates "
         "given later to earlier are swapped. Exit status 1 when the range has no entry (nothing written).",
         {"from", "to", "format"}, 2, 2, nullptr, {}, true},
        {"rekey", "DIR [--old P --new Q]",
         "Changes the password of the application directory DIR (calstore.dat and DATA1) from P to Q, "
         "re-keying every data file; an empty P or Q means no password. Without --old and --new the two "
         "passwords come from --password-stdin (two lines) or are asked on the terminal. --old and --new "
         "show in the process list, as --password does. Finishes or undoes an interrupted "
         "change first. Exit status 1 when P is not the stored password (nothing changed).",
         {"old", "new"}, 1, 1, runRekey, {}, true},
        {"salvage", "FILE [--dry-run]",
         "Repairs a damaged record file: keeps every record that can still be read (after damage the scan "
         "resumes at the next whole record header), keeps the original beside it as FILE.damaged-DATE-TIME, "
         "and prints what it kept and dropped. A sound file is left alone. --dry-run only reports.",
         {}, 1, 1, runSalvage, {"dry-run"}},
        {"seal", "DIR",
         "Turns the diary of the application directory DIR into the sealed form: every data file encrypted "
         "under a random data key that only the password unlocks (Argon2id, XChaCha20-Poly1305). The password "
         "(--password-stdin, --password, or asked on the terminal) stays the same. A diary without a password "
         "cannot be sealed. Finishes or undoes an interrupted change first. Exit status 1 when the password is "
         "not the diary's (nothing changed).",
         {}, 1, 1, runSeal, {}, true},
        {"unseal", "DIR",
         "Turns a sealed diary back into the scrambled form, keeping its password (--password-stdin, "
         "--password, or asked on the terminal). Finishes or undoes an interrupted change first. Exit status 1 "
         "when the password is not the diary's (nothing changed).",
         {}, 1, 1, runUnseal, {}, true},
        {"backup", "DIR [--to FOLDER] [--keep N]",
         "Makes a backup of the application directory DIR: one zip archive of calstore.dat, DATA1 and "
         "Images, named by date and time, in FOLDER (default: the folder chosen on the setup page, else "
         "DIR/Backup). The archive is read back and checked before it is kept; then only the newest N "
         "backups there are kept (default 10). Prints the archive's path.",
         {"to", "keep"}, 1, 1, nullptr, {}, true},
        {"restore", "DIR ARCHIVE",
         "Replaces the diary of the application directory DIR with the backup ARCHIVE, after a backup of "
         "the present state. A damaged archive is refused with nothing changed; a crash leaves the old "
         "state or the restored one. Refuses while dayvane has DIR open.",
         {}, 2, 2, nullptr, {}, true},
        {"rtf-text", "FILE.rtf", "Prints the plain text of an RTF file (UTF-8, a newline after each paragraph).",
         {}, 1, 1, runRtfText},
        {"rtf-rewrite", "FILE.rtf", "Reads an RTF file and writes it again, as Dayvane writes RTF, on stdout.",
         {}, 1, 1, nullptr},
    };
    return table;
}

} // namespace RecordsTool
