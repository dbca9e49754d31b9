#include "LockLayout.h"

#include <QWidget>

LockLayout::LockLayout(QWidget *container, QSize designSize)
    : QLayout(container), m_designSize(designSize)
{
    setContentsMargins(0, 0, 0, 0);
}

LockLayout::~LockLayout()
{
    for (const Placed &placed : std::as_const(m_items))
        delete placed.item;
}

void LockLayout::add(QWidget *widget, QRect design, int locks)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), design, locks});
    widget->setGeometry(design);
    invalidate();
}

void LockLayout::addItem(QLayoutItem *item)
{
    m_items.append({item, item->geometry(), Left | Top});
}

QLayoutItem *LockLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem *LockLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index).item;
}

void LockLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const int grownX = rect.width() - m_designSize.width();
    const int grownY = rect.height() - m_designSize.height();
    QPoint origin = rect.topLeft();
    if (m_windowOrigin)
        origin -= parentWidget()->mapTo(parentWidget()->window(), QPoint());
    for (const Placed &placed : std::as_const(m_items)) {
        QRect r = placed.design;
        if (placed.locks & Right) {
            if (placed.locks & Left)
                r.setWidth(qMax(0, r.width() + grownX));
            else
                r.moveLeft(r.left() + grownX);
        }
        if (placed.locks & Bottom) {
            if (placed.locks & Top)
                r.setHeight(qMax(0, r.height() + grownY));
            else
                r.moveTop(r.top() + grownY);
        }
        placed.item->setGeometry(r.translated(origin));
    }
}
