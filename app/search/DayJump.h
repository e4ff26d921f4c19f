#pragma once
// Double-clicking a view of diary entries (the Find page's match, a report's
// date heading) opens the day it names on the calendar page.

#include <functional>

#include "core/diary/DiaryDay.h"

class PageHost;
class QTextCursor;
class QTextEdit;

// From now on a left double click in view asks dayAt for the day under the
// click (the cursor there); a valid day is opened through host.openDay and
// the click does nothing else, any other answer leaves the click to the view
// (a word is selected). host must outlive view.
void openDayOnDoubleClick(QTextEdit &view, PageHost &host, std::function<DiaryDay(const QTextCursor &)> dayAt);
