/*
 * Gives the whole browser interface bodies that do nothing, so a derived fake compiles with just
 * the overrides its test needs. Lookups find nothing and mouse events are dropped, while page
 * changes and the taking of pages report success, which lets callers carry on as if the request
 * had worked.
 */
#pragma once
// A browser that shows nothing: every call is answered as by a browser without pages or match. Test fakes
// derive from it and keep only the calls they record.
#include "manager/gallery/model/qzIManagerBrowser.h"
#include "manager/gallery/model/qzIPageItemMatch.h"

class NullManagerBrowser : public qzIManagerBrowser
{
public:
    void applyMatch(qzIPageItemMatch* match) override
    {
        // The match handed in is released here because nothing keeps it. An override replaces this
        // release as well.
        if (match)
            match->release();
    }
    void searchAnyString(const wxString&) override {}
    qzIPageItemMatch* getMatch() override { return nullptr; }
    bool gotoPage(int, bool, bool) override { return true; }
    bool isBusy(bool) override { return false; }
    void onMouseDown(wxMouseEvent&) override {}
    void onMouseUp(wxMouseEvent&) override {}
    void onMouseMotion(wxMouseEvent&) override {}
    void pagePrevious() override {}
    void pageNext() override {}
    // Index 0 is returned although the page is not kept, so looking it up afterwards still gives
    // null.
    int addPage(qzILayoutListItem*) override { return 0; }
    qzILayoutListItem* removePageAt(int) override { return nullptr; }
    qzILayoutListItem* pageAt(int) override { return nullptr; }
    bool isPageAt(qzILayoutListItem*, int) override { return false; }
    // Reports success and leaves the caller's set as it was.
    bool takePages(_qzPageSet&) override { return true; }
    qzITransObject* getTransObject() override { return nullptr; }
    wxWindow* getWindow() override { return nullptr; }
    void detachPages(_qzPageSet&, bool) override {}
    void attachPages(_qzPageSet&, bool, bool) override {}
    bool hasMatch() override { return false; }
    void clearMatch() override {}
    void reapplyMatch() override {}
    void updateItemView(qzIWidget*, qzIWidget*) override {}
    int getCurrentPageIndex() override { return 0; }
    int getCurrentPage() override { return 0; }
    qzILayoutListItem* listPageAt(int) override { return nullptr; }
    void setPageLayout(const qzMargins&) override {}
};
