#pragma once
// Sends report folders as one multipart POST each, with binary parts.
#include "crashrpt/CrashReportSettings.h"

#include <atomic>

class qzNetwork;

class CrashReportUploader
{
public:
    // True when the server took the report (status 200); the folder is then marked as sent.
    // `network` may be aborted from another thread while the upload runs.
    static bool upload(const CrashReportSettings& settings, const std::wstring& reportFolder, qzNetwork& network);
    // Folders without the sent marker, oldest first.
    static std::vector<std::wstring> pendingReports(const std::wstring& reportsFolder);
    // The multipart body of a folder (capped at MaxUploadBytes) and its boundary.
    static bool buildBody(const CrashReportSettings& settings, const std::wstring& reportFolder, std::string& body,
                          std::string& boundary);

    static const size_t MaxUploadBytes = 8u * 1024u * 1024u;
};
