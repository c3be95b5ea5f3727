#include "crashrpt/MiniDumpWriter.h"

#include <windows.h>

namespace {

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, int, const void*, const void*, const void*);
typedef BOOL(WINAPI* SymInitializeFn)(HANDLE, PCSTR, BOOL);

// The dump helper's exception record, declared here to keep the dump helper's header out.
#pragma pack(push, 4)
struct DumpExceptionInfo
{
    DWORD threadId;
    EXCEPTION_POINTERS* exceptionPointers;
    BOOL clientPointers;
};
#pragma pack(pop)

template <typename Fn>
Fn helperFunction(HMODULE helper, const char* name)
{
    return helper ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(helper, name))) : nullptr;
}

MiniDumpWriteDumpFn loadHelper()
{
    HMODULE helper = LoadLibraryW(L"dbghelp.dll");
    // A helper that finds the process already set up writes the dump from the module list alone; one that does
    // not sets it up itself for each dump, reading the symbols of every module, and drops it again.
    if (SymInitializeFn initialise = helperFunction<SymInitializeFn>(helper, "SymInitialize"))
        initialise(GetCurrentProcess(), nullptr, FALSE);
    return helperFunction<MiniDumpWriteDumpFn>(helper, "MiniDumpWriteDump");
}

MiniDumpWriteDumpFn readyHelper()
{
    static const MiniDumpWriteDumpFn writeDump = loadHelper();
    return writeDump;
}

} // namespace

void MiniDumpWriter::prepare()
{
    readyHelper();
}

bool MiniDumpWriter::write(const std::wstring& path, const CrashReportContent& content)
{
    MiniDumpWriteDumpFn writeDump = readyHelper();
    if (!writeDump)
        return false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DumpExceptionInfo info = {content.threadId, content.exception, FALSE};
    const int MiniDumpNormal = 0;
    BOOL ok = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                        content.exception ? &info : nullptr, nullptr, nullptr);
    CloseHandle(file);
    if (!ok)
        DeleteFileW(path.c_str());
    return ok != FALSE;
}
