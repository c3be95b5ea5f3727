#pragma once
// Embed widget windows on shown instances of saved widgets, and one whose page the test draws: without a
// page engine the control draws nothing, so thumbnails and the colour picker's picture come from here.
#include "share/GlobalPath.h"
#include "tilehost/HostSkin.h"
#include "tilehost/qzEmbedWidgetBrowser.h"

#include "tests/share_data/LibraryFixture.h"

#include <functional>

// An embed widget window of kind Window on a shown instance of a saved widget.
template <class Window>
class EmbedWindowFixture : public LibraryTest
{
protected:
    void SetUp() override
    {
        openLibrary(libraryRole);
        fillHostSkinPaths(hostSkin(), GlobalPath::getProgramFolder());
        widget.attach(savedEmbed("clock", "<i>tick</i>"));
        instance.attach(shownInstance(widget));
        ASSERT_TRUE(instance);
        window = new Window();
        ASSERT_TRUE(window->create(nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW, WS_POPUP, L"EmbedWidgetBrowser", 50, 60,
                                   200, 200));
        window->setLibrary(library.get());
        window->setEmbedCode("<i>tick</i>");
        window->setObjectIns(instance);
        window->setWidget(widget);
    }
    void TearDown() override
    {
        // A test that destroyed the window itself sets it to null.
        if (window)
            window->Destroy();
        LibraryTest::TearDown();
    }
    // The program the library is opened for: a widget host's library has the channel to the manager.
    int libraryRole = ELR_DESKTOP;
    AutoCleanComInterface<qzEmbedWidget> widget;
    AutoCleanComInterface<qzObjectIns> instance;
    Window* window = nullptr;
};

// A page that paints what the test says (a red page unless told otherwise), or fails to draw.
class DrawnEmbed : public qzEmbedWidgetBrowser
{
public:
    bool draws = true;
    std::function<void(HDC, const RECT&)> paint = [](HDC dc, const RECT& bounds) {
        HBRUSH red = CreateSolidBrush(RGB(200, 20, 20));
        FillRect(dc, &bounds, red);
        DeleteObject(red);
    };

protected:
    HRESULT pageDocument(AutoCleanComInterface<IUnknown>& document) override
    {
        document.attach(static_cast<IOleClientSite*>(this), true);
        return S_OK;
    }
    HRESULT drawDocument(IUnknown*, HDC dc, const RECT& bounds) override
    {
        if (!draws)
            return E_FAIL;
        paint(dc, bounds);
        return S_OK;
    }
};
