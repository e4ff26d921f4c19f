#pragma once
// The calendar page's "On this day" list beside the entry: the same date of
// every earlier year that has an entry, newest first, each with its year,
// day icon and first line (OnThisDay.h, also for 29 February). A click or
// Enter on a year opens that day. It reads the month files with the data key
// the page reads with, sealed diaries included; a month that does not read is
// left out here (the calendar reports it when that month is shown).

#include <functional>

#include <QPixmap>
#include <QWidget>

#include "core/diary/DiaryDay.h"
#include "recordstore/DataKeys.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

class OnThisDayPanel : public QWidget {
    Q_OBJECT
public:
    explicit OnThisDayPanel(QWidget *parent = nullptr);

    // Lists the entries of day's date in the years before day's; icon gives
    // the picture of icon number n (1..6).
    void showFor(const DiaryDay &day, const QString &dataDir, const DataKeys &keys,
                 const std::function<QPixmap(int)> &icon);
    // The day listed in row, or the null day (the row that says there is none).
    DiaryDay dayAt(int row) const;

    QLabel *Title = nullptr;
    QListWidget *List = nullptr;

signals:
    void dayChosen(const DiaryDay &day);

private:
    void choose(QListWidgetItem *item);
};
