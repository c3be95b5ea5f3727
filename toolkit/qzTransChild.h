#pragma once
// Transparent object of a child window (a control or panel): registers with its parent object,
// turns refresh requests into paint-schedule events and system paint requests into delayed repaints.
#include <set>

#include "toolkit/qzTransCommonObject.h"

class wxWindow;

class qzTransChild : public qzTransCommonObject
{
public:
    qzTransChild(qzITransObject* parent, wxWindow* window, bool transparent, int features);
    ~qzTransChild() override;

    wxRegion getVisibleRegion() override;
    void addClipWindow(wxWindow* window) override;
    void removeClipWindow(wxWindow* window, bool recurse) override;
    void setFloating(bool floating) override;
    bool isFloating() override;
    void detachParent() override;
    void addChild(wxWindow* window, qzITransObject* child) override;
    void refreshRegion(const wxRegion& region, bool immediate, bool keepValid) override;
    void refreshRect(const wxRect& rect, bool immediate, bool keepValid) override;
    void delayRefresh(const wxRegion& region) override;
    void flushDelayRefresh() override;
    void validateRegion(const wxRegion& region) override;
    void validateRect(const wxRect& rect) override;
    void invalidateBuffer(wxRegion& region, wxWindow* window) override;

    wxWindow* getWindow() const { return m_window; }
    qzITransObject* getParentObject() const { return m_parent; }

private:
    qzTransCommonObject* parentCommon() const;

    wxWindow* m_window;
    qzITransObject* m_parent;
    std::set<wxWindow*> m_clipWindows;
};
