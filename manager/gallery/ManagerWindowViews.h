/*
 * Forwards to a window that may come and go; the pointer is plain and holds no reference.
 */
#pragma once
// The manager window as the application object's qzIManagerViews.
#include "manager/gallery/model/qzIManagerViews.h"

class qzManagerWindow;

class ManagerWindowViews : public qzIManagerViews
{
public:
    // Null detaches the window, which must happen before it is destroyed, since later calls test
    // only for null.
    void setWindow(qzManagerWindow* window) { m_window = window; }

    void onViewAdded(qzIView* view) override;
    void onViewInserted(qzIView* view, int position) override;
    void onViewRemoved(RawPtr<qzIView> view) override;
    void onWidgetChanged(RawPtr<qzIWidget> widget, RawPtr<qzIWidget> previous) override;
    bool isBrowserBusy() override;

private:
    qzManagerWindow* m_window = nullptr;
};
