/*
 * Passes view and widget changes on to the manager window while one is set, and otherwise ignores
 * them.
 */
#include "manager/gallery/ManagerWindowViews.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIView.h"
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/qzManagerWindow.h"

void ManagerWindowViews::onViewAdded(qzIView* view)
{
    // The caller's reference is handed over either way: with no window, the temporary holder takes
    // it and releases it at the end of the statement.
    if (m_window)
        m_window->onViewAdded(view);
    else
        AutoCleanComInterface<qzIView> dropped(view);
}

void ManagerWindowViews::onViewInserted(qzIView* view, int position)
{
    if (m_window)
        m_window->onViewInserted(view, position);
    else
        AutoCleanComInterface<qzIView> dropped(view);
}

void ManagerWindowViews::onViewRemoved(RawPtr<qzIView> view)
{
    if (m_window)
        m_window->onViewRemoved(view);
}

void ManagerWindowViews::onWidgetChanged(RawPtr<qzIWidget> widget, RawPtr<qzIWidget> previous)
{
    if (m_window)
        m_window->onWidgetChanged(widget, previous);
}

bool ManagerWindowViews::isBrowserBusy()
{
    qzIManagerBrowser* browser = m_window ? m_window->getBrowser() : nullptr;
    // Without a window or a browser the answer is busy, not idle.
    return !browser || browser->isBusy(false);
}

