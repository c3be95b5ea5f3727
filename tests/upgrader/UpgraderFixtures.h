#pragma once
// The signed stand-in installers made at build time, beside the test programs.
#include <string>

namespace upgradertest {

// Signed by the configured publisher, by another publisher, and not signed.
std::wstring signedInstaller();
std::wstring strangerInstaller();
std::wstring unsignedInstaller();
// Signed by the configured publisher: an older installer (file version 0.9.5.1000) and one without any
// version resource. The others declare 0.9.6.1800.
std::wstring oldInstaller();
std::wstring bareInstaller();
// SHA-1 thumbprint of the publisher's certificate ("AB:CD:..."), as a setting holds it.
std::wstring publisherThumbprint();
// A copy of the signed installer with one byte of its code changed.
std::string tamperedInstallerBytes();

}  // namespace upgradertest
