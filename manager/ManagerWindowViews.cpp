/*
 * Passes view and widget changes on to the manager window. The build switch picks one of two sets
 * of methods: one forwards to m_window if it is set, the other has no window and only disposes of
 * what it receives.
 */
#include "manager/ManagerWindowViews.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIView.h"
#ifdef QZ_MANAGER_WINDOW_BUILT
#include "manager/qzIManagerBrowser.h"
#include "manager/qzManagerWindow.h"
#endif

// Built in two steps: until the main window's class is part of the program, nothing reaches a window.
#ifdef QZ_MANAGER_WINDOW_BUILT

bool ManagerWindowViews::isAvailable()
{
    return true;
}

// The view comes with a reference that this call must pass on or release. Without a window,
// dropped takes it over and releases it at once.
void ManagerWindowViews::onViewAdded(qzIView* view)
{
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
    // With no window or no browser the answer is busy.
    return !browser || browser->isBusy(false);
}

#else

bool ManagerWindowViews::isAvailable()
{
    return false;
}

void ManagerWindowViews::onViewAdded(qzIView* view)
{
    // Still releases the reference handed in, which would otherwise leak.
    AutoCleanComInterface<qzIView> dropped(view);
}

void ManagerWindowViews::onViewInserted(qzIView* view, int)
{
    AutoCleanComInterface<qzIView> dropped(view);
}

void ManagerWindowViews::onViewRemoved(RawPtr<qzIView>)
{
}

void ManagerWindowViews::onWidgetChanged(RawPtr<qzIWidget>, RawPtr<qzIWidget>)
{
}

bool ManagerWindowViews::isBrowserBusy()
{
    return false;
}

#endif
