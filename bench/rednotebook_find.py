#!/usr/bin/env python3
"""RedNotebook's own loading and search code on a copy of the diary text.

    python3 bench/rednotebook_find.py DIR PHRASE

DIR holds RedNotebook month files (YYYY-MM.txt), as `dayvane-dataset
--rednotebook DIR` writes them. Loads them with RedNotebook's storage module
and runs its day search for PHRASE over every day, as its search box does.
Prints the number of days and the matches. Time it as a whole process
(bench/find_side_by_side.sh does, next to dayvane-records find).
"""
import sys

sys.path.insert(0, "/usr/share/rednotebook")

from rednotebook import storage  # noqa: E402


def main():
    data_dir, phrase = sys.argv[1], sys.argv[2]
    months = storage.load_all_months_from_disk(data_dir)
    days = 0
    matches = 0
    for month in months.values():
        for day in month.days.values():
            days += 1
            _, results = day.search(phrase, [])
            matches += len(results)
    print(f"{days} days, {matches} matches")


if __name__ == "__main__":
    main()
