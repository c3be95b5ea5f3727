#include "tilehost/InternetZoneSecurityManager.h"

#include "tilehost/ComGuard.h"
#include "tilehost/WebAddressPolicy.h"

#include "share/AutoCleanComInterface.h"

namespace {

HRESULT answerPolicy(DWORD value, BYTE* policy, DWORD policySize)
{
    if (policy && policySize >= sizeof(DWORD))
        *reinterpret_cast<DWORD*>(policy) = value;
    return GetUrlPolicyPermissions(value) == URLPOLICY_ALLOW ? S_OK : S_FALSE;
}

// The internet zone's own setting for the action, as the user's and the machine's zone settings give it.
HRESULT internetZonePolicy(DWORD action, BYTE* policy, DWORD policySize)
{
    IInternetZoneManager* found = nullptr;
    if (FAILED(CoInternetCreateZoneManager(nullptr, &found, 0)) || !found)
        return INET_E_DEFAULT_ACTION;
    AutoCleanComInterface<IInternetZoneManager> zones(found);
    DWORD value = URLPOLICY_DISALLOW;
    if (FAILED(zones->GetZoneActionPolicy(URLZONE_INTERNET, action, reinterpret_cast<BYTE*>(&value), sizeof(value),
                                          URLZONEREG_DEFAULT)))
        return INET_E_DEFAULT_ACTION;
    // A widget has no one to ask: what would need the user's answer is not done.
    if (GetUrlPolicyPermissions(value) == URLPOLICY_QUERY)
        value = URLPOLICY_DISALLOW;
    return answerPolicy(value, policy, policySize);
}

}  // namespace

bool InternetZoneSecurityManager::lockDownLocalMachine()
{
    // Looked up, not imported: the call came with XP's second service pack, and the host still starts
    // on a system without it (which then has no lockdown to set).
    typedef HRESULT(WINAPI * SetFeature)(int feature, DWORD flags, BOOL enable);
    HMODULE urlmon = GetModuleHandleW(L"urlmon.dll");
    if (!urlmon)
        urlmon = LoadLibraryW(L"urlmon.dll");
    const auto setFeature =
        urlmon ? reinterpret_cast<SetFeature>(reinterpret_cast<void*>(GetProcAddress(urlmon, "CoInternetSetFeatureEnabled")))
               : nullptr;
    return setFeature && SUCCEEDED(setFeature(LocalMachineLockdownFeature, SetOnProcess, TRUE));
}

bool InternetZoneSecurityManager::actsAsWebPage(const std::wstring& url)
{
    return WebAddressPolicy::mayNavigatePage(url);
}

STDMETHODIMP InternetZoneSecurityManager::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown && riid != IID_IInternetSecurityManager)
        return E_NOINTERFACE;
    *object = static_cast<IInternetSecurityManager*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) InternetZoneSecurityManager::AddRef()
{
    return m_refs.add();
}

STDMETHODIMP_(ULONG) InternetZoneSecurityManager::Release()
{
    return m_refs.release(this);
}

STDMETHODIMP InternetZoneSecurityManager::MapUrlToZone(LPCWSTR url, DWORD* zone, DWORD)
{
    if (!url || !zone)
        return E_INVALIDARG;
    *zone = URLZONE_INTERNET;
    return S_OK;
}

STDMETHODIMP InternetZoneSecurityManager::GetSecurityId(LPCWSTR url, BYTE* id, DWORD* idSize, DWORD_PTR reserved)
{
    return guardCom(L"InternetZoneSecurityManager::GetSecurityId", [&]() -> HRESULT {
        if (!url || !id || !idSize)
            return E_INVALIDARG;
        // The system's identifier (scheme and domain, then the zone) with the zone this manager gives.
        IInternetSecurityManager* found = nullptr;
        if (FAILED(CoInternetCreateSecurityManager(nullptr, &found, 0)) || !found)
            return INET_E_DEFAULT_ACTION;
        AutoCleanComInterface<IInternetSecurityManager> system(found);
        const HRESULT result = system->GetSecurityId(url, id, idSize, reserved);
        if (FAILED(result) || *idSize < sizeof(DWORD))
            return FAILED(result) ? result : E_FAIL;
        const DWORD zone = URLZONE_INTERNET;
        memcpy(id + *idSize - sizeof(DWORD), &zone, sizeof(DWORD));
        return S_OK;
    });
}

STDMETHODIMP InternetZoneSecurityManager::ProcessUrlAction(LPCWSTR url, DWORD action, BYTE* policy,
                                                           DWORD policySize, BYTE*, DWORD, DWORD, DWORD)
{
    return guardCom(L"InternetZoneSecurityManager::ProcessUrlAction", [&]() -> HRESULT {
        if (!url || !actsAsWebPage(url))
            return answerPolicy(URLPOLICY_DISALLOW, policy, policySize);
        return internetZonePolicy(action, policy, policySize);
    });
}

STDMETHODIMP InternetZoneSecurityManager::QueryCustomPolicy(LPCWSTR url, REFGUID, BYTE** policy, DWORD* policySize,
                                                            BYTE*, DWORD, DWORD)
{
    if (policy)
        *policy = nullptr;
    if (policySize)
        *policySize = 0;
    // Nothing custom is granted to an address that is no web page; the rest keeps the zone's answer.
    return url && actsAsWebPage(url) ? INET_E_DEFAULT_ACTION : E_ACCESSDENIED;
}
