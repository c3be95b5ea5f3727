// shelltap.dll as a file: it must export exactly the three entry points deskhub takes by name, and load in a
// foreign process, so it may import nothing but system libraries.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace {

// Reads a 32-bit PE file from its raw bytes, without loading it. The constructor checks both
// signatures and leaves nt_ null when one fails, which valid() reports. The two listing methods
// find their table through directoryOffset(), translate each address in it with offsetOf(), and
// read through at() and text(), which check the offset against the file size. Offset 0 means "not
// found" throughout, as the DOS header lies there and no table can.
class PeImage
{
public:
    explicit PeImage(std::string bytes) : bytes_(std::move(bytes))
    {
        const auto* dos = at<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return;
        nt_ = at<IMAGE_NT_HEADERS32>(dos->e_lfanew);
        if (nt_ && nt_->Signature != IMAGE_NT_SIGNATURE)
            nt_ = nullptr;
    }

    bool valid() const { return nt_ != nullptr; }

    // Only exports that have a name are listed; one exported by ordinal alone has no entry in this
    // table.
    std::vector<std::string> exportNames() const
    {
        std::vector<std::string> names;
        const size_t offset = directoryOffset(IMAGE_DIRECTORY_ENTRY_EXPORT);
        const auto* exports = offset ? at<IMAGE_EXPORT_DIRECTORY>(offset) : nullptr;
        if (!exports)
            return names;
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            // AddressOfNames leads to an array of addresses, each leading to a name, so every name
            // takes two translations.
            const auto* nameRva = at<DWORD>(offsetOf(exports->AddressOfNames) + i * sizeof(DWORD));
            if (nameRva)
                names.push_back(text(offsetOf(*nameRva)));
        }
        return names;
    }

    std::vector<std::string> importedLibraries() const
    {
        std::vector<std::string> libraries;
        size_t offset = directoryOffset(IMAGE_DIRECTORY_ENTRY_IMPORT);
        // The table carries no count: a descriptor whose Name is 0 ends it. The loop also stops
        // where a descriptor would reach past the end of the file.
        for (const IMAGE_IMPORT_DESCRIPTOR* entry; offset && (entry = at<IMAGE_IMPORT_DESCRIPTOR>(offset))
                                                    && entry->Name;
             offset += sizeof(IMAGE_IMPORT_DESCRIPTOR))
            libraries.push_back(text(offsetOf(entry->Name)));
        return libraries;
    }

private:
    template <typename T>
    const T* at(size_t offset) const
    {
        return offset + sizeof(T) <= bytes_.size() ? reinterpret_cast<const T*>(bytes_.data() + offset) : nullptr;
    }

    size_t directoryOffset(int entry) const
    {
        return valid() ? offsetOf(nt_->OptionalHeader.DataDirectory[entry].VirtualAddress) : 0;
    }

    // Turns an address in the loaded image into a position in the file, since sections lie
    // elsewhere on disk. With a section at address 0x3000 and raw data at 0x1200, 0x3010 becomes
    // 0x1210. It reads nt_ unchecked, so call it only on a valid image.
    size_t offsetOf(DWORD rva) const
    {
        const auto* section = IMAGE_FIRST_SECTION(nt_);
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i, ++section) {
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
                return rva - section->VirtualAddress + section->PointerToRawData;
        }
        return 0;
    }

    std::string text(size_t offset) const
    {
        // The copy ends at the first null byte, at the latest the one std::string keeps after its
        // data.
        return offset < bytes_.size() ? std::string(bytes_.c_str() + offset) : std::string();
    }

    std::string bytes_;
    // Points into bytes_, so it holds only while that buffer stays unchanged and in place.
    const IMAGE_NT_HEADERS32* nt_ = nullptr;
};

std::string lower(std::string name)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

TEST(ShellTapImage, ExportsExactlyTheThreeEntryPoints)
{
    const auto bytes = qztest::readFile(qztest::binPath(L"shelltap.dll"));
    ASSERT_TRUE(bytes);
    const PeImage image(*bytes);
    ASSERT_TRUE(image.valid());
    std::vector<std::string> names = image.exportNames();
    // The expected list is in sorted order too, so the order in the file plays no part.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"_InstallAltTabWinHook@0", "_InstallShellLatch@0",
                                               "_UninstallShellLatch@0"}));
}

TEST(ShellTapImage, ImportsOnlySystemLibraries)
{
    const auto bytes = qztest::readFile(qztest::binPath(L"shelltap.dll"));
    ASSERT_TRUE(bytes);
    const PeImage image(*bytes);
    ASSERT_TRUE(image.valid());
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",   "advapi32.dll",
                                          "shell32.dll",  "shlwapi.dll", "ole32.dll",  "comctl32.dll",
                                          "msvcrt.dll",   "version.dll", "oleaut32.dll"};
    const std::vector<std::string> imports = image.importedLibraries();
    // An empty list would let the loop below pass without checking anything.
    EXPECT_FALSE(imports.empty());
    for (const std::string& library : imports)
        EXPECT_TRUE(system.count(lower(library))) << library << " is not a system library";
}

TEST(ShellTapImage, EntryPointsResolveByTheirDecoratedNames)
{
    const HMODULE module = LoadLibraryW(qztest::binPath(L"shelltap.dll").c_str());
    ASSERT_NE(module, nullptr);
    for (const char* name : {"_InstallShellLatch@0", "_UninstallShellLatch@0", "_InstallAltTabWinHook@0"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // Uninstalling with nothing installed is always fine.
    const auto uninstall = reinterpret_cast<int(__stdcall*)()>(GetProcAddress(module, "_UninstallShellLatch@0"));
    ASSERT_NE(uninstall, nullptr);
    EXPECT_EQ(uninstall(), 1);
    FreeLibrary(module);
}

}  // namespace
