/*
 * Maps a file into memory and walks its headers down to the fixed version information, without
 * loading it as a program. The way leads from the DOS header to the NT headers and the section
 * table, then through three levels of the resource tree to the data entry and the version block.
 * Offsets in the tree count from the start of the resource directory, but the data entry holds an
 * address of the loaded image, which the section table has to translate. A structure that does not
 * fit in the file comes back as null and ends the search.
 */
#include "upgrader/PackVersion.h"

#include <cstring>

namespace {

const WORD kVersionType = 16;  // RT_VERSION
const DWORD kFixedSignature = 0xFEEF04BD;

// A read-only view of the whole file; every offset into it is checked against its size.
class FileView {
public:
    explicit FileView(HANDLE file)
    {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
            return;
        mapping_ = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping_)
            bytes_ = static_cast<const BYTE*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
        // Set only once the view exists: while the size is 0, at gives null for a request of one
        // element or more.
        if (bytes_)
            size_ = static_cast<size_t>(size.QuadPart);
    }
    ~FileView()
    {
        if (bytes_)
            UnmapViewOfFile(bytes_);
        if (mapping_)
            CloseHandle(mapping_);
    }
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    bool mapped() const { return bytes_ != nullptr; }
    template <typename T>
    const T* at(size_t offset, size_t count = 1) const
    {
        // Dividing the rest, instead of multiplying the count, cannot overflow. In a file of 100
        // bytes, offset 96 leaves room for one DWORD; a count of 2 gives null.
        if (offset > size_ || count > (size_ - offset) / sizeof(T))
            return nullptr;
        return reinterpret_cast<const T*>(bytes_ + offset);
    }

private:
    HANDLE mapping_ = nullptr;
    const BYTE* bytes_ = nullptr;
    size_t size_ = 0;
};

struct Sections {
    const IMAGE_SECTION_HEADER* first = nullptr;
    WORD count = 0;

    // The file offset of an address of the loaded image; false when no section holds it.
    bool fileOffset(DWORD rva, size_t& offset) const
    {
        for (WORD i = 0; i < count; ++i) {
            const IMAGE_SECTION_HEADER& s = first[i];
            // Only bytes present in the file count, not the part filled with zeros at load time.
            // With virtual address 0x5000, raw size 0x800 and raw pointer 0x3000, address 0x5120
            // gives offset 0x3120, and 0x5800 is not found.
            const DWORD extent = s.SizeOfRawData;
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent) {
                offset = static_cast<size_t>(s.PointerToRawData) + (rva - s.VirtualAddress);
                return true;
            }
        }
        return false;
    }
};

// The first entry of a resource directory (by id when one is asked for); its offset within the section.
bool directoryEntry(const FileView& view, size_t base, size_t directory, int id, DWORD& target)
{
    const auto* dir = view.at<IMAGE_RESOURCE_DIRECTORY>(base + directory);
    if (!dir)
        return false;
    const size_t count = static_cast<size_t>(dir->NumberOfNamedEntries) + dir->NumberOfIdEntries;
    // The entries follow the directory header directly; asking for the whole table at once checks
    // it against the file size before the loop.
    const auto* entries = view.at<IMAGE_RESOURCE_DIRECTORY_ENTRY>(base + directory + sizeof(*dir), count);
    if (!entries)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const bool named = (entries[i].Name & 0x80000000u) != 0;
        // A negative id takes the first entry of either kind. The top bit of Name marks a string
        // name, whose other bits are an offset and must not be compared with an id.
        if (id < 0 || (!named && (entries[i].Name & 0xFFFFu) == static_cast<DWORD>(id))) {
            target = entries[i].OffsetToData;
            return true;
        }
    }
    return false;
}

bool subdirectory(DWORD entry, size_t& offset)
{
    // The top bit tells a further directory from a data entry; without it the tree is shallower
    // than needed and the search fails.
    if (!(entry & 0x80000000u))
        return false;
    offset = entry & 0x7FFFFFFFu;
    return true;
}

bool fixedInfo(const FileView& view, size_t offset, DWORD size, VS_FIXEDFILEINFO& info)
{
    // VS_VERSIONINFO: three WORDs, the key "VS_VERSION_INFO" and its terminator, padding to 32 bits, the value.
    static const wchar_t kKey[] = L"VS_VERSION_INFO";
    // Rounds 6 + 32 bytes up to a multiple of 4: 41 with its two lowest bits cleared is 40.
    const size_t valueAt = (6 + sizeof(kKey) + 3) & ~size_t(3);
    const WORD* header = view.at<WORD>(offset, 3);
    if (!header || size < valueAt + sizeof(info) || header[1] < sizeof(info))
        return false;
    const wchar_t* key = view.at<wchar_t>(offset + 6, sizeof(kKey) / sizeof(wchar_t));
    const auto* value = view.at<VS_FIXEDFILEINFO>(offset + valueAt);
    if (!key || std::memcmp(key, kKey, sizeof(kKey)) != 0 || !value || value->dwSignature != kFixedSignature)
        return false;
    info = *value;
    return true;
}

bool readFixedInfo(const FileView& view, VS_FIXEDFILEINFO& info)
{
    const auto* dos = view.at<IMAGE_DOS_HEADER>(0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew < 0)
        return false;
    const size_t ntAt = static_cast<size_t>(dos->e_lfanew);
    const auto* nt = view.at<IMAGE_NT_HEADERS32>(ntAt);
    // Only 32-bit images pass: the 64-bit optional header has another layout, and its directories
    // would be read from the wrong place. The directory count must reach past the resource entry
    // before that entry is used.
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC ||
        nt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_RESOURCE)
        return false;
    Sections sections;
    sections.count = nt->FileHeader.NumberOfSections;
    // The section table begins where the optional header ends by its stated size, which need not
    // be the size of the structure.
    sections.first = view.at<IMAGE_SECTION_HEADER>(
        ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader, sections.count);
    const IMAGE_DATA_DIRECTORY& resources = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    size_t base = 0;
    if (!sections.first || !resources.VirtualAddress || !sections.fileOffset(resources.VirtualAddress, base))
        return false;

    DWORD entry = 0;
    size_t names = 0, languages = 0;
    // Type, then name, then language; the language's entry is the data itself.
    if (!directoryEntry(view, base, 0, kVersionType, entry) || !subdirectory(entry, names) ||
        !directoryEntry(view, base, names, -1, entry) || !subdirectory(entry, languages) ||
        !directoryEntry(view, base, languages, -1, entry) || (entry & 0x80000000u))
        return false;
    const auto* data = view.at<IMAGE_RESOURCE_DATA_ENTRY>(base + entry);
    size_t offset = 0;
    return data && sections.fileOffset(data->OffsetToData, offset) && fixedInfo(view, offset, data->Size, info);
}

}  // namespace

bool PackVersion::read(HANDLE file, qzCVersion& version, std::string& problem)
{
    FileView view(file);
    if (!view.mapped()) {
        problem = "the pack could not be read, error " + std::to_string(GetLastError());
        return false;
    }
    VS_FIXEDFILEINFO info = {};
    if (!readFixedInfo(view, info)) {
        problem = "the pack holds no version resource";
        return false;
    }
    // Each DWORD holds two parts, the higher one first: 0x00010002 and 0x00030004 give 1, 2, 3, 4.
    version = qzCVersion(HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS), HIWORD(info.dwFileVersionLS),
                         LOWORD(info.dwFileVersionLS));
    return true;
}
