#pragma once
// Decides whether a downloaded installer may be started: its Authenticode
// signature must be intact and its signer must be the configured publisher.
// The signature alone is not enough: some trust providers accept a signature
// whose root is not trusted, so the signer certificate itself is pinned.
#include <string>

class PackVerifier {
public:
    enum class Result { Trusted, NoPublisherConfigured, BadSignature, WrongPublisher };

    // thumbprint: SHA-1 hash of the publisher's certificate in hexadecimal;
    // case, spaces and colons are ignored.
    explicit PackVerifier(const std::wstring& publisherThumbprint);

    // file: an open handle of the same file, read instead of opening the path again (may be null).
    Result verify(const std::wstring& path, std::wstring& detail, void* file = nullptr) const;

    static std::wstring normaliseThumbprint(const std::wstring& text);
    static const wchar_t* describe(Result result);

private:
    std::wstring publisher_;
};
