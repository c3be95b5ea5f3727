/*
 * Checks a file's signature through WinVerifyTrust and then compares the hash of the signer's
 * certificate with the configured one. Both hashes are lower-case hexadecimal text without
 * separators, one by way of normaliseThumbprint and the other from hexText, so a plain string
 * comparison is enough. If one of the two steps fails, the result tells which, and detail holds
 * the status code or the signer found.
 */
#include "upgrader/PackVerifier.h"

#include "upgrader/HexText.h"

#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cwctype>
#include <cstdio>

namespace {

// WINTRUST_ACTION_GENERIC_VERIFY_V2
const GUID kVerifyV2 = {0x00aac56b, 0xcd44, 0x11d0, {0x8c, 0xc2, 0x00, 0xc0, 0x4f, 0xc2, 0x95, 0xee}};

// Goes from the verification state to the first signer and the first certificate of its chain,
// which is the signer's own. The state must still be open; a missing link gives an empty string,
// which cannot equal a thumbprint of 40 digits.
std::wstring signerThumbprint(HANDLE stateData)
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return std::wstring();
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return std::wstring();
    CRYPT_PROVIDER_CERT* cert = WTHelperGetProvCertFromChain(signer, 0);
    if (!cert || !cert->pCert)
        return std::wstring();
    BYTE hash[20];
    DWORD size = sizeof(hash);
    if (!CertGetCertificateContextProperty(cert->pCert, CERT_SHA1_HASH_PROP_ID, hash, &size))
        return std::wstring();
    return hexText(hash, size);
}

}  // namespace

PackVerifier::PackVerifier(const std::wstring& publisherThumbprint)
    : publisher_(normaliseThumbprint(publisherThumbprint))
{
}

// AB:CD 12 becomes abcd12; other stray characters stay and count towards the length.
std::wstring PackVerifier::normaliseThumbprint(const std::wstring& text)
{
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L' ' || c == L':' || c == L'\t')
            continue;
        out += static_cast<wchar_t>(std::towlower(c));
    }
    return out;
}

const wchar_t* PackVerifier::describe(Result result)
{
    switch (result) {
    case Result::Trusted: return L"trusted";
    case Result::NoPublisherConfigured: return L"no publisher certificate configured";
    case Result::BadSignature: return L"signature missing or invalid";
    case Result::WrongPublisher: return L"signed by another publisher";
    }
    return L"unknown";
}

PackVerifier::Result PackVerifier::verify(const std::wstring& path, std::wstring& detail, void* handle) const
{
    detail.clear();
    // A SHA-1 hash has 20 bytes, thus 40 digits; an empty or cut-off thumbprint ends here, before
    // the file is looked at.
    if (publisher_.size() != 40)
        return Result::NoPublisherConfigured;

    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();
    file.hFile = static_cast<HANDLE>(handle);

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;

    GUID action = kVerifyV2;
    HWND noUi = static_cast<HWND>(INVALID_HANDLE_VALUE);
    LONG status = WinVerifyTrust(noUi, &action, &data);
    std::wstring signer = status == ERROR_SUCCESS ? signerThumbprint(data.hWVTStateData) : std::wstring();
    // The verify call leaves state behind that this second call frees, also after a failed check.
    // The signer has to be read before it, and status keeps the result of the first call.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(noUi, &action, &data);

    wchar_t code[32];
    swprintf(code, 32, L"0x%08lx", static_cast<unsigned long>(status));
    if (status != ERROR_SUCCESS) {
        detail = std::wstring(L"WinVerifyTrust ") + code;
        return Result::BadSignature;
    }
    if (signer != publisher_) {
        detail = L"signer " + (signer.empty() ? std::wstring(L"unknown") : signer);
        return Result::WrongPublisher;
    }
    return Result::Trusted;
}
