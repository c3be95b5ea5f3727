// The browser control's container: creation, activation and tear-down on the system's control, the
// interfaces it calls, the event sink and window.external driven through IDispatch as the control and a
// script drive them, and the reference counts of our objects.
#include "BrowserTestSupport.h"

#include "share/CErrLog.h"
#include "toolkit/qzBitmapLabelURLButton.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <exdispid.h>
#include <wx/window.h>

#include <fstream>
#include <sstream>

namespace {

// Reads the whole file again on each call, so entries written since the last look are included. A
// file that cannot be opened gives an empty text.
std::string logText()
{
    std::ifstream file(CErrLog::GetLogFileName().c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// FindWindowExW looks at direct children, so a hit also proves that the window lies immediately
// under the parent.
HWND childOfClass(HWND parent, const wchar_t* name)
{
    return FindWindowExW(parent, nullptr, name, nullptr);
}

// Starts each test with a browser window that holds the system's control. The flag is set when the
// object itself ends, which may be later than the end of its window, and TearDown relies on it.
class BrowserSiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This test's log lies in this test's data folder.
        CErrLog::AutoGenRandomFileName(nullptr);
        browser = new TestBrowser(&deleted);
        ASSERT_TRUE(browser->make());
        ASSERT_NE(browser->getControl(), nullptr) << "the system's browser control could not be embedded";
    }
    void TearDown() override
    {
        // A test may have ended the object already; the pointer must not be used after that.
        if (!deleted)
            browser->Destroy();
    }

    // Calls the sink the way the control does, through IDispatch::Invoke with the event's id.
    // Events give no result, so the result pointers are null. IID_NULL is the one interface id
    // Invoke accepts; the parameter exists for the test that passes another.
    HRESULT invokeEvent(DISPID id, DISPPARAMS* params, REFIID riid = IID_NULL)
    {
        return browser->getEventSink()->Invoke(id, riid, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, nullptr,
                                               nullptr, nullptr);
    }

    qztest::TestEnvironment env;
    bool deleted = false;
    TestBrowser* browser = nullptr;
};

TEST_F(BrowserSiteTest, TheControlIsEmbeddedActiveInTheHostWindowAndGoesWithIt)
{
    HWND host = browser->GetHwnd();
    ASSERT_TRUE(IsWindow(host));
    HWND embedding = childOfClass(host, L"Shell Embedding");
    ASSERT_NE(embedding, nullptr);
    EXPECT_EQ(browser->getControlWindow(), embedding);
    wchar_t title[64] = {};
    GetWindowTextW(host, title, 64);
    EXPECT_STREQ(title, L"WebBrowser");
    wchar_t className[64] = {};
    GetClassNameW(host, className, 64);
    EXPECT_STREQ(className, L"澄屿Web Browser");

    // The in-place rectangles follow a resize of the host.
    SetWindowPos(host, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT inPlace{0, 0, 320, 240};
    // The same rectangle serves as position and as clip, so the control fills the whole client
    // area of 320 by 240.
    browser->setObjectRects(inPlace, inPlace);
    RECT embedded = {};
    GetClientRect(embedding, &embedded);
    EXPECT_EQ(embedded.right, 320);
    EXPECT_EQ(embedded.bottom, 240);

    // The control leaves in-place activation while its window still stands, and lets go of every
    // reference it took on the site, so Destroy ends the object.
    int controlWindowLeft = -1;
    browser->controlWindowAtDestroy = &controlWindowLeft;
    browser->Destroy();
    EXPECT_EQ(controlWindowLeft, 0) << "the control was closed before its host window went";
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(IsWindow(embedding));
    EXPECT_TRUE(deleted);
}

// Two outside references are taken, one on the site and one on window.external. Destroy ends the
// window and the control at once, but the object has to stay until they are given back, and calls
// that arrive in between must be answered with an error.
TEST_F(BrowserSiteTest, TheObjectIsDeletedByItsLastReferenceNotByDestroy)
{
    // As a control that still holds the site at close would.
    IOleClientSite* held = nullptr;
    ASSERT_EQ(browser->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&held)), S_OK);
    IDispatch* external = nullptr;
    ASSERT_EQ(browser->GetExternal(&external), S_OK);
    HWND host = browser->GetHwnd();

    browser->Destroy();
    EXPECT_FALSE(IsWindow(host));
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(browser->isDestroyed());
    EXPECT_EQ(browser->getControl(), nullptr);
    EXPECT_EQ(browser->Destroy(), 0) << "a second Destroy does nothing";
    // Events after the control was released, and a script call after the window went, fail cleanly.
    EventArguments none({});
    // The sink can still be called, because the object lives; with the control gone the event is
    // refused.
    EXPECT_EQ(invokeEvent(DISPID_DOCUMENTCOMPLETE, none.params()), E_FAIL);
    EventArguments size({variantOfInt(10), variantOfInt(10)});
    // Both sizes are valid, so the failure comes from the missing window and not from the
    // arguments.
    EXPECT_EQ(external->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, size.params(), nullptr, nullptr, nullptr), E_FAIL);

    // window.external counts its own references and ends here. The next Release reaching 0 shows
    // that it left no reference behind on the browser.
    EXPECT_EQ(external->Release(), 0u) << "window.external ends with its last reference";
    EXPECT_EQ(held->Release(), 0u);
    EXPECT_TRUE(deleted);
}

// The count goes base, +1 for the sink, +2 for the handler and +3 for the sink's IUnknown; the
// releases then report +2, +1 and base. Were the sink counted apart from the container, these sums
// would not fit.
TEST_F(BrowserSiteTest, ContainerInterfacesAndTheSinkShareOneCount)
{
    const ULONG base = browser->references();
    IDispatch* sink = browser->getEventSink();
    EXPECT_EQ(sink->AddRef(), base + 1);
    IDocHostUIHandler* handler = nullptr;
    ASSERT_EQ(browser->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)), S_OK);
    EXPECT_EQ(browser->references(), base + 2);
    IUnknown* fromSink = nullptr;
    ASSERT_EQ(sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromSink)), S_OK);
    // Asked for IUnknown, the sink gives itself and not the container, so the two are separate COM
    // identities in spite of the shared count.
    EXPECT_EQ(fromSink, static_cast<IUnknown*>(sink));
    EXPECT_EQ(fromSink->Release(), base + 2);
    EXPECT_EQ(handler->Release(), base + 1);
    EXPECT_EQ(sink->Release(), base);
}

