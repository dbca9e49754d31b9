#pragma once

#include <QHeaderView>

class QStyleOptionHeader;

// The heading row of the event list: headings left-aligned and, where a
// heading does not fit its column, cut short with "…". The sorted column
// gives up only the sort arrow's own width, at its right end, so that the
// arrow never hides the start of a heading nor costs more room than it takes.
class EventListHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit EventListHeader(QWidget *parent = nullptr);

    // The text drawn in the heading of `logicalIndex` at its present width.
    QString shownHeading(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    // The room of a section's text without an arrow, and where its arrow is
    // drawn, for a section lying at `section.rect`.
    QRect labelRect(const QStyleOptionHeader &section) const;
    QRect arrowRect(const QStyleOptionHeader &section) const;
};
