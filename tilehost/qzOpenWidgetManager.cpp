/*
 * Opens, places and closes the widget windows, keeping them in a map keyed by instance. Both show
 * methods go through startOpen, create the window, fill and place it, and end in finishOpen, the
 * one step that enters it in the map; a failed create goes to failOpen instead. destroyWindowOf is
 * the one step that takes an entry out. Closing the last window or failing with none open calls
 * m_onEmpty, while plain destruction does not. Without a library no messages are sent.
 */
#include "tilehost/qzOpenWidgetManager.h"

#include "tilehost/HostLog.h"
#include "tilehost/HostMessageBox.h"
#include "tilehost/qzEmbedWidgetBrowser.h"
#include "tilehost/qzWebWidgetBrowser.h"

#include "share/AutoCleanComInterface.h"
#include "share/Utf8StringRet.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzEmbedWidget.h"
#include "share/qzLibrary.h"
#include "share/qzObjectIns.h"
#include "share/qzWebWidget.h"

#include <vector>

namespace {
const wchar_t kSource[] = L".\\qzOpenWidgetManager";
const UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING;
}

qzOpenWidgetManager::~qzOpenWidgetManager()
{
    destroyAllWindows();
}

void qzOpenWidgetManager::destroyAllWindows()
{
    // destroyWindowOf erases the entry, so the loop takes the first one afresh each time instead
    // of keeping an iterator.
    while (!m_windows.empty())
        destroyWindowOf(m_windows.begin()->first);
}

int qzOpenWidgetManager::getCurrentDesktopNo()
{
    return m_library ? m_library->getCurrentDesktopNo() : -1;
}

bool qzOpenWidgetManager::showEmbedWidget(qzEmbedWidget* widget, qzObjectIns* instance, bool, bool notify)
{
    if (!startOpen(widget, instance))
        return false;
    auto* window = new qzEmbedWidgetBrowser();
    if (!window->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"EmbedWidgetBrowser", 0, 0, 200, 200))
        return failOpen(window, instance);
    prepareWindow(*window);
    window->setEmbedCode(widget->getEmbedCode().str());
    window->setObjectIns(instance);
    window->setWidget(widget);
    // Zero by zero when either stored dimension is missing; the window then keeps its 200 by 200
    // until sizeToContent fits it.
    const SIZE defaultSize = defaultSizeOf(*widget);
    placeWindow(*window, *instance, defaultSize, false);
    if (defaultSize.cx != 0) {
        SetWindowPos(window->GetHwnd(), nullptr, 0, 0, defaultSize.cx, defaultSize.cy, kPlaceFlags | SWP_NOMOVE);
        const RECT rect{0, 0, defaultSize.cx, defaultSize.cy};
        window->setObjectRects(rect, rect);
    }
    return finishOpen(window, instance, notify);
}

bool qzOpenWidgetManager::showWebWidget(qzWebWidget* widget, qzObjectIns* instance, bool, bool notify)
{
    if (!startOpen(widget, instance))
        return false;
    auto* window = new qzWebWidgetBrowser();
    if (!window->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"WebWidgetBrowser", 0, 0, 400, 400))
        return failOpen(window, instance);
    prepareWindow(*window);
    window->setURL(widget->getURL().str());
    window->setWidget(widget);
    window->setObjectIns(instance);
    window->setWebWidget(widget);
    placeWindow(*window, *instance, SIZE{0, 0}, true);
    return finishOpen(window, instance, notify);
}

// Clears the failure flag of an earlier open when both arguments are present. Replacing the only
// window does not call m_onEmpty, so the host is not told to end between the two windows.
bool qzOpenWidgetManager::startOpen(qzWidget* widget, qzObjectIns* instance)
{
    m_lastOpenFailed = !widget || !instance;
    if (m_lastOpenFailed)
        return false;
    // A second open of the same instance replaces its window.
    destroyWindowOf(instance);
    return true;
}

bool qzOpenWidgetManager::failOpen(WebBrowser* window, qzObjectIns* instance)
{
    // Logged before Destroy, which could change the last error.
    hostLog(kSource, __LINE__, L"The widget window could not be made: " + std::to_wstring(GetLastError()));
    // The half-made window may already have its bar: it goes with everything it made.
    window->Destroy();
    // The window never entered the map, so there is no entry to erase and no instance reference to
    // release.
    m_lastOpenFailed = true;
    if (m_windows.empty() && m_onEmpty)
        m_onEmpty();
    reportOnBothEnds(QZCMD_WIDGET_WINDOW_FAILED, instance->getDatabaseID());
    return false;
}

void qzOpenWidgetManager::prepareWindow(WebBrowser& window)
{
    window.setShowWidget(this);
    window.setLibrary(m_library);
}

