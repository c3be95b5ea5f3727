/*
 * Checks the verdict on a pack from its signature and the configured publisher's thumbprint. Each
 * case builds a verifier with one thumbprint and has it judge one file, so that a single condition
 * differs from the accepted pack. A second test covers the normal form in which thumbprints are
 * compared.
 */
#include "upgrader/PackVerifier.h"

#include "tests/support/TestEnvironment.h"
#include "tests/upgrader/UpgraderFixtures.h"

#include <gtest/gtest.h>

namespace {

using Result = PackVerifier::Result;

TEST(PackVerifierTest, TrustsOnlyAnIntactPackOfTheConfiguredPublisher)
{
    qztest::TestEnvironment env;
    const std::wstring publisher = upgradertest::publisherThumbprint();
    // With an empty thumbprint the cases would end in NoPublisherConfigured, so the test stops
    // here.
    ASSERT_FALSE(publisher.empty()) << "the build writes the publisher's thumbprint";
    const std::wstring tampered = env.writeFile(L"tampered.exe", upgradertest::tamperedInstallerBytes());

    const struct {
        const char* name;
        std::wstring path;
        std::wstring thumbprint;
        Result expected;
    } cases[] = {
        {"signed by the publisher", upgradertest::signedInstaller(), publisher, Result::Trusted},
        {"thumbprint in another form", upgradertest::signedInstaller(),
         L" " + PackVerifier::normaliseThumbprint(publisher) + L" ", Result::Trusted},
        {"signed by someone else", upgradertest::strangerInstaller(), publisher, Result::WrongPublisher},
        {"not signed", upgradertest::unsignedInstaller(), publisher, Result::BadSignature},
        {"changed after signing", tampered, publisher, Result::BadSignature},
        {"missing file", env.path(L"none.exe"), publisher, Result::BadSignature},
        {"no publisher configured", upgradertest::signedInstaller(), L"", Result::NoPublisherConfigured},
        {"malformed thumbprint", upgradertest::signedInstaller(), L"1234", Result::NoPublisherConfigured},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring detail;
        // The detail text is output of verify and is printed when the verdict differs.
        EXPECT_EQ(c.expected, PackVerifier(c.thumbprint).verify(c.path, detail)) << qztest::narrow(detail);
    }
}

TEST(PackVerifierTest, NormalisesThumbprints)
{
    // Separators and whitespace, tabs included, drop out and letters become lower case.
    EXPECT_EQ(L"1d4e10af", PackVerifier::normaliseThumbprint(L"1D:4E:10:AF"));
    EXPECT_EQ(L"1d4e10af", PackVerifier::normaliseThumbprint(L" 1d 4e\t10 af "));
}

}  // namespace
