#pragma once
// The widget windows of this host process, one per shown instance, registered with share as the
// process's show callbacks. The host ends when the last window closes.
#include "share/qzIShowWidget.h"
#include "share/qzShareConstants.h"

#include <windows.h>

#include <functional>
#include <map>

class CBaseWnd;
class WebBrowser;
class qzLibrary;
class qzWidget;

class qzOpenWidgetManager : public qzIShowWidget
{
public:
    qzOpenWidgetManager() = default;
    ~qzOpenWidgetManager() override;

    int embedWidgetType() override { return EWK_EMBED; }
    int webWidgetType() override { return EWK_WEB; }
    int getCurrentDesktopNo() override;
    bool showEmbedWidget(qzEmbedWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify) override;
    bool showWebWidget(qzWebWidget* widget, qzObjectIns* instance, bool keepPosition, bool notify) override;
    bool closeWidget(qzObjectIns* instance, bool notify) override;

    // Closes every window through share (setShown(false, notify)) in one transaction; with none open the
    // end is asked for at once.
    void closeAllWidgets(bool notify);
    // Destroys every window without telling share or anyone: the end of the process.
    void destroyAllWindows();
    const std::map<qzObjectIns*, CBaseWnd*>& getWidgetWindows() const { return m_windows; }
    size_t getWidgetWindowCount() const { return m_windows.size(); }
    bool hasWidgetWindow(qzObjectIns* instance) const { return m_windows.count(instance) != 0; }

    // x between workstations: grows by (to - from) virtual-screen widths; y stays. An unknown (-1)
    // workstation changes nothing and is told in a box.
    static void shiftBetweenWorkstations(int& x, int& y, int from, int to);

    void setLibrary(qzLibrary* library) { m_library = library; }
    // Called when no window is left; the application ends its loop (or does not start it).
    void setOnEmpty(std::function<void()> onEmpty) { m_onEmpty = std::move(onEmpty); }
    // Whether the last open failed (the host learns a failed open while share's show runs).
    bool lastOpenFailed() const { return m_lastOpenFailed; }

private:
    bool startOpen(qzWidget* widget, qzObjectIns* instance);
    bool failOpen(WebBrowser* window, qzObjectIns* instance);
    void prepareWindow(WebBrowser& window);
    static SIZE defaultSizeOf(qzWidget& widget);
    // Centred when the widget asks for it, else where the instance is stored, on its workstation.
    void placeWindow(WebBrowser& window, qzObjectIns& instance, SIZE defaultSize, bool clearOnce);
    bool finishOpen(WebBrowser* window, qzObjectIns* instance, bool notify);
    void reportOnBothEnds(int kind, int instanceId);
    void destroyWindowOf(qzObjectIns* instance);

    qzLibrary* m_library = nullptr;
    std::map<qzObjectIns*, CBaseWnd*> m_windows;  // each key holds one reference of the instance
    std::function<void()> m_onEmpty;
    bool m_lastOpenFailed = false;
};
