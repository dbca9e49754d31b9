#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Places widgets at their design positions in a container of a design size.
// A widget locked to an edge keeps its distance to that edge when the
// container changes size; one locked to two opposite edges stretches.
class LockLayout : public QLayout
{
public:
    enum Lock
    {
        Left = 1,
        Top = 2,
        Right = 4,
        Bottom = 8
    };

    LockLayout(QWidget *container, QSize designSize);
    ~LockLayout() override;

    // Takes design positions as the window's, not the container's: for the
    // controls on a tab panel's page, whose place in the window the style decides.
    void setWindowOrigin(bool windowOrigin) { m_windowOrigin = windowOrigin; }

    void add(QWidget *widget, QRect design, int locks = Left | Top);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSize() const override { return {0, 0}; }
    void setGeometry(const QRect &rect) override;

private:
    struct Placed
    {
        QLayoutItem *item;
        QRect design;
        int locks;
    };
    QSize m_designSize;
    bool m_windowOrigin = false;
    QList<Placed> m_items;
};
