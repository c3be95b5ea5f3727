#pragma once
// The signed stand-in installers made at build time, beside the test programs.
#include <string>

namespace upgradertest {

// Signed by the configured publisher, by another publisher, and not signed.
std::wstring signedInstaller();
std::wstring strangerInstaller();
std::wstring unsignedInstaller();
// SHA-1 thumbprint of the publisher's certificate ("AB:CD:..."), as a setting holds it.
std::wstring publisherThumbprint();
// A copy of the signed installer with one byte of its code changed.
std::string tamperedInstallerBytes();

}  // namespace upgradertest
