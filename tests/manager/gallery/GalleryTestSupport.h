#pragma once
// Fixtures of the gallery tests: the manager's application object with its library in a fresh data folder,
// a desktop program's library in the same process (attached to the manager's channel on demand), widgets
// and groups, a layered top window, a browser that records what it is asked, and the answers of share's dialogs.
#include "manager/app/MyApp.h"
#include "manager/gallery/model/qzPageSet.h"
#include "tests/manager/gallery/model/PageListBrowser.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIShowWidget.h"
#include "share/qzLibrary.h"
#include "share/qzWebWidget.h"
#include "toolkit/qzBmpBlendWindow.h"
#include "toolkit/qzTransPanel.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gallerytest {

MyApp& app();
qzLibrary& library();

// The texts share's dialogs were asked to show, in order; each is answered No (or closed).
std::vector<std::wstring>& dialogTexts();

// The desktop program's side: places new instances (with no window) and records the commands it receives.
class DesktopSide : public qzIShowWidget, public qzICmdProcess
{
public:
    DesktopSide();
    ~DesktopSide() override;
    // Waits until the manager's channel reports the desktop program attached.
    bool attach();
    qzLibrary library;
    std::vector<int> commands;

    int embedWidgetType() override;
    int webWidgetType() override;
    int getCurrentDesktopNo() override { return 0; }
    bool showEmbedWidget(qzEmbedWidget*, qzObjectIns*, bool, bool) override { return true; }
    bool showWebWidget(qzWebWidget*, qzObjectIns*, bool, bool) override { return true; }
    bool closeWidget(qzObjectIns*, bool) override { return true; }
    void process(qzCmdMsg* msg) override;
};

// A saved embed-code widget of the manager's library.
AutoCleanComInterface<qzEmbedWidget> makeWidget(const std::string& name);
AutoCleanComInterface<qzWebWidget> makeWebWidget(const std::string& name, const std::string& url);
// A new user group with these members, in order.
AutoCleanComInterface<qzIGroup> makeGroup(const std::string& name, const std::vector<qzWidget*>& members = {});
// Member names of the group as the library holds it, by position.
std::vector<std::string> memberNames(qzIGroup* group);

// A shown layered window with a transparent panel standing for the browser's window.
class TopWindow
{
public:
    explicit TopWindow(const wxSize& browserSize = wxSize(620, 420));
    ~TopWindow();
    qzBmpBlendWindow* frame = nullptr;
    qzTransPanel* panel = nullptr;
};

// Records the calls of a group row and holds the pages it is given, in order.
class RecordingBrowser : public PageListBrowser
{
public:
    explicit RecordingBrowser(qzTransPanel* panel) : m_panel(panel) {}
    ~RecordingBrowser() override;

    std::vector<int> gotoCalls;
    qzIPageItemMatch* match = nullptr;
    int currentPage = 0;
    int clearMatchCalls = 0;

    void applyMatch(qzIPageItemMatch* newMatch) override;
    qzIPageItemMatch* getMatch() override { return match; }
    bool gotoPage(int page, bool, bool) override
    {
        gotoCalls.push_back(page);
        return true;
    }
    qzITransObject* getTransObject() override;
    wxWindow* getWindow() override { return m_panel; }
    bool hasMatch() override { return match != nullptr; }
    void clearMatch() override;
    int getCurrentPageIndex() override { return currentPage; }
    int getCurrentPage() override { return currentPage; }

private:
    qzTransPanel* m_panel;
};

}  // namespace gallerytest