SIZE qzOpenWidgetManager::defaultSizeOf(qzWidget& widget)
{
    const int width = widget.getWidth();
    const int height = widget.getHeight();
    return width != 0 && height != 0 ? SIZE{width, height} : SIZE{0, 0};
}

void qzOpenWidgetManager::placeWindow(WebBrowser& window, qzObjectIns& instance, SIZE defaultSize, bool clearOnce)
{
    const int current = getCurrentDesktopNo();
    // Centring needs the size the window will have. An embed widget's stored size is applied only
    // after placing, so it is passed in; otherwise the window's present size serves.
    const SIZE size = defaultSize.cx != 0 ? defaultSize : window.GetSize();
    int x = 0, y = 0;
    if (!window.getCentredPosition(x, y, clearOnce, &size)) {
        x = instance.getX();
        y = instance.getY();
        shiftBetweenWorkstations(x, y, current, instance.getDesktopNo());
    }
    SetWindowPos(window.GetHwnd(), nullptr, x, y, 0, 0, kPlaceFlags | SWP_NOSIZE);
}

bool qzOpenWidgetManager::finishOpen(WebBrowser* window, qzObjectIns* instance, bool notify)
{
    window->show(true);
    // The map's own reference, given back by destroyWindowOf. startOpen has already removed an
    // older entry, so no window is overwritten here.
    instance->AddRef();
    m_windows[instance] = window;
    if (notify && m_library) {
        // Handed to the manager's end whenever it exists, connected or not.
        if (qzCmdMsgDuplexChannel* manager = m_library->getChannel(1))
            qzSendCmdMsg(manager, QZCMD_WIDGET_WINDOW_OPENED, instance->getDatabaseID(), false);
    }
    return true;
}

void qzOpenWidgetManager::reportOnBothEnds(int kind, int instanceId)
{
    if (!m_library)
        return;
    for (int index : {1, 0}) {
        qzCmdMsgDuplexChannel* channel = m_library->getChannel(index);
        if (channel && channel->isConnected())
            qzSendCmdMsg(channel, static_cast<EnumQZCmdMsg>(kind), instanceId, false);
    }
}

void qzOpenWidgetManager::destroyWindowOf(qzObjectIns* instance)
{
    auto found = m_windows.find(instance);
    if (found == m_windows.end())
        return;
    CBaseWnd* window = found->second;
    // Erased before Destroy, so a call back into the manager meanwhile no longer finds the window.
    // The Release at the end may be the last one, so a caller that goes on using the instance must
    // hold its own reference.
    m_windows.erase(found);
    window->Destroy();
    instance->Release();
}

bool qzOpenWidgetManager::closeWidget(qzObjectIns* instance, bool notify)
{
    if (!instance)
        return true;
    // destroyWindowOf drops the map's reference, and the instance is still needed afterwards to
    // take it out of the library's collection.
    AutoCleanComInterface<qzObjectIns> keep(instance, true);
    const int id = instance->getDatabaseID();
    if (hasWidgetWindow(instance)) {
        destroyWindowOf(instance);
        if (m_library)
            m_library->removeObjectInsFromCollection(instance);
    }
    // Sent even when the instance had no window here.
    if (notify)
        reportOnBothEnds(QZCMD_WIDGET_WINDOW_CLOSED, id);
    if (m_windows.empty() && m_onEmpty)
        m_onEmpty();
    return true;
}

void qzOpenWidgetManager::closeAllWidgets(bool notify)
{
    if (m_windows.empty()) {
        if (m_onEmpty)
            m_onEmpty();
        return;
    }
    // share calls closeWidget back for each, which changes the map: walk a held copy.
    std::vector<AutoCleanComInterface<qzObjectIns>> open;
    for (auto& entry : m_windows)
        open.emplace_back(entry.first, true);
    if (m_library)
        m_library->beginDatabase();
    // The last closeWidget calls m_onEmpty inside this loop, before the commit below, so that
    // callback must leave the library and this manager alive.
    for (auto& instance : open) {
        instance->setShown(false, notify);
        // share refused the change: the window still goes, or the host could never end.
        if (hasWidgetWindow(instance))
            closeWidget(instance, notify);
    }
    if (m_library)
        m_library->commitDatabase();
}

void qzOpenWidgetManager::shiftBetweenWorkstations(int& x, int&, int from, int to)
{
    if (from == -1 || to == -1) {
        hostMessageBox(L"We detect null desktop number", L"error", MB_OK);
        return;
    }
    // With a virtual screen 1920 wide, going from 0 to 2 moves x from 100 to 3940; going from 2 to
    // 0 moves it from 100 to -3740.
    if (from != to)
        x += (to - from) * GetSystemMetrics(SM_CXVIRTUALSCREEN);
}
