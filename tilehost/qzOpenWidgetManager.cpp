#include "tilehost/qzOpenWidgetManager.h"

#include "tilehost/HostLog.h"
#include "tilehost/HostMessageBox.h"
#include "tilehost/HostedWidgetWnd.h"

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
}

qzOpenWidgetManager::~qzOpenWidgetManager()
{
    destroyAllWindows();
}

void qzOpenWidgetManager::destroyAllWindows()
{
    while (!m_windows.empty())
        destroyWindowOf(m_windows.begin()->first);
}

int qzOpenWidgetManager::getCurrentDesktopNo()
{
    return m_library ? m_library->getCurrentDesktopNo() : -1;
}

bool qzOpenWidgetManager::showEmbedWidget(qzEmbedWidget* widget, qzObjectIns* instance, bool, bool notify)
{
    return openWidget(widget, instance, notify);
}

bool qzOpenWidgetManager::showWebWidget(qzWebWidget* widget, qzObjectIns* instance, bool, bool notify)
{
    return openWidget(widget, instance, notify);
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

bool qzOpenWidgetManager::openWidget(qzWidget* widget, qzObjectIns* instance, bool notify)
{
    m_lastOpenFailed = false;
    if (!widget || !instance) {
        m_lastOpenFailed = true;
        return false;
    }
    // A second open of the same instance replaces its window.
    destroyWindowOf(instance);
    auto* window = new HostedWidgetWnd();
    if (!window->CreateForWidget(convertUtf8ToWstring(widget->getName().str()).c_str())) {
        hostLog(kSource, __LINE__, L"CreateWindowExW failed: " + std::to_wstring(GetLastError()));
        window->Destroy();
        m_lastOpenFailed = true;
        reportOnBothEnds(QZCMD_WIDGET_WINDOW_FAILED, instance->getDatabaseID());
        if (m_windows.empty() && m_onEmpty)
            m_onEmpty();
        return false;
    }
    instance->AddRef();
    m_windows[instance] = window;
    if (notify && m_library) {
        // Handed to the manager's end whenever it exists, connected or not.
        qzCmdMsgDuplexChannel* manager = m_library->getChannel(1);
        if (manager)
            qzSendCmdMsg(manager, QZCMD_WIDGET_WINDOW_OPENED, instance->getDatabaseID(), false);
    }
    return true;
}

void qzOpenWidgetManager::destroyWindowOf(qzObjectIns* instance)
{
    auto found = m_windows.find(instance);
    if (found == m_windows.end())
        return;
    CBaseWnd* window = found->second;
    m_windows.erase(found);
    window->Destroy();
    instance->Release();
}

bool qzOpenWidgetManager::closeWidget(qzObjectIns* instance, bool notify)
{
    if (!instance || !hasWidgetWindow(instance))
        return false;
    AutoCleanComInterface<qzObjectIns> keep(instance, true);
    const int id = instance->getDatabaseID();
    destroyWindowOf(instance);
    if (m_library)
        m_library->removeObjectInsFromCollection(instance);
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
    if (from != to)
        x += (to - from) * GetSystemMetrics(SM_CXVIRTUALSCREEN);
}
