#pragma once
// The security manager the browser site hands the control: every page of a widget, the host-written
// about:blank of an embed code included, is in the internet zone and gets that zone's rules; an address that
// is no web page (file:, a local or UNC path, res:, other protocols) is refused every action, so a page
// reaches no file of the machine. Widgets are other people's code on the user's desktop.
#include "tilehost/ComRefCount.h"

#include <windows.h>
#include <urlmon.h>

#include <string>

class InternetZoneSecurityManager : public IInternetSecurityManager
{
public:
    // The feature-control entry of the lockdown and the flag that sets a feature for this process.
    static const int LocalMachineLockdownFeature = 8;
    static const DWORD SetOnProcess = 0x2;

    // The local-machine lockdown for this process (set before the first control is made): content
    // that still ends up in the local-machine zone runs no script or control.
    static bool lockDownLocalMachine();
    // Whether a page's actions with this address are answered by the internet zone (else refused).
    static bool actsAsWebPage(const std::wstring& url);

    InternetZoneSecurityManager() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP SetSecuritySite(IInternetSecurityMgrSite*) override { return INET_E_DEFAULT_ACTION; }
    STDMETHODIMP GetSecuritySite(IInternetSecurityMgrSite**) override { return INET_E_DEFAULT_ACTION; }
    STDMETHODIMP MapUrlToZone(LPCWSTR url, DWORD* zone, DWORD flags) override;
    STDMETHODIMP GetSecurityId(LPCWSTR url, BYTE* id, DWORD* idSize, DWORD_PTR reserved) override;
    STDMETHODIMP ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy, DWORD policySize, BYTE* context,
                                  DWORD contextSize, DWORD flags, DWORD reserved) override;
    STDMETHODIMP QueryCustomPolicy(LPCWSTR url, REFGUID key, BYTE** policy, DWORD* policySize, BYTE* context,
                                   DWORD contextSize, DWORD reserved) override;
    STDMETHODIMP SetZoneMapping(DWORD, LPCWSTR, DWORD) override { return E_ACCESSDENIED; }
    STDMETHODIMP GetZoneMappings(DWORD, IEnumString**, DWORD) override { return INET_E_DEFAULT_ACTION; }

private:
    virtual ~InternetZoneSecurityManager() = default;

    friend class ComRefCount; // deletes the object at its last Release
    ComRefCount m_refs;
};
