#pragma once
// The small skinned window in which the user adds a widget to the library: a name, embed code, a web
// address or a web-clip description, and the groups that get the new widget. It also waits, behind a
// busy window, for the description of a widget link and fills itself from it.
#include "manager/download/qzDownloadWidgetInfoTask.h"
#include "manager/data/qzRecommandWidgetData.h"
#include "share/AutoCleanComInterface.h"
#include "toolkit/qzBmpBlendWindow.h"
#include "toolkit/qzIBusyAction.h"
#include <map>
#include <string>
#include <vector>

class qzAWWCategorySelectionList;
class qzBitmapButton;
class qzBitmapLabelButton;
class qzBusyWindow;
class qzIAddWidgetWindowOwner;
class qzIGroup;
class qzIView;
class qzPaintActionEvent;
class qzStaticBitmap;
class qzStaticText;
class qzTextCtrl;
class qzTransCheckBox;
class qzWidget;
class qzWidgetPackDownloadedEvent;
struct _qzWebClipData;
class qzCategoryItem;

class qzAddWidgetWindow : public qzBmpBlendWindow, public qzIBusyAction
{
public:
    explicit qzAddWidgetWindow(qzIAddWidgetWindowOwner& owner);
    ~qzAddWidgetWindow() override;

    bool Destroy() override;
    void onRestore(bool restored) override;
    virtual void onPaintAction(qzPaintActionEvent& event);
    void cancelBusyAction() override;

    // Holds the link download whose result the window waits for, behind a busy window.
    void waitForTask(qzDownloadWidgetInfoTask* task);
    AutoCleanComInterface<qzDownloadWidgetInfoTask> getWaitedTask() const { return m_waitedTask; }
    // Takes over the caller's reference.
    void onGroupAdded(qzIGroup* group);
    void onGroupRemoved(qzIGroup* group);
    void onGroupRenamed(qzIGroup* group);
    void onWidgetPackDownloaded(qzWidgetPackDownloadedEvent& event);
    // Replaces the code box's text, as a drop does.
    void setCodeText(const wxString& text);
    void setNameText(const wxString& text);

    void onAddClicked(wxCommandEvent& event);
    void onFavoritesChecked(wxCommandEvent& event);

    qzTextCtrl* getNameBox() const { return m_nameBox; }
    qzTextCtrl* getCodeBox() const { return m_codeBox; }
    qzBitmapLabelButton* getAddButton() const { return m_addButton; }
    qzBitmapButton* getMinimizeButton() const { return m_minimizeButton; }
    qzBitmapButton* getCloseButton() const { return m_closeButton; }
    qzTransCheckBox* getFavoritesBox() const { return m_favoritesBox; }
    qzAWWCategorySelectionList* getGroupList() const { return m_groupList; }
    qzBusyWindow* getBusyWindow() const { return m_busyWindow; }
    qzRecommandWidgetDataPtr getServerRecord() const { return m_serverRecord; }

private:
    void createControls();
    void fillCodeFromClipboard();
    void addGroupRows();
    // A lone row that has room is ticked and disabled, so that the widget always goes into the one group.
    void applyOneRowRule();
    bool isRowFull(qzIGroup* group);
    qzCategoryItem* rowAt(int index);
    void markRowFull(int index);

    bool addWidget(const wxString& name, const wxString& code, int kind);
    // A saved new widget with one reference for the caller, or null.
    qzWidget* createEmbedWidget(const wxString& name, const wxString& code);
    qzWidget* createWebWidget(const wxString& name, const std::string& address, const _qzWebClipData* clip);
    void nameNewWidget(qzWidget* widget, const wxString& name);
    bool saved(qzWidget* widget);
    // False when the widget could not be put into one of the ticked groups.
    bool putIntoCheckedGroups(qzWidget* widget, std::vector<AutoCleanComInterface<qzIView>>& views);
    void queueDescriptionDownload(int widgetDatabaseId, unsigned serverWidgetId);
    void clearAfterAdd();
    void showAddError(const wchar_t* text, qzTextCtrl* focus);

    void destroyBusyWindow();
    void onNameKeyDown(wxKeyEvent& event);
    void onMinimizeClicked(wxCommandEvent& event);
    void onCloseClicked(wxCommandEvent& event);
    void onPackDownloadedEvent(wxCommandEvent& event);
    void tellOwnerDestroyed();

    qzIAddWidgetWindowOwner& m_owner;
    qzTextCtrl* m_nameBox = nullptr;
    qzTextCtrl* m_codeBox = nullptr;
    qzStaticText* m_nameLabel = nullptr;
    qzStaticBitmap* m_codeLabel = nullptr;
    qzBitmapLabelButton* m_addButton = nullptr;
    qzBitmapButton* m_minimizeButton = nullptr;
    qzBitmapButton* m_closeButton = nullptr;
    qzStaticBitmap* m_titleStrip = nullptr;
    qzStaticBitmap* m_titlePicture = nullptr;
    qzStaticText* m_favoritesText = nullptr;
    qzTransCheckBox* m_favoritesBox = nullptr;
    qzAWWCategorySelectionList* m_groupList = nullptr;
    // The ticks the rows had when the favourites box was unticked, by group id: rows may come and go meanwhile.
    std::map<int, bool> m_rememberedTicks;
    qzBusyWindow* m_busyWindow = nullptr;
    AutoCleanComInterface<qzDownloadWidgetInfoTask> m_waitedTask;
    qzRecommandWidgetDataPtr m_serverRecord;
    wxBitmap m_background;
    bool m_ownerTold = false;
};
