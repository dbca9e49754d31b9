#include "EventListHeader.h"

#include <QPainter>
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

QRect EventListHeader::labelRect(const QStyleOptionHeader &section) const
{
    QStyleOptionHeader plain = section;
    plain.sortIndicator = QStyleOptionHeader::None;
    return style()->subElementRect(QStyle::SE_HeaderLabel, &plain, this);
}

QRect EventListHeader::arrowRect(const QStyleOptionHeader &section) const
{
    QRect arrow = style()->subElementRect(QStyle::SE_HeaderArrow, &section, this);
    arrow.moveRight(labelRect(section).right());
    return arrow;
}

void EventListHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // The style keeps the arrow's room with a margin on either side of it, on
    // top of the label's own margins, and cuts the text without a mark.
    // Here the arrow takes its own width at the label's right end (drawn by
    // paintSection) and the text is cut with "…" to what is left.
    QStyleOptionHeader section = *option;
    section.rect =
        QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    QRect label = labelRect(section);
    if (option->sortIndicator != QStyleOptionHeader::None)
        label.setRight(arrowRect(section).left() - 1);
    option->sortIndicator = QStyleOptionHeader::None;
    option->text = option->fontMetrics.elidedText(option->text, Qt::ElideRight, label.width());
}

void EventListHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The style ends its drawing with the painter clipped to nothing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    QStyleOptionHeader arrow;
    initStyleOption(&arrow);
    QHeaderView::initStyleOptionForIndex(&arrow, logicalIndex);
    if (arrow.sortIndicator == QStyleOptionHeader::None)
        return;
    arrow.rect = rect;
    arrow.rect = arrowRect(arrow);
    style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
}