TEST_F(BrowserSiteTest, QueryInterfaceAnswersTheContainerInterfacesOnly)
{
    struct Case
    {
        const char* name;
        const IID* iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"IOleClientSite", &IID_IOleClientSite, S_OK},
        {"IOleInPlaceSite", &IID_IOleInPlaceSite, S_OK},
        {"IOleInPlaceFrame", &IID_IOleInPlaceFrame, S_OK},
        {"IStorage", &IID_IStorage, S_OK},
        {"IDocHostUIHandler", &IID_IDocHostUIHandler, S_OK},
        {"IServiceProvider", &IID_IServiceProvider, S_OK},
        {"IDocHostShowUI", &WebBrowser::IidDocHostShowUI, S_OK},
        {"IOleCommandTarget", &IID_IOleCommandTarget, S_OK},
        {"IUnknown", &IID_IUnknown, E_NOINTERFACE},
        {"IHTMLOMWindowServices", &IID_IHTMLOMWindowServices, E_NOINTERFACE},
        {"IDispatch", &IID_IDispatch, E_NOINTERFACE},
        {"IOleInPlaceUIWindow", &IID_IOleInPlaceUIWindow, E_NOINTERFACE},
    };
    const ULONG base = browser->references();
    for (const Case& c : cases) {
        // A start value that is not null makes it visible when a refusal fails to clear the out
        // pointer, as COM demands.
        void* found = reinterpret_cast<void*>(1);
        EXPECT_EQ(browser->QueryInterface(*c.iid, &found), c.expected) << c.name;
        if (c.expected == S_OK) {
            ASSERT_NE(found, nullptr) << c.name;
            // A successful query adds a reference, which must go back or the count below would not
            // return to base. Each COM interface begins with the IUnknown methods, so the release
            // works through this type whichever interface was found.
            static_cast<IUnknown*>(found)->Release();
        } else {
            EXPECT_EQ(found, nullptr) << c.name;
        }
    }
    EXPECT_EQ(browser->references(), base);

    void* sinkFound = reinterpret_cast<void*>(1);
    // The way back is closed as well: the sink does not hand out the container's interfaces.
    EXPECT_EQ(browser->getEventSink()->QueryInterface(IID_IOleClientSite, &sinkFound), E_NOINTERFACE);
    EXPECT_EQ(sinkFound, nullptr);
}

TEST_F(BrowserSiteTest, QueryServiceGivesTheWindowServicesOnlyForBothIdentifiers)
{
    struct Case
    {
        const GUID* service;
        const IID* iid;
        HRESULT expected;
    };
    // Both identifiers have to name the window services. One right and one wrong is refused in
    // either order, and so is a matching pair of an interface that the container does offer
    // through QueryInterface.
    const Case cases[] = {
        {&IID_IHTMLOMWindowServices, &IID_IHTMLOMWindowServices, S_OK},
        {&IID_IHTMLOMWindowServices, &IID_IUnknown, E_NOINTERFACE},
        {&IID_IUnknown, &IID_IHTMLOMWindowServices, E_NOINTERFACE},
        {&IID_IOleClientSite, &IID_IOleClientSite, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* found = reinterpret_cast<void*>(1);
        EXPECT_EQ(browser->QueryService(*c.service, *c.iid, &found), c.expected);
        if (c.expected != S_OK) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        auto* services = static_cast<IHTMLOMWindowServices*>(found);
        // A page's window.moveTo, moveBy, resizeTo and resizeBy leave the widget window alone.
        const RECT before = browser->GetScreenRect();
        EXPECT_EQ(services->resizeTo(10, 10), S_OK);
        EXPECT_EQ(services->moveTo(0, 0), S_OK);
        EXPECT_EQ(services->moveBy(5, 5), S_OK);
        EXPECT_EQ(services->resizeBy(-50, -50), S_OK);
        const RECT after = browser->GetScreenRect();
        EXPECT_TRUE(EqualRect(&before, &after));
        services->Release();
    }
}

// A zone's setting for one action in the user's zone settings, taken back at the end.
class ZoneSetting
{
public:
    // Windows keeps a zone's policies under the zone's number, with the action in hexadecimal as
    // the value's name. URLACTION_SCRIPT_RUN for the internet zone is the value "1400" under
    // Zones\3. The old content is read before the new policy is written, so that the destructor
    // can put it back.
    ZoneSetting(DWORD zone, DWORD action, DWORD policy)
    {
        const std::wstring key =
            L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\" + std::to_wstring(zone);
        wchar_t name[16];
        swprintf(name, 16, L"%X", static_cast<unsigned>(action));
        m_name = name;
        RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
        DWORD size = sizeof(m_old);
        // Remembers whether there was a value at all. A missing one has to be deleted at the end,
        // not written back as 0, which would mean "allow".
        m_hadOld = RegQueryValueExW(m_key, m_name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&m_old), &size) ==
                   ERROR_SUCCESS;
        RegSetValueExW(m_key, m_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&policy), sizeof(policy));
    }
    // Two objects for the same value may be nested: the inner one, destroyed first, restores the
    // policy of the outer one, and the outer one restores the user's.
    ~ZoneSetting()
    {
        if (m_hadOld)
            RegSetValueExW(m_key, m_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_old), sizeof(m_old));
        else
            RegDeleteValueW(m_key, m_name.c_str());
        RegCloseKey(m_key);
    }

private:
    HKEY m_key = nullptr;
    std::wstring m_name;
    DWORD m_old = 0;
    bool m_hadOld = false;
};

// Whether the feature is on for this process, as the browser control reads it.
bool featureOnForProcess(int feature)
{
    // The function is looked up in the loaded urlmon at run time. If it is not found, the feature
    // counts as off.
    typedef HRESULT(WINAPI * IsFeatureEnabled)(int feature, DWORD flags);
    const auto isEnabled = reinterpret_cast<IsFeatureEnabled>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"urlmon.dll"), "CoInternetIsFeatureEnabled")));
    const DWORD fromProcess = 0x2;
    // The function answers S_OK for an enabled feature and S_FALSE for a disabled one. S_FALSE is
    // a success code too, so the comparison has to be with S_OK itself.
    return isEnabled && isEnabled(feature, fromProcess) == S_OK;
}

