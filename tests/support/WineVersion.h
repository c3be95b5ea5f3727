#pragma once
// Wine's per-program Windows version: while this object lives, Wine reports
// `version` ("winxp", "vista", "win7", ...) to programs of the file name
// `programFileName` (e.g. L"standinshell-1a2b.exe"), leaving the prefix-wide
// version alone. Use a file name of its own per test (a copy of the program),
// since tests in parallel share the prefix. No effect on Windows itself.
#include <string>

namespace qztest {

class ScopedWineVersion {
public:
    ScopedWineVersion(std::wstring programFileName, const std::wstring& version);
    ~ScopedWineVersion();
    ScopedWineVersion(const ScopedWineVersion&) = delete;
    ScopedWineVersion& operator=(const ScopedWineVersion&) = delete;

    bool applied() const { return applied_; }

private:
    std::wstring key_;
    bool applied_ = false;
};

}  // namespace qztest
