// The table of dayvane-records commands. A null run function marks the
// commands that dayvane-records-full runs (FullMain.cpp names their runners).

#include "tools/records/Commands.h"

namespace RecordsTool {

// Every caller gets a reference to the same unchangeable list. Each entry holds, in order: the
// name, the usage line, the help text, and the options taking a value, written without dashes
// (from-file for --from-file). Then come the least and most positional arguments, the runner, and
// in some entries the options given bare and a final flag. The counts follow the usage line
// without its options. For delete, FILE SECTION is 2 and FILE SECTION IDENT is 3, so delete has 2
// and 3; find DIR PHRASE has 2 and 2.
const QList<Command> &commands()
{
    // As a function-local static, the table is built once, on the first call, and the language
    // guarantees that construction runs once even when threads call at the same time. An option
    // name means what its own command makes of it. from is a date for find and export but a source
    // program for import. year limits the years in on-this-day but picks a year in stats. The
    // final true appears exactly on the entries whose first argument is DIR.
    static const QList<Command> table{
        {"list", "FILE", "Prints one line per record: section, tab, ident, tab, data size.", {}, 1, 1, runList},
        {"get",
         "FILE SECTION IDENT [--as raw|string|int|text]",
         "Prints a value: raw bytes (the default), a string or an integer with a newline, "
         "or the plain text of an RTF record.",
         {"as"},
         3,
         3,
         runGet},
        {"put",
         "FILE SECTION IDENT (--string S | --int N | --from-file F)",
         "Writes a value: a string record, a 4-byte integer, or the bytes of file F (- for stdin). "
         "A missing FILE is created.",
         {"string", "int", "from-file"},
         3,
         3,
         runPut},
        {"delete",
         "FILE SECTION [IDENT]",
         "Deletes the record SECTION/IDENT, or every record of SECTION when IDENT is left out.",
         {},
         2,
         3,
         runDelete},
        {"find",
         "DIR PHRASE [--from MMDDYYYY] [--to MMDDYYYY] [--case] [--words] [--regex]",
         "Searches the diary entries of the application directory DIR (calstore.dat and DATA1) for PHRASE, "
         "as the Find page does, and prints every match: date (M/D/YYYY), tab, character position in the "
         "entry, tab, the paragraph that holds it. The range defaults to every month file present. Upper "
         "and lower case are equal unless --case is given; full-width and half-width letters, digits and "
         "signs are always equal. --words finds whole words only; --regex takes PHRASE as a regular "
         "expression (an invalid one is an error). Exit status 1 when nothing matched.",
         {"from", "to"},
         2,
         2,
         runFind,
         {"case", "words", "regex"},
         true},
        {"on-this-day",
         "DIR MMDD [--year YYYY]",
         "Prints the entries of the application directory DIR written on day MMDD of each year, as the "
         "calendar page's On this day list shows them: year, tab, the entry's first line; the newest first. "
         "With --year only the years before YYYY, and when MMDD is 0228 and YYYY has no 29 February, the "
         "29 February entries of leap years too (their year written YYYY-02-29). Exit status 1 when there "
         "is none.",
         {"year"},
         2,
         2,
         runOnThisDay,
         {},
         true},
        {"stats",
         "DIR [--year YYYY] [--today MMDDYYYY]",
         "Prints the figures of the diary of the application directory DIR, or of the year YYYY, one "
         "'name: value' line each: days written, characters, words (each Chinese character a word), the "
         "longest and the current run of consecutive days written, the busiest month (most words) and the "
         "words of each month. The current run counts back from --today (default: today), or from the day "
         "before when today has no entry yet.",
         {"year", "today"},
         1,
         1,
         runStats,
         {},
         true},
        {"export",
         "DIR OUT (--from MMDDYYYY --to MMDDYYYY --format rtf|pdf|html|md|txt | "
         "--format json|markdown-folder [--include-organizer]) [--lang zh_TW|en]",
         "Builds the report of the diary entries of the application directory DIR from --from to --to, as "
         "the report page does (a header line with the date over each day's entry), and writes it to OUT as "
         "RTF, PDF, HTML, Markdown or plain text. OUT is replaced only when the new file is complete. Dates "
         "given later to earlier are swapped. The headers name the months in the language of --lang, or "
         "else of the locale (LC_ALL, LC_MESSAGES, LANG), as the interface does. Exit status 1 when the "
         "range has no entry (nothing written). "
         "--format json writes the whole diary to OUT as one JSON document (every entry's RTF, plain text, "
         "icon and size, and the special days; the organizer, whose grid holds passwords, only with "
         "--include-organizer); --format markdown-folder writes OUT/YYYY/MM/YYYY-MM-DD.md a day, pictures "
         "beside. Both are written readable by their owner only.",
         {"from", "to", "format", "lang"},
         2,
         2,
         nullptr,
         {"include-organizer"},
         true},
        {"import",
         "DIR SOURCE --from rednotebook|dayone|jrnl|markdown|json [--dry-run]",
         "Imports the diary SOURCE of another program into the application directory DIR: a RedNotebook "
         "data folder, a Day One JSON export (zip), a jrnl JSON export, a folder of Markdown or text files "
         "named by date, or Dayvane's own JSON export. A day that has an entry keeps it and gets the "
         "imported text after a line naming the source; text the day already holds is not added again. "
         "A backup is made first. Bad input is reported by file and line and skipped. Prints what was "
         "done; --dry-run only counts, writing nothing. Refuses while dayvane has DIR open.",
         {"from"},
         2,
         2,
         nullptr,
         {"dry-run"},
         true},
        {"rekey",
         "DIR [--old P --new Q] [--rotate-key]",
         "Changes the password of the application directory DIR (calstore.dat and DATA1) from P to Q, "
         "re-keying every data file; an empty P or Q means no password. Without --old and --new the two "
         "passwords come from --password-stdin (two lines) or are asked on the terminal. --old and --new "
         "show in the process list, as --password does. On a sealed diary Q only re-wraps the data key, "
         "and backups made before still open with P and unlock today's files; --rotate-key re-encrypts every "
         "data file under a new data key. Finishes or undoes an interrupted "
         "change first. Exit status 1 when P is not the stored password (nothing changed).",
         {"old", "new"},
         1,
         1,
         runRekey,
         {"rotate-key"},
         true},
        {"salvage",
         "FILE [--dry-run]",
         "Repairs a damaged record file: keeps every record that can still be read (after damage the scan "
         "resumes at the next whole record header), keeps the original beside it as FILE.damaged-DATE-TIME, "
         "and prints what it kept and dropped. A sound file is left alone. --dry-run only reports.",
         {},
         1,
         1,
         runSalvage,
         {"dry-run"}},
        {"seal",
         "DIR [--remove-old-backups]",
         "Turns the diary of the application directory DIR into the sealed form: every data file encrypted "
         "under a random data key that only the password unlocks (Argon2id, XChaCha20-Poly1305). The password "
         "(--password-stdin, --password, or asked on the terminal) stays the same. A diary without a password "
         "cannot be sealed. Backups made before sealing give the password away: seal refuses while the diary's "
         "backup folder holds any, unless --remove-old-backups removes them once the diary is sealed (a chosen "
         "folder outside DIR is only named). Every file in DATA1 must be one of the diary's. Finishes or undoes "
         "an interrupted change first. Exit status 1 when the password is not the diary's (nothing changed).",
         {},
         1,
         1,
         runSeal,
         {"remove-old-backups"},
         true},
        {"unseal",
         "DIR",
         "Turns a sealed diary back into the scrambled form, keeping its password (--password-stdin, "
         "--password, or asked on the terminal). Finishes or undoes an interrupted change first. Exit status 1 "
         "when the password is not the diary's (nothing changed).",
         {},
         1,
         1,
         runUnseal,
         {},
         true},
        {"backup",
         "DIR [--to FOLDER] [--keep N]",
         "Makes a backup of the application directory DIR: one zip archive of calstore.dat, DATA1 and "
         "Images, named by date and time, in FOLDER (default: the folder chosen on the setup page, else "
         "DIR/Backup). The archive is read back and checked before it is kept; then only the newest N "
         "backups there are kept (default 10). Only regular files are taken; anything else (a link, a FIFO, a "
         "device, a file over 512 MiB) is left out and named on stderr. Prints the archive's path.",
         {"to", "keep"},
         1,
         1,
         nullptr,
         {},
         true},
        {"restore",
         "DIR ARCHIVE [--allow-unseal]",
         "Replaces the diary of the application directory DIR with the backup ARCHIVE, after a backup of "
         "the present state. First prints what ARCHIVE holds against what DIR holds now. Only archives "
         "that look like Dayvane backups are taken, unpacking to at most four times the diary plus 1 GiB; "
         "anything else is refused with nothing changed; a crash leaves the old state or the restored one. "
         "A backup that is not sealed is not restored over a sealed diary unless --allow-unseal is given. "
         "Refuses while dayvane has DIR open.",
         {},
         2,
         2,
         nullptr,
         {"allow-unseal"},
         true},
        {"merge",
         "DIR [--dry-run] [--keep-both]",
         "Merges the conflict copies that a file-sync engine (Syncthing, Nextcloud, Dropbox) left in the "
         "application directory DIR into the files they are copies of, day by day: a day, note or grid cell "
         "that only one side changed takes that side's value; one both sides changed is left unmerged and "
         "listed (exit status 1), unless --keep-both joins the two texts under a line naming the copy's date. "
         "A merged copy moves to DIR/Merged. Prints what it did per file and day. --dry-run only reports. "
         "When the other device changed the password, the copies open only with that password: it is asked "
         "for on the terminal, or is the second line of --password-stdin (the first is this diary's), and "
         "the diary keeps this device's password. Refuses while dayvane has DIR open.",
         {},
         1,
         1,
         nullptr,
         {"dry-run", "keep-both"},
         true},
        {"rtf-text",
         "FILE.rtf",
         "Prints the plain text of an RTF file (UTF-8, a newline after each paragraph).",
         {},
         1,
         1,
         runRtfText},
        {"rtf-rewrite",
         "FILE.rtf",
         "Reads an RTF file and writes it again, as Dayvane writes RTF, on stdout.",
         {},
         1,
         1,
         nullptr},
    };
    // The reference names the static table itself, not a copy, so it stays valid for the rest of
    // the program, and entries keep the order written above. The six entries with a null runner
    // (export, import, backup, restore, merge and rtf-rewrite) are exactly the six whose runners
    // Commands.h lists under dayvane-records-full.
    return table;
}

} // namespace RecordsTool
