// Test helper: a second process on the library file.
//   hold <readyFile>: commits widget "committed", then saves "uncommitted" inside a bracket, writes readyFile
//                     and waits to be killed.
//   write <count> <startedFile> <doneFile>: writes startedFile once the library is open, then saves count widgets
//                     named "child <i>", one bracket each; writes doneFile with the number of saves that failed.
#include "share/Utf8StringRet.h"
#include "share/qzEmbedWidget.h"
#include "share/qzLibrary.h"

#include <windows.h>
#include <fstream>
#include <string>

namespace {

void writeText(const std::wstring& path, const std::string& text)
{
    std::string temp = convertWstringToUtf8(path) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << text;
    }
    MoveFileExA(temp.c_str(), convertWstringToUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool saveWidget(qzLibrary& library, const std::string& name)
{
    AutoCleanComInterface<qzEmbedWidget> widget(library.createNewEmbedWidget());
    widget->setName(name.c_str());
    widget->setEmbedCode("<b>child</b>");
    AutoCleanComInterface<qzIWidget> previous;
    return widget->save(previous, false) && widget->getDatabaseID() > 0;
}

int hold(const std::wstring& readyFile)
{
    qzLibrary library;
    if (!library.initialize(ELR_HOST))
        return 2;
    if (!saveWidget(library, "committed"))
        return 3;
    library.beginDatabase();
    saveWidget(library, "uncommitted");
    writeText(readyFile, "ready");
    Sleep(INFINITE);  // the test kills this process here
    return 0;
}

int write(int count, const std::wstring& startedFile, const std::wstring& doneFile)
{
    qzLibrary library;
    if (!library.initialize(ELR_HOST))
        return 2;
    writeText(startedFile, "started");
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        library.beginDatabase();
        if (!saveWidget(library, "child " + std::to_string(i)))
            ++failures;
        if (!library.commitDatabase())
            ++failures;
    }
    writeText(doneFile, std::to_string(failures));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"hold" && argc == 3)
        return hold(argv[2]);
    if (mode == L"write" && argc == 5)
        return write(_wtoi(argv[2]), argv[3], argv[4]);
    return 1;
}
