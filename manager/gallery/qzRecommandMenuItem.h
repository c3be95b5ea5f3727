#pragma once
// The menu row of the recommended group: large tiles of the server's recommendation list, fetched
// again when the row is activated after an hour or when the user asks.
#include "manager/gallery/model/ServerListSchedule.h"
#include "manager/gallery/qzNavMenuItem.h"

class qzShowWidgetListEvent;
class wxThread;

class qzRecommandMenuItem : public qzNavMenuItem
{
public:
    qzRecommandMenuItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                        const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxDefaultSize, long style = 0,
                        const wxValidator& validator = wxDefaultValidator, const wxString& name = wxButtonNameStr);
    ~qzRecommandMenuItem() override;

    bool onToggledOn(qzIManagerBrowser* browser) override;
    wxSize& getItemViewSize(wxSize& out, qzIView* view) override;
    void reloadFromServer(bool force) override;
    qzIPageView* createPage(qzIManagerBrowser* browser) override;
    qzIPageItemView* createItemView(qzIPageView* page, bool show) override;

    // A request runs from its start until its result reaches the row.
    bool isRequestRunning() const { return m_runningThread != nullptr; }
    ServerListSchedule& getSchedule() { return m_schedule; }

private:
    void onRecommendList(qzShowWidgetListEvent& event);
    void showWaitingText();

    // Only compared with null: the thread deletes itself when it ends.
    wxThread* m_runningThread = nullptr;
    ServerListSchedule m_schedule;
};