TEST_F(BrowserSiteTest, EveryPageIsInTheInternetZoneAndNoPageReachesTheMachine)
{
    IInternetSecurityManager* found = nullptr;
    ASSERT_EQ(browser->QueryService(SID_SInternetSecurityManager, IID_IInternetSecurityManager,
                                    reinterpret_cast<void**>(&found)),
              S_OK)
        << "the control asks its site for the security manager";
    ASSERT_NE(found, nullptr);
    AutoCleanComInterface<IInternetSecurityManager> security(found);

    // Scripts run where the internet zone lets them and nowhere else: the local zones would let them.
    const DWORD scriptRun = URLACTION_SCRIPT_RUN;
    // All four zones allow scripts for the length of the test, so a refusal below comes from the
    // container's security manager and not from the settings of this machine.
    ZoneSetting internet(URLZONE_INTERNET, scriptRun, URLPOLICY_ALLOW);
    ZoneSetting machine(URLZONE_LOCAL_MACHINE, scriptRun, URLPOLICY_ALLOW);
    ZoneSetting intranet(URLZONE_INTRANET, scriptRun, URLPOLICY_ALLOW);
    ZoneSetting trusted(URLZONE_TRUSTED, scriptRun, URLPOLICY_ALLOW);
    struct Case
    {
        const wchar_t* url;
        bool webPage;
    };
    // The flag tells whether the address may do anything, not which zone it gets: the zone is the
    // internet in each case, even for files and resources. The refused addresses include spellings
    // in mixed case, with percent signs and as plain Windows paths.
    const Case cases[] = {
        {L"http://widgets.test/clock.html", true},
        {L"https://widgets.test/", true},
        {L"HtTpS://WIDGETS.test/", true},
        {L"http://localhost/", true},
        {L"http://intranet/", true},
        {L"about:blank", true},  // the page an embed code is written into
        {L"javascript:void(0)", true},
        {L"file:///C:/windows/win.ini", false},
        {L"FiLe://server/share/x.html", false},
        {L"%66ile:///C:/windows/win.ini", false},
        {L"file:%2F%2F%2FC:/windows/win.ini", false},
        {L"\\\\server\\share\\x.html", false},
        {L"C:\\windows\\win.ini", false},
        {L"res://tilehost.exe/page.htm", false},
        {L"RES://shdoclet.dll/about.htm", false},
        {L"about:config", false},
        {L"vbscript:msgbox(1)", false},
        {L"http%3A//widgets.test/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qztest::narrow(c.url));
        // Starts as the invalid zone, so the internet zone found below must have been written by
        // the call.
        DWORD zone = URLZONE_INVALID;
        EXPECT_EQ(security->MapUrlToZone(c.url, &zone, 0), S_OK);
        EXPECT_EQ(zone, static_cast<DWORD>(URLZONE_INTERNET));
        // For a refused address all three actions must be disallowed. For a web page the answer is
        // checked for scripts alone, because the other two follow zone settings that this test
        // does not fix.
        for (DWORD action : {scriptRun, static_cast<DWORD>(URLACTION_CROSS_DOMAIN_DATA),
                             static_cast<DWORD>(URLACTION_ACTIVEX_RUN)}) {
            // Neither of the two policies expected below, so an answer that leaves the buffer
            // alone is noticed.
            DWORD policy = 0xFFFF;
            const HRESULT answer = security->ProcessUrlAction(c.url, action, reinterpret_cast<BYTE*>(&policy),
                                                              sizeof(policy), nullptr, 0, PUAF_DEFAULT, 0);
            if (!c.webPage) {
                EXPECT_EQ(answer, S_FALSE) << std::hex << action;
                EXPECT_EQ(policy, static_cast<DWORD>(URLPOLICY_DISALLOW)) << std::hex << action;
            } else if (action == scriptRun) {
                EXPECT_EQ(answer, S_OK);
                EXPECT_EQ(policy, static_cast<DWORD>(URLPOLICY_ALLOW));
            }
        }
        BYTE id[512] = {};
        DWORD idSize = sizeof(id);
        // Not every address here has to yield an identity; where there is none, there is no zone
        // in it to compare.
        if (security->GetSecurityId(c.url, id, &idSize, 0) == S_OK) {
            ASSERT_GE(idSize, sizeof(DWORD));
            DWORD idZone = 0;
            // The identity ends with the zone as a DWORD. With idSize 20 that is bytes 16 to 19.
            // They are copied because their address need not be aligned for a DWORD.
            memcpy(&idZone, id + idSize - sizeof(DWORD), sizeof(DWORD));
            EXPECT_EQ(idZone, static_cast<DWORD>(URLZONE_INTERNET)) << "the zone in the page's security identity";
        }
    }
    // With the internet zone closed to scripts, no page runs one, whatever the local zones allow; a widget
    // has no one to ask, so a setting that would ask the user is a no.
    for (DWORD internetSetting : {static_cast<DWORD>(URLPOLICY_DISALLOW), static_cast<DWORD>(URLPOLICY_QUERY)}) {
        // Covers the internet setting made above for one round; at the end of the round its
        // destructor puts the "allow" back. The local zones stay open throughout, so a wrong
        // mapping of localhost would let the script run.
        ZoneSetting closed(URLZONE_INTERNET, scriptRun, internetSetting);
        for (const wchar_t* url : {L"http://widgets.test/", L"about:blank", L"http://localhost/"}) {
            // Starts at "allow", so the refusal has to be written into the buffer as well as
            // returned.
            DWORD policy = URLPOLICY_ALLOW;
            EXPECT_EQ(security->ProcessUrlAction(url, scriptRun, reinterpret_cast<BYTE*>(&policy), sizeof(policy),
                                                 nullptr, 0, PUAF_DEFAULT, 0),
                      S_FALSE)
                << qztest::narrow(url);
            EXPECT_EQ(policy, static_cast<DWORD>(URLPOLICY_DISALLOW)) << qztest::narrow(url);
        }
    }
    // A page cannot widen its zone.
    EXPECT_NE(security->SetZoneMapping(URLZONE_TRUSTED, L"http://widgets.test", SZM_CREATE), S_OK);
    const int localMachineLockdown = 8;
    EXPECT_TRUE(featureOnForProcess(localMachineLockdown)) << "the host runs with the local-machine lockdown";
}

TEST_F(BrowserSiteTest, HostUiAnswersAsTheControlsContainer)
{
    DOCHOSTUIINFO info = {};
    // A field the container has no opinion on. It must come back as 7, which shows that
    // GetHostInfo fills in the size and the flags without wiping the rest.
    info.dwDoubleClick = 7;
    ASSERT_EQ(browser->GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.cbSize, sizeof(DOCHOSTUIINFO));
    EXPECT_EQ(info.dwFlags, 0x4000Eu);
    EXPECT_EQ(info.dwDoubleClick, 7u);

    // The control's own menu on plain text (0) and a selection (4), none on images, tables, links and
    // controls.
    const std::pair<DWORD, HRESULT> menus[] = {{0, S_FALSE}, {1, S_OK}, {2, S_OK}, {3, S_OK},
                                               {4, S_FALSE}, {5, S_OK}, {0xFFFFFFFF, S_OK}};
    for (const auto& menu : menus)
        EXPECT_EQ(browser->ShowContextMenu(menu.first, nullptr, nullptr, nullptr), menu.second) << menu.first;

    // Starts out not null for the same reason as in the QueryInterface cases: a refusal has to
    // clear it.
    IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
    EXPECT_EQ(browser->GetContainer(&container), E_NOINTERFACE);
    EXPECT_EQ(container, nullptr);
    HWND window = nullptr;
    // GetWindow is declared by more than one of the base interfaces, so the cast names the one
    // that is meant.
    EXPECT_EQ(static_cast<IOleInPlaceSite*>(browser)->GetWindow(&window), S_OK);
    EXPECT_EQ(window, browser->GetHwnd());

    IOleInPlaceFrame* frame = reinterpret_cast<IOleInPlaceFrame*>(1);
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO frameInfo = {};
    // An arbitrary mark. The container reports neither a frame nor a document window, and it
    // leaves this structure as the control passed it.
    frameInfo.cb = 99;
    EXPECT_EQ(browser->GetWindowContext(&frame, &document, &position, &clip, &frameInfo), S_OK);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(document, nullptr);
    const RECT client = browser->GetClientArea();
    EXPECT_TRUE(EqualRect(&position, &client));
    EXPECT_TRUE(EqualRect(&clip, &client));
    EXPECT_EQ(frameInfo.cb, 99u);

    LPOLESTR key = reinterpret_cast<LPOLESTR>(1);
    // Here and in the next calls S_FALSE together with a null pointer means that the host has
    // nothing of its own to offer, so the control goes on with its own settings, drop target and
    // address.
    EXPECT_EQ(browser->GetOptionKeyPath(&key, 0), S_FALSE);
    EXPECT_EQ(key, nullptr);
    IDropTarget* drop = reinterpret_cast<IDropTarget*>(1);
    EXPECT_EQ(browser->GetDropTarget(nullptr, &drop), S_FALSE);
    EXPECT_EQ(drop, nullptr);
    wchar_t url[] = L"http://a.test/";
    LPWSTR translated = reinterpret_cast<LPWSTR>(1);
    EXPECT_EQ(browser->TranslateUrl(0, url, &translated), S_FALSE);
    EXPECT_EQ(translated, nullptr);
    EXPECT_EQ(browser->TranslateAccelerator(nullptr, nullptr, 0), S_FALSE);
    // The argument list picks the interface: three arguments reach the document host handler
    // above, and a message with a WORD reaches the in-place frame here. The two give different
    // answers.
    EXPECT_EQ(browser->TranslateAccelerator(nullptr, WORD(0)), E_NOTIMPL);

    // The storage exists because the control asks its site for one. Setting the class succeeds,
    // while the calls that would store or read something are not implemented.
    IStorage* storage = static_cast<IStorage*>(browser);
    EXPECT_EQ(storage->SetClass(CLSID_WebBrowser), S_OK);
    IStream* stream = nullptr;
    EXPECT_EQ(storage->CreateStream(L"x", 0, 0, 0, &stream), E_NOTIMPL);
    EXPECT_EQ(storage->OpenStream(L"x", nullptr, 0, 0, &stream), E_NOTIMPL);
    EXPECT_EQ(storage->Commit(0), E_NOTIMPL);
    EXPECT_EQ(storage->Stat(nullptr, 0), E_NOTIMPL);

    UINT count = 5;
    // A missing out pointer is reported as an error; otherwise the sink states that it has no type
    // information.
    EXPECT_EQ(browser->getEventSink()->GetTypeInfoCount(nullptr), E_INVALIDARG);
    EXPECT_EQ(browser->getEventSink()->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
}

TEST_F(BrowserSiteTest, APagesBoxCarriesTheProductCaptionAndAnswersWithTheButtonPressed)
{
    // The test browser notes the box and gives this answer instead of showing it, so the test
    // needs nobody to press a button.
    browser->boxAnswer = IDCANCEL;
    wchar_t text[] = L"Are you sure?";
    wchar_t caption[] = L"Windows Security";
    LRESULT answer = 0;
    ASSERT_EQ(browser->ShowMessage(nullptr, text, caption, MB_OKCANCEL | MB_ICONQUESTION, nullptr, 0, &answer),
              S_OK);
    EXPECT_EQ(answer, IDCANCEL);
    ASSERT_EQ(browser->boxes.size(), 1u);
    EXPECT_EQ(browser->boxes[0].text, L"Are you sure?");
    // The caption chosen by the caller is replaced, so a page cannot pass its box off as one of
    // Windows. Text and button flags go through unchanged.
    EXPECT_EQ(browser->boxes[0].caption, L"澄屿桌面");
    EXPECT_EQ(browser->boxes[0].type, UINT(MB_OKCANCEL | MB_ICONQUESTION));
    // S_FALSE leaves the help request to the control.
    EXPECT_EQ(browser->ShowHelp(nullptr, nullptr, 0, 0, POINT{}, nullptr), S_FALSE);
}

// The container's answer is compared with the control's own and not with fixed values, because
// whether copying is possible depends on the state of the control.
TEST_F(BrowserSiteTest, CommandTargetPassesOnToTheControls)
{
    OLECMD command = {OLECMDID_COPY, 0};
    const HRESULT ours = browser->QueryStatus(nullptr, 1, &command, nullptr);
    AutoCleanComInterface<IOleCommandTarget> control;
    ASSERT_EQ(browser->getControl()->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void**>(&control)),
              S_OK);
    OLECMD direct = {OLECMDID_COPY, 0};
    EXPECT_EQ(ours, control->QueryStatus(nullptr, 1, &direct, nullptr));
    EXPECT_EQ(command.cmdf, direct.cmdf);

    TestBrowser* empty = new TestBrowser(nullptr, false);
    ASSERT_TRUE(empty->make());
    // Without a control there is nobody to pass the command to, and both calls say that the group
    // is unknown.
    EXPECT_EQ(empty->QueryStatus(nullptr, 1, &command, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(empty->Exec(nullptr, OLECMDID_COPY, 0, nullptr, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    empty->Destroy();
}

TEST_F(BrowserSiteTest, DocumentAccessWithoutAPageGivesNothingAndTouchesNothing)
{
    // The control has no document here: no page engine, or no page yet.
    std::vector<IDispatch*> elements{nullptr};
    browser->getElementsByTagName(nullptr, elements);
    browser->getElementsByTagName(L"iframe", elements);
    EXPECT_EQ(elements.size(), 1u);
    std::vector<IHTMLWindow2*> frames;
    browser->getFrameWindows(frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_FALSE(browser->getElementById(L"UserWidget"));
    EXPECT_FALSE(browser->getElementById(nullptr));
    EXPECT_FALSE(browser->getBodyElement2());
    // Four different numbers, so that writing to the rectangle before the element is found would
    // show.
    RECT out{1, 2, 3, 4};
    EXPECT_FALSE(browser->getElementRect(std::string("UserWidget"), out));
    EXPECT_EQ(out.left, 1);
    EXPECT_EQ(out.bottom, 4);
}

// The sink -------------------------------------------------------------------------------------------

TEST_F(BrowserSiteTest, EventsReachTheirHandlersAndAnswerAsTheControlExpects)
{
    struct Case
    {
        DISPID id;
        const char* handler;  // null: no handler
        HRESULT expected;
    };
    // An event without a handler is a success all the same, whether its id is a known one or, as
    // with 12345, an unknown one.
    const Case cases[] = {
        {DISPID_DOWNLOADCOMPLETE, "DownloadComplete", S_OK},
        {DISPID_DOWNLOADBEGIN, "DownloadBegin", S_OK},
        {DISPID_NAVIGATECOMPLETE2, "NavigateComplete2", S_OK},
        {DISPID_DOCUMENTCOMPLETE, "DocumentComplete", S_OK},
        {DISPID_NAVIGATEERROR, "NavigateError", S_OK},
        {DISPID_STATUSTEXTCHANGE, nullptr, S_OK},
        {DISPID_TITLECHANGE, nullptr, S_OK},
        {12345, nullptr, S_OK},
    };
    for (const Case& c : cases) {
        browser->handled.clear();
        EventArguments none({});
        EXPECT_EQ(invokeEvent(c.id, none.params()), c.expected) << c.id;
        if (c.handler) {
            ASSERT_EQ(browser->handled.size(), 1u) << c.id;
            EXPECT_EQ(browser->handled[0], c.handler);
        } else {
            EXPECT_TRUE(browser->handled.empty()) << c.id;
        }
    }

    // Checked before any handler: the interface id, then the parameters.
    browser->handled.clear();
    EventArguments none({});
    // The id is that of an event which has a handler, so the empty list below shows that the call
    // was turned away before the handler was reached.
    EXPECT_EQ(invokeEvent(DISPID_DOCUMENTCOMPLETE, none.params(), IID_IDispatch), DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(invokeEvent(DISPID_DOCUMENTCOMPLETE, nullptr), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_TRUE(browser->handled.empty());
}

// The full path of the running test program, which a res: address needs in order to name this
// program's own resources.
std::wstring programFile()
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return program;
}

TEST_F(BrowserSiteTest, APageNavigatesOnlyToWebAddressesTheEmptyPageAndItsOwnScript)
{
    struct Case
    {
        std::wstring url;
        bool allowed;
    };
    const std::wstring ownResources = L"res://" + programFile();
    // The scheme is compared without regard to case, but it must be written plainly: a percent
    // sign in it, as in "%68ttp", is refused. about: passes for the blank page, with or without a
    // fragment, and "about:blankx" does not. A web address must also have a host and a proper
    // port, and no blanks or control characters.
    const Case cases[] = {
        {L"http://widgets.test/clock.html", true},
        {L"HTTPS://widgets.test/", true},
        {L"hTTp://widgets.test:8080/a?b#c", true},
        {L"http://user@widgets.test/", true},
        {L"about:blank", true},
        {L"about:blank#top", true},
        {L"javascript:void(0)", true},
        {L"file:///C:/windows/win.ini", false},
        {L"FILE:///C:/windows/win.ini", false},
        {L"C:\\windows\\win.ini", false},
        {L"\\\\server\\share\\x.html", false},
        {L"res://shell32.dll/about.htm", false},
        // The program's own resources too: the host never shows them, a page has no business there.
        {ownResources + L"/page.htm", false},
        {ownResources + L"/%2e%2e/shell32.dll/about.htm", false},
        {L"about:config", false},
        {L"about:blankx", false},
        {L"shell:startup", false},
        {L"ms-its:x.chm::/a.htm", false},
        {L"mk:@MSITStore:x.chm::/a.htm", false},
        {L"vbscript:msgbox(1)", false},
        {L"http:///nohost", false},
        {L"http:\\\\widgets.test\\", false},
        {L"http://@/", false},
        {L"http://widgets.test:port/", false},
        {L"%68ttp://widgets.test/", false},
        {L"http%3A//widgets.test/", false},
        {L"http://widgets.test/a b", false},
        {L"http://widgets.test/\x01", false},
        {L"", false},
    };
    for (const Case& c : cases) {
        browser->handled.clear();
        // The event carries its answer in this variable. It starts as "do not cancel", so a
        // refusal must have been written by the sink.
        VARIANT_BOOL cancel = VARIANT_FALSE;
        TestBstr url(c.url.c_str());
        VARIANT urlValue = url.variant();
        VARIANT empty;
        VariantInit(&empty);
        VARIANT browserArg;
        VariantInit(&browserArg);
        browserArg.vt = VT_DISPATCH;
        browserArg.pdispVal = nullptr;
        // The arguments stand in the event's declared order: browser, address, flags, frame, post
        // data, headers, cancel. All but the browser go by reference, as the control passes them;
        // cancel has to, since the sink answers through it.
        EventArguments args({browserArg, variantByRef(&urlValue), variantByRef(&empty), variantByRef(&empty),
                             variantByRef(&empty), variantByRef(&empty), variantBoolByRef(&cancel)});
        // A refused navigation is still an event handled well, so the return value is S_OK in both
        // cases. The refusal shows in the cancel flag and in the handler not being run.
        EXPECT_EQ(invokeEvent(DISPID_BEFORENAVIGATE2, args.params()), S_OK);
        EXPECT_EQ(cancel == VARIANT_FALSE, c.allowed) << qztest::narrow(c.url);
        EXPECT_EQ(browser->handled.size(), c.allowed ? 1u : 0u);
    }
    EXPECT_NE(logText().find("Navigation refused: file:///C:/windows/win.ini"), std::string::npos);

    // An event without its cancel argument cannot be refused, and the log does not claim it was.
    TestBstr local(L"file:///C:/boot.ini");
    VARIANT localValue = local.variant();
    VARIANT empty;
    VariantInit(&empty);
    // Ends after the address, so there is no variable into which a refusal could be written.
    EventArguments noCancel({empty, variantByRef(&localValue)});
    EXPECT_EQ(invokeEvent(DISPID_BEFORENAVIGATE2, noCancel.params()), S_OK);
    EXPECT_EQ(logText().find("Navigation refused: file:///C:/boot.ini"), std::string::npos);
    EXPECT_NE(logText().find("Navigation not refused, the event carries no cancel: file:///C:/boot.ini"),
              std::string::npos);
}

TEST_F(BrowserSiteTest, NewWindowsAreCancelledAndWebAddressesOpenInTheUsersBrowser)
{
    std::vector<wxString> opened;
    // Replaces the real launcher, so the test starts no browser. The recorder refers to a local
    // vector and must be taken out again before this function ends.
    qzBitmapLabelURLButton::setBrowserLauncher([&](const wxString& uri) { opened.push_back(uri); });
    struct Case
    {
        const wchar_t* url;
        const wchar_t* opened;  // null: nothing opens
    };
    const Case cases[] = {
        {L"http://widgets.test/more.html", L"http://widgets.test/more.html"},
        {L"HTTPS://widgets.test/", L"HTTPS://widgets.test/"},
        {L"file:///C:/", nullptr},
        {L"about:blank", nullptr},
        {L"javascript:alert(1)", nullptr},
        {L"\\\\server\\share\\", nullptr},
    };
    for (const Case& c : cases) {
        opened.clear();
        VARIANT_BOOL cancel = VARIANT_FALSE;
        TestBstr url(c.url);
        // The address of the opening page is a web address in each case. If the sink judged or
        // opened this one instead of the new address, the refused cases would show it.
        TestBstr context(L"http://widgets.test/");
        VARIANT window;
        VariantInit(&window);
        // In declared order: new window, cancel, flags, address of the opening page, address to
        // open.
        EventArguments args({window, variantBoolByRef(&cancel), variantOfInt(0), context.variant(), url.variant()});
        EXPECT_EQ(invokeEvent(DISPID_NEWWINDOW3, args.params()), S_OK) << qztest::narrow(c.url);
        EXPECT_EQ(cancel, VARIANT_TRUE) << "the control never opens a window of its own: " << qztest::narrow(c.url);
        // The address reaches the launcher as the page wrote it, with its capitals kept.
        if (c.opened)
            EXPECT_EQ(opened, std::vector<wxString>{wxString(c.opened)}) << qztest::narrow(c.url);
        else
            EXPECT_TRUE(opened.empty()) << qztest::narrow(c.url);
    }
    // The recorder refers to the vector above, which ends with this function.
    qzBitmapLabelURLButton::setBrowserLauncher(nullptr);
}

TEST_F(BrowserSiteTest, AFailingHandlerIsLoggedAndAnsweredNeverThrown)
{
    browser->throwInHandlers = true;
    EventArguments none({});
    // The sink is called through COM, where an exception must not cross the boundary. It becomes
    // an error code here, and the log line names the event concerned.
    EXPECT_EQ(invokeEvent(DISPID_DOCUMENTCOMPLETE, none.params()), E_UNEXPECTED);
    EXPECT_NE(logText().find("DocumentComplete handler failed"), std::string::npos);
    // The window works on.
    browser->throwInHandlers = false;
    EXPECT_EQ(invokeEvent(DISPID_DOCUMENTCOMPLETE, none.params()), S_OK);
}

TEST_F(BrowserSiteTest, NavigateRefusesStoredAddressesThatAreNotWebPages)
{
    EXPECT_EQ(browser->navigate(L"file:///C:/windows/win.ini", 0), E_ACCESSDENIED);
    // A page may run a javascript: address of its own, as the BeforeNavigate2 cases show, but an
    // address handed to navigate may not be one.
    EXPECT_EQ(browser->navigate(L"javascript:alert(1)", 0), E_ACCESSDENIED);
    EXPECT_EQ(browser->navigate(L"about:config", 1), E_ACCESSDENIED);
    EXPECT_NE(logText().find("Navigation refused: javascript:alert(1)"), std::string::npos);
    // An address cannot forge lines of the log.
    EXPECT_EQ(browser->navigate(L"file:///x\r\nforged line", 0), E_ACCESSDENIED);
    // The carriage return and the line feed each become a question mark, hence two of them. The
    // entry stays on one line of the log.
    EXPECT_NE(logText().find("Navigation refused: file:///x??forged line"), std::string::npos);
    // Mode 2 builds a res: address into this program. The target itself is valid, as
    // TheTargetFollowsTheMode shows, and it is navigate that turns it down.
    EXPECT_EQ(browser->navigate(L"page.htm", 2), E_ACCESSDENIED) << "no page of the program's own is shown";
    EXPECT_EQ(browser->navigate(L"about:blank", 1), S_OK);

    TestBrowser* empty = new TestBrowser(nullptr, false);
    ASSERT_TRUE(empty->make());
    // The blank page passes the check of the address, so E_FAIL comes from the missing control and
    // not from a refusal.
    EXPECT_EQ(empty->navigate(L"about:blank", 1), E_FAIL);
    empty->Destroy();
}

TEST(WebBrowserNavigation, TheTargetFollowsTheMode)
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // Starts with a text, so that both an assignment and the clearing on an unknown mode can be
    // seen.
    std::wstring target = L"old";
    EXPECT_TRUE(WebBrowser::navigationTarget(L"http://a.test/", 0, target));
    EXPECT_EQ(target, L"http://a.test/");
    EXPECT_TRUE(WebBrowser::navigationTarget(L"about:blank", 1, target));
    EXPECT_EQ(target, L"about:blank");
    EXPECT_TRUE(WebBrowser::navigationTarget(L"page.htm", 2, target));
    EXPECT_EQ(target, std::wstring(L"res://") + program + L"/page.htm");
    for (int mode : {-1, 3, 100}) {
        EXPECT_FALSE(WebBrowser::navigationTarget(L"http://a.test/", mode, target));
        EXPECT_TRUE(target.empty());
    }
}

// window.external ------------------------------------------------------------------------------------

class ScriptObjectTest : public BrowserSiteTest
{
protected:
    void SetUp() override
    {
        BrowserSiteTest::SetUp();
        ASSERT_EQ(browser->GetExternal(&external), S_OK);
        ASSERT_NE(external, nullptr);
    }
    void TearDown() override
    {
        // GetExternal handed over a reference, which is given back before the browser goes. The
        // pointer is still null if SetUp failed before that call.
        if (external)
            external->Release();
        BrowserSiteTest::TearDown();
    }

    // Invokes as a script engine would. A null result means that the caller wants no answer, and
    // SetSize treats that differently from a call that asks for one.
    HRESULT call(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, REFIID riid = IID_NULL)
    {
        return external->Invoke(id, riid, LOCALE_USER_DEFAULT, flags, params, result, nullptr, nullptr);
    }
    SIZE clientSize() const
    {
        RECT client = browser->GetClientArea();
        // A client rectangle starts at 0,0, so right and bottom are the width and the height.
        return SIZE{client.right, client.bottom};
    }

    IDispatch* external = nullptr;
};

TEST_F(ScriptObjectTest, OnlySetSizeIsKnownByItsExactName)
{
    struct Case
    {
        const wchar_t* name;
        HRESULT expected;
    };
    // The name is compared exactly, case included, so "setsize" is unknown, and so is the name
    // with a blank behind it.
    const Case cases[] = {{L"SetSize", S_OK},  {L"setsize", E_NOTIMPL}, {L"SETSIZE", E_NOTIMPL},
                          {L"SetSize ", E_NOTIMPL}, {L"SetSizeX", E_NOTIMPL}, {L"Set", E_NOTIMPL},
                          {L"", E_NOTIMPL},        {L"Navigate", E_NOTIMPL}};
    for (const Case& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.name)};
        // A mark that is neither SetSize's id nor DISPID_UNKNOWN (-1), which shows that an unknown
        // name leaves the caller's id untouched.
        DISPID id = -7;
        EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), c.expected);
        EXPECT_EQ(id, c.expected == S_OK ? 1 : -7);
    }
    // Of several names, the match gets its id and the others keep theirs.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Other"), const_cast<LPOLESTR>(L"SetSize")};
    DISPID ids[] = {-7, -7};
    // One known name among several is enough for S_OK, so a caller has to look at the ids to see
    // which one was found.
    EXPECT_EQ(external->GetIDsOfNames(IID_NULL, names, 2, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], -7);
    EXPECT_EQ(ids[1], 1);

    UINT count = 9;
    EXPECT_EQ(external->GetTypeInfoCount(nullptr), E_INVALIDARG);
    EXPECT_EQ(external->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    void* found = reinterpret_cast<void*>(1);
    EXPECT_EQ(external->QueryInterface(IID_IOleObject, &found), E_NOINTERFACE);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ScriptObjectTest, SetSizeChecksEveryArgumentBeforeTheWindowChanges)
{
    // The text, the fraction and the reference all stand for about 300, which would be a good
    // size. They are refused for their type, not for their value.
    TestBstr text(L"300");
    VARIANT fraction;
    VariantInit(&fraction);
    fraction.vt = VT_R8;
    fraction.dblVal = 300.5;
    VARIANT byRef;
    LONG referenced = 300;
    VariantInit(&byRef);
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &referenced;
    struct Case
    {
        const char* name;
        std::vector<VARIANT> args;
        WORD flags;
        HRESULT expected;
    };
    // Two kinds of refusal: a wrong number or type of arguments gives DISP_E_UNKNOWNINTERFACE, and
    // two whole numbers out of range give E_INVALIDARG. Setting the member as a property is
    // accepted and does nothing.
    const Case cases[] = {
        {"no arguments", {}, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
        {"one argument", {variantOfInt(300)}, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
        {"three arguments", {variantOfInt(300), variantOfInt(200), variantOfInt(1)}, DISPATCH_METHOD,
         DISP_E_UNKNOWNINTERFACE},
        {"a text", {text.variant(), variantOfInt(200)}, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
        {"a fraction", {variantOfInt(300), fraction}, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
        {"by reference", {byRef, variantOfInt(200)}, DISPATCH_METHOD, DISP_E_UNKNOWNINTERFACE},
        {"zero", {variantOfInt(0), variantOfInt(200)}, DISPATCH_METHOD, E_INVALIDARG},
        {"negative", {variantOfInt(300), variantOfInt(-5)}, DISPATCH_METHOD, E_INVALIDARG},
        {"larger than the screens", {variantOfInt(300), variantOfInt(1000000)}, DISPATCH_METHOD, E_INVALIDARG},
        {"a property put", {variantOfInt(300), variantOfInt(200)}, DISPATCH_PROPERTYPUT, S_OK},
    };
    const SIZE before = clientSize();
    for (const Case& c : cases) {
        EventArguments args(c.args);
        EXPECT_EQ(call(1, c.flags, args.params(), nullptr), c.expected) << c.name;
        // Compared after each case and against the size before the first one, so even a refused
        // call that changed just one side would be noticed.
        const SIZE after = clientSize();
        EXPECT_EQ(after.cx, before.cx) << c.name;
        EXPECT_EQ(after.cy, before.cy) << c.name;
    }
    // A valid pair of sizes, so the answers below come from the missing parameters, the wrong
    // interface id and the other member id.
    EventArguments good({variantOfInt(300), variantOfInt(200)});
    EXPECT_EQ(call(1, DISPATCH_METHOD, nullptr, nullptr), DISP_E_PARAMNOTOPTIONAL);
    EXPECT_EQ(call(1, DISPATCH_METHOD, good.params(), nullptr, IID_IDispatch), DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(call(2, DISPATCH_METHOD, good.params(), nullptr), S_OK) << "other members do nothing";
    EXPECT_EQ(clientSize().cx, before.cx);
}

TEST_F(ScriptObjectTest, SetSizeGivesTheClientSizeAndKeepsThePosition)
{
    const RECT before = browser->GetScreenRect();
    // A call that wants an answer is told false and changes nothing.
    VARIANT answer;
    VariantInit(&answer);
    // The height comes as VT_INT, another of the automation types for a whole number, and is
    // accepted as well.
    EventArguments args({variantOfInt(300), variantOfInt(150, VT_INT)});
    EXPECT_EQ(call(1, DISPATCH_METHOD, args.params(), &answer), S_OK);
    EXPECT_EQ(answer.vt, VT_BOOL);
    EXPECT_EQ(answer.boolVal, VARIANT_FALSE);
    // Still the width the window was made with, although both arguments were good.
    EXPECT_EQ(clientSize().cx, 200);

    // The same arguments without a result pointer: this time the window takes the size.
    EXPECT_EQ(call(1, DISPATCH_METHOD, args.params(), nullptr), S_OK);
    EXPECT_EQ(clientSize().cx, 300);
    EXPECT_EQ(clientSize().cy, 150);
    const RECT after = browser->GetScreenRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    RECT embedded = {};
    // The control's window has to follow the host's client area, or the page would keep its old
    // size inside the new window.
    GetClientRect(browser->getControlWindow(), &embedded);
    EXPECT_EQ(embedded.right, 300);
    EXPECT_EQ(embedded.bottom, 150);

    // A page may test for the method as a property.
    VARIANT present;
    VariantInit(&present);
    EventArguments none({});
    EXPECT_EQ(call(1, DISPATCH_PROPERTYGET, none.params(), &present), S_OK);
    EXPECT_EQ(present.vt, VT_BOOL);
    EXPECT_EQ(present.boolVal, VARIANT_TRUE);
}

// Script engines may pass the calling object as a named argument (DISPID_THIS) ahead of the call's own: only
// the positional arguments are width and height.
TEST_F(ScriptObjectTest, SetSizeCountsOnlyThePositionalArguments)
{
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_DISPATCH;
    self.pdispVal = external;
    // Must outlive the calls, because the parameters point to it and hold no copy.
    DISPID thisId = DISPID_THIS;
    struct Case
    {
        const char* name;
        std::vector<VARIANT> declared;  // first declared first; the named one goes last, so first in the array
        HRESULT expected;
        SIZE size;
    };
    // Arguments lie in the array last first, with the named ones in front. From 260, 140, self the
    // array is self, 140, 260; one named argument takes self and leaves height 140 and width 260.
    // In the last case the named one takes 150, so 280 stands alone and is refused. The cases run
    // in order, so the size stays at 260 by 140 from the first one on.
    const Case cases[] = {
        {"width and height with the caller", {variantOfInt(260), variantOfInt(140), self}, S_OK, {260, 140}},
        {"one size with the caller", {variantOfInt(270), self}, DISP_E_UNKNOWNINTERFACE, {260, 140}},
        {"a named whole number is no height", {variantOfInt(280), variantOfInt(150)}, DISP_E_UNKNOWNINTERFACE,
         {260, 140}},
    };
    for (const Case& c : cases) {
        EventArguments args(c.declared);
        DISPPARAMS* params = args.params();
        params->cNamedArgs = 1;
        params->rgdispidNamedArgs = &thisId;
        EXPECT_EQ(call(1, DISPATCH_METHOD, params, nullptr), c.expected) << c.name;
        EXPECT_EQ(clientSize().cx, c.size.cx) << c.name;
        EXPECT_EQ(clientSize().cy, c.size.cy) << c.name;
    }
    DISPPARAMS broken = {};
    broken.cArgs = 1;
    // One argument less two named ones would wrap to 4294967295 in unsigned arithmetic, so the
    // counts must be compared before the positional ones are worked out.
    broken.cNamedArgs = 2;
    broken.rgvarg = &self;
    broken.rgdispidNamedArgs = &thisId;
    EXPECT_EQ(call(1, DISPATCH_METHOD, &broken, nullptr), DISP_E_UNKNOWNINTERFACE) << "more named than all";
}

TEST_F(ScriptObjectTest, AFaultInsideTheCallIsAnsweredNotThrown)
{
    // Makes the resize throw after the arguments have passed their checks. The script gets an
    // error code, and the exception's text goes to the log.
    browser->throwOnResize = true;
    EventArguments args({variantOfInt(300), variantOfInt(150)});
    EXPECT_EQ(call(1, DISPATCH_METHOD, args.params(), nullptr), E_UNEXPECTED);
    EXPECT_NE(logText().find("resize failed"), std::string::npos);
}

// Attached dialogs -----------------------------------------------------------------------------------

class RecordingDialog : public wxWindow
{
public:
    // Keeps a reference to the test's log, which therefore has to outlive the dialog.
    RecordingDialog(std::vector<std::string>& log, const char* name, TestBrowser* browser)
        : m_log(log), m_name(name), m_browser(browser)
    {
    }
    // Looks for the control at the moment of destruction, so the entry tells which of the two went
    // first. The object deletes itself, as wx windows do, and must not be used by the caller
    // afterwards.
    bool Destroy() override
    {
        m_log.push_back(std::string(m_name) + (m_browser->getControl() ? " with control" : " without control"));
        delete this;
        return true;
    }

private:
    std::vector<std::string>& m_log;
    const char* m_name;
    TestBrowser* m_browser;
};

TEST_F(BrowserSiteTest, AttachedDialogsGoBeforeTheControl)
{
    std::vector<std::string> log;
    browser->addDialog(new RecordingDialog(log, "picker", browser));
    browser->addDialog(new RecordingDialog(log, "status", browser));
    auto* closed = new RecordingDialog(log, "closed", browser);
    browser->addDialog(closed);
    // removeDialog drops the entry added last and leaves the window alone, so the test deletes it
    // itself. Without this call the browser would later destroy a dialog that no longer exists.
    browser->removeDialog();  // the last one closed itself
    delete closed;
    EXPECT_EQ(browser->getDialogCount(), 2u);
    browser->Destroy();
    // The third dialog was deleted directly and not through Destroy, so it wrote no entry. The
    // other two went in the order in which they were added.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "picker with control");
    EXPECT_EQ(log[1], "status with control");
    EXPECT_TRUE(deleted);
}

}  // namespace
