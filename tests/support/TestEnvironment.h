#pragma once
// Isolation of one test: a fresh data folder and a unique instance token that
// share's seams pick up (QZSHARE_ROOT, QZSHARE_INSTANCE), inherited by children.
#include <optional>
#include <string>

namespace qztest {

// Sets (or with nothing, removes) an environment variable of this process and
// restores the previous value at scope end.
class ScopedEnvVar {
public:
    ScopedEnvVar(const std::wstring& name, const std::optional<std::wstring>& value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> previous_;
};

std::optional<std::wstring> getEnv(const std::wstring& name);

class TestEnvironment {
public:
    // Creates %TEMP%\qzt-<pid>-<n>-<ticks> and points QZSHARE_ROOT at it;
    // QZSHARE_INSTANCE becomes a token unique to this environment.
    TestEnvironment();
    // Restores both variables; removes the folder unless the running gtest test
    // has failed (then it stays for inspection) or keep() was called.
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    const std::wstring& root() const { return root_; }
    const std::wstring& instance() const { return instance_; }
    // root + "\" + relative (no file system access).
    std::wstring path(const std::wstring& relative) const;
    // Creates root\relative (with parents) and returns its full path.
    std::wstring makeFolder(const std::wstring& relative) const;
    // A folder whose path holds a space, e.g. root\"with space"\name.
    std::wstring makeFolderWithSpace(const std::wstring& name = L"bin dir") const;
    // Writes bytes to root\relative (parents created); returns the full path.
    std::wstring writeFile(const std::wstring& relative, const std::string& bytes) const;
    void keep() { keep_ = true; }

private:
    std::wstring root_;
    std::wstring instance_;
    ScopedEnvVar rootVar_;
    ScopedEnvVar instanceVar_;
    bool keep_ = false;
};

// Folder of the running test executable; programs under test lie beside it.
std::wstring binDir();
// binDir() + "\" + fileName.
std::wstring binPath(const std::wstring& fileName);
// %TEMP% without a trailing backslash.
std::wstring tempDir();
// Creates a folder and its parents; true when it exists afterwards.
bool makeDirs(const std::wstring& path);
// Removes a folder with everything in it; true when it is gone.
bool removeTree(const std::wstring& path);
bool fileExists(const std::wstring& path);
std::optional<std::string> readFile(const std::wstring& path);

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& wide);

}  // namespace qztest
