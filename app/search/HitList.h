#pragma once
// The Find page's list of hits: one row per match of the range, the date and
// a snippet of the paragraph around the match with the match emphasised.
//
// The rows hold only where each match is; the snippet is cut from the
// month's text (kept by the model, shared with the search's text cache) when
// a row is painted, so a list of a hundred thousand hits costs a few
// megabytes and fills as fast as the months are searched.

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

#include "core/search/DiarySearch.h"

class HitListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    enum Role {
        DateRole = Qt::UserRole + 1, // "2001-03-07" (the display role is date and snippet as plain text)
        BeforeRole,                  // the snippet before the match
        MatchRole,                   // the match
        AfterRole,                   // the snippet after it
    };

    void clear();
    // Appends the hits of a month (in date order, after the months before).
    void appendMonth(DiarySearch::MonthHits &&month);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const DiarySearch::Hit &hit(int row) const { return m_hits.at(row); }
    int hitCount() const { return int(m_hits.size()); }
    int dayCount() const { return m_days; }

    struct Snippet {
        QString before, match, after;
    };
    // The paragraph around the hit: up to a few words on each side.
    Snippet snippet(int row) const;

private:
    QList<DiarySearch::Hit> m_hits;
    QHash<qint64, std::shared_ptr<const MonthText>> m_texts; // year * 16 + month
    int m_days = 0;
};

// Paints a row as date, then the snippet with the match in bold, in the
// view's palette.
class HitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
