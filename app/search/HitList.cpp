/*
 * Backs the Find page's list of hits. appendMonth adds one month's hits in date order, keeps a
 * shared handle on that month's text and counts new days. snippet cuts the context around a hit
 * from that text each time it is asked. data serves the date, a plain-text line and the three
 * snippet parts by role. HitDelegate paints each row by calling snippet directly, so each row
 * stores only where its match is. clear drops hits, texts and the day count together.
 */
#include "app/search/HitList.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>

#include "core/search/SearchTextCache.h"

namespace {

constexpr int kBefore = 30; // characters of context before a match
constexpr int kAfter = 80;  // and after it

// Multiplying by 16 keeps the keys of different years apart for month values 0 to 15; March 2001
// gives 2001 * 16 + 3 = 32019.
qint64 monthKey(int month, int year)
{
    return qint64(year) * 16 + month;
}

// Line separators, tabs and newlines become spaces so a snippet draws on one line; snippet never
// spans a paragraph separator, so those are left alone.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c == QChar::LineSeparator || c == u'\t' || c == u'\n')
            c = u' ';
    }
    return text;
}

} // namespace

void HitListModel::clear()
{
    beginResetModel();
    m_hits.clear();
    m_texts.clear();
    m_days = 0;
    endResetModel();
}

void HitListModel::appendMonth(DiarySearch::MonthHits &&month)
{
    // An empty month is skipped so that no insertion of zero rows is announced and its text is not
    // kept.
    if (month.hits.isEmpty())
        return;
    const int first = int(m_hits.size());
    beginInsertRows({}, first, first + int(month.hits.size()) - 1);
    // A second month with the same key replaces the text kept for it.
    m_texts.insert(monthKey(month.month, month.year), month.text);
    // A hit counts a new day only when its day differs from the hit before it, including the last
    // hit of earlier months, so hits on days 3, 3 and 7 add 2; this relies on hits arriving in
    // date order.
    DiaryDay lastDay = m_hits.isEmpty() ? DiaryDay() : m_hits.constLast().day;
    for (const DiarySearch::Hit &h : month.hits) {
        if (h.day != lastDay)
            ++m_days;
        lastDay = h.day;
        m_hits.append(h);
    }
    endInsertRows();
}

int HitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size());
}

HitListModel::Snippet HitListModel::snippet(int row) const
{
    const DiarySearch::Hit &h = m_hits.at(row);
    const auto text = m_texts.value(monthKey(h.day.month(), h.day.year()));
    // A missing month text or a day outside 0 to 31 gives an empty snippet, since the month's
    // texts are indexed by day.
    if (!text || h.day.day() < 0 || h.day.day() > 31)
        return {};
    const QString &entry = text->text[size_t(h.day.day())];
    // Clamping keeps a position or length that no longer fits the entry inside it; end is never
    // before position.
    const qsizetype position = std::clamp<qsizetype>(h.position, 0, entry.size());
    const qsizetype end = std::clamp<qsizetype>(qsizetype(h.position) + h.length, position, entry.size());
    const QChar separator(QChar::ParagraphSeparator);
    // The search starts one before the match so a separator directly ahead of it bounds the
    // paragraph; with none found, -1 + 1 gives 0.
    const qsizetype paragraphStart = position > 0 ? entry.lastIndexOf(separator, position - 1) + 1 : 0;
    qsizetype paragraphEnd = entry.indexOf(separator, end);
    if (paragraphEnd < 0)
        paragraphEnd = entry.size();
    // With the match at 100, the paragraph starting at 50 and ending at 150, and the match ending
    // at 105: from = max(50, 70) = 70 and gets a leading ellipsis, to = min(150, 185) = 150 and
    // gets none.
    const qsizetype from = qMax(paragraphStart, position - kBefore);
    const qsizetype to = qMin(paragraphEnd, end + kAfter);
    const QChar ellipsis(0x2026);
    Snippet s;
    s.before = oneLine(entry.mid(from, position - from));
    if (from > paragraphStart)
        s.before.prepend(ellipsis);
    s.match = oneLine(entry.mid(position, end - position));
    s.after = oneLine(entry.mid(end, to - end));
    if (to < paragraphEnd)
        s.after.append(ellipsis);
    return s;
}

QVariant HitListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return {};
    const DiarySearch::Hit &h = m_hits.at(index.row());
    switch (role) {
    case DateRole: return h.day.toQDate().toString(Qt::ISODate);
    case Qt::DisplayRole: {
        const Snippet s = snippet(index.row());
        return h.day.toQDate().toString(Qt::ISODate) + QStringLiteral("  ") + s.before + s.match + s.after;
    }
    case BeforeRole: return snippet(index.row()).before;
    case MatchRole: return snippet(index.row()).match;
    case AfterRole: return snippet(index.row()).after;
    default: return {};
    }
}

void HitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString date = index.data(HitListModel::DateRole).toString();
    const auto *model = qobject_cast<const HitListModel *>(index.model());
    const HitListModel::Snippet s = model ? model->snippet(index.row()) : HitListModel::Snippet{};
    // The background and focus of the style, without its text.
    opt.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor textColour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor dateColour = selected ? textColour : option.palette.color(group, QPalette::PlaceholderText);
    QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    QFont plain = option.font;
    QFont bold = plain;
    bold.setBold(true);
    // Each piece is elided to the width left and then moves the left edge past what was drawn;
    // once no width remains, later pieces are skipped.
    const auto draw = [&](const QString &text, const QFont &font, const QColor &colour) {
        if (r.width() <= 0 || text.isEmpty())
            return;
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, r.width());
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        r.setLeft(r.left() + metrics.horizontalAdvance(shown));
    };
    draw(date + QStringLiteral("   "), plain, dateColour);
    draw(s.before, plain, textColour);
    // A selected row uses the highlighted text colour for the match too, so it stays readable on
    // the highlight.
    draw(s.match, bold, selected ? textColour : option.palette.color(group, QPalette::Link));
    draw(s.after, plain, textColour);
    painter->restore();
}

QSize HitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least six pixels taller than the font.
    size.setHeight(qMax(size.height(), QFontMetrics(option.font).height() + 6));
    return size;
}
