#pragma once
// Writes one report folder: crashinfo.txt, a minidump when the dump helper offers one, and the added files.
#include "crashrpt/CrashReportSettings.h"

class CrashReportFolder
{
public:
    // The new folder's path (ending in "\\"), empty on failure.
    static std::wstring write(const CrashReportSettings& settings, const CrashReportContent& content);
    // Copies a file into a written folder and names it in the description; false when it could not be copied.
    static bool addFile(const std::wstring& folder, const CrashReportFile& file);
    // Keeps the newest `keep` report folders and deletes the rest.
    static void pruneOld(const std::wstring& reportsFolder, size_t keep);
    // Report folders, oldest first.
    static std::vector<std::wstring> listReports(const std::wstring& reportsFolder);
    static bool removeFolder(const std::wstring& folder);
    // Removes the reports a process began and never finished (it was ended while writing): a report is
    // either complete or gone. One still being written holds its WritingMarkerName file open and stays.
    static void removeUnfinished(const std::wstring& reportsFolder);

    static const size_t MaxReports = 20;
    static const unsigned long long MaxCopiedFileBytes = 2ull * 1024 * 1024;
    static const wchar_t* const InfoFileName;
    static const wchar_t* const DumpFileName;
    static const wchar_t* const UploadedMarkerName;
    static const wchar_t* const WritingMarkerName;
    // A folder changed more recently than this may not hold its writing marker yet.
    static const unsigned long UnfinishedAgeMs = 10000;
};
