#include "EventListHeader.h"

#include <QStyleOptionHeader>

EventListHeader::EventListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString EventListHeader::shownHeading(int logicalIndex) const
{
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    return option.text;
}

void EventListHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The style leaves room for the sort arrow but cuts the text without a
    // mark; cut it here, to the room the style gives the label.
    QStyleOptionHeader section = *option;
    section.rect =
        QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this);
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, label.width());
}
