/*
 * Supplies the installers and the publisher's thumbprint to the updater tests, as paths or
 * contents of files in the folder of the test programs.
 */
#include "tests/upgrader/UpgraderFixtures.h"

#include "tests/support/TestEnvironment.h"

#include <stdexcept>

namespace upgradertest {

std::wstring signedInstaller()
{
    return qztest::binPath(L"upgrader_test_installer_signed.exe");
}

std::wstring strangerInstaller()
{
    return qztest::binPath(L"upgrader_test_installer_stranger.exe");
}

std::wstring unsignedInstaller()
{
    return qztest::binPath(L"upgrader_standin_installer.exe");
}

std::wstring oldInstaller()
{
    return qztest::binPath(L"upgrader_test_installer_old.exe");
}

std::wstring bareInstaller()
{
    return qztest::binPath(L"upgrader_test_installer_bare.exe");
}

// Line breaks at the end are cut, as they would become part of the setting. An unreadable file
// gives an empty text, which the program tests' setPublisher takes as no pin.
std::wstring publisherThumbprint()
{
    const auto text = qztest::readFile(qztest::binPath(L"upgrader_test_publisher.txt"));
    if (!text)
        return std::wstring();
    std::string line = *text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return qztest::widen(line);
}

// XOR with a value other than zero is certain to change the byte. A file of 0x500 bytes or fewer
// is returned as it is.
std::string tamperedInstallerBytes()
{
    std::string bytes = qztest::readFile(signedInstaller()).value_or(std::string());
    if (bytes.size() > 0x500)
        bytes[0x480] ^= 0x5a;  // inside the code, well before the signature
    return bytes;
}

}  // namespace upgradertest
