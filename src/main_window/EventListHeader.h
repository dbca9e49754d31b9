#pragma once

#include <QHeaderView>

// The heading row of the event list: headings left-aligned and, where a
// heading does not fit its column beside the sort arrow, cut short with "…",
// so that the arrow never hides the start of a heading.
class EventListHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit EventListHeader(QWidget *parent = nullptr);

    // The text drawn in the heading of `logicalIndex` at its present width.
    QString shownHeading(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};
