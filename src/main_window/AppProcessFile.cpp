#include "App.h"
#include "PopupMenu.h"
#include "Window1.h"

#include <QCursor>
#include <QLineEdit>
#include <QScopeGuard>

void App::ProcessFile()
{
    Window1 *window = Window1::instance();
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const auto arrow = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    const ListRequest request{file, colStatus, dateFrom, dateTo, window->PopupMenu1->currentText()};
    EventList list = buildEventList(request, calendar);
    const bool listed = list.hasFile;
    const QString widths = list.widthsText;
    const QString title = list.title;
    const int totalWidth = list.totalWidth;
    window->Listbox1->list()->setList(std::move(list));
    if (!listed)
        return;
    window->Listbox1->setColumnWidths(widths);
    window->Listbox1->setEnabled(true);
    window->Listbox1->sortBy(int(sortCol), Qt::AscendingOrder);
    window->setWindowTitle(title);
    if (totalWidth > 711)
        window->resize(totalWidth + 70, window->height());
}

void App::setDateRange()
{
    computeDateRange(dateRange, Date::now(), dateFrom, dateTo);
    Window1 *window = Window1::instance();
    window->editDateFrom->setText(dateFrom.abbreviatedDate());
    window->editDateTo->setText(dateTo.abbreviatedDate());
}
