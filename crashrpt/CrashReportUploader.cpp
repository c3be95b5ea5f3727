/*
 * Packs a report folder into one multipart body, posts it and marks the folder when the server
 * answers 200. buildBody orders and collects the files within the size cap, upload sends the
 * result, and pendingReports finds finished folders that still lack the marker. The marker file is
 * the only record of a sent report, so an upload that fails for whatever reason leaves the folder
 * pending.
 */
#include "crashrpt/CrashReportUploader.h"

#include "crashrpt/CrashReportFolder.h"
#include "share/CErrLog.h"
#include "share/ShareEnv.h"
#include "share/Utf8StringRet.h"
#include "share/qzNetwork.h"

#include <algorithm>

namespace {

// Reads a whole file or fails; a file above maxBytes is refused, not cut. An empty file succeeds
// even when maxBytes is 0.
bool readAll(const std::wstring& path, std::string& bytes, size_t maxBytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && static_cast<unsigned long long>(size.QuadPart) <= maxBytes;
    if (ok) {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        // The empty case is tested first because there is nothing to read, and a short read counts
        // as failure.
        ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

std::string textPart(const std::string& boundary, const char* name, const std::string& value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// A quote or line break in a file name would end the quoted header value early, so these become
// underscores.
std::string quotedName(const std::string& name)
{
    std::string out;
    for (char c : name)
        out.push_back((c == '"' || c == '\r' || c == '\n') ? '_' : c);
    return out;
}

// The description first, the dump last: when the cap is reached the smaller, more useful files are in.
int partOrder(const std::wstring& name)
{
    if (name == CrashReportFolder::InfoFileName)
        return 0;
    if (name == CrashReportFolder::DumpFileName)
        return 2;
    return 1;
}

} // namespace

bool CrashReportUploader::buildBody(const CrashReportSettings& settings, const std::wstring& reportFolder,
                                    std::string& body, std::string& boundary)
{
    std::vector<std::wstring> names;
    // Leaves out the sent marker, which is bookkeeping and not part of the report.
    for (const std::wstring& name : qzshare::namesInFolder(reportFolder, L"*", false))
        if (name != CrashReportFolder::UploadedMarkerName)
            names.push_back(name);
    if (names.empty())
        return false;
    // A stable sort keeps the added files, which all rank 1, in the order they were listed.
    std::stable_sort(names.begin(), names.end(),
                     [](const std::wstring& a, const std::wstring& b) { return partOrder(a) < partOrder(b); });

    // This is the value for the Content-Type header. In the body each use puts two more dashes in
    // front, and the last one also gets two behind.
    boundary = "----qzCrashReport" + std::to_string(GetTickCount()) + std::to_string(GetCurrentProcessId());
    body = textPart(boundary, "appname", convertWstringToUtf8(settings.appName));
    body += textPart(boundary, "appversion", convertWstringToUtf8(settings.appVersion));
    size_t fileIndex = 0;
    for (const std::wstring& name : names) {
        std::string bytes;
        // Keeps 512 bytes back for the part's header and the closing boundary, and checks first so
        // that the subtraction cannot wrap. With 8388000 bytes already in the body, 96 remain for
        // the next file.
        size_t room = MaxUploadBytes > body.size() + 512 ? MaxUploadBytes - body.size() - 512 : 0;
        // A file that is too big or unreadable is skipped rather than ending the loop, since a
        // smaller one after it may still fit.
        if (!readAll(reportFolder + name, bytes, room))
            continue;
        // The index grows only for files that are included, so the part names run file0, file1 and
        // so on without gaps.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file" + std::to_string(fileIndex++) +
                "\"; filename=\"" + quotedName(convertWstringToUtf8(name)) +
                "\"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n";
        body += bytes;
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    // Without one file the result is false, although body and boundary have been filled by then.
    return fileIndex > 0;
}

bool CrashReportUploader::upload(const CrashReportSettings& settings, const std::wstring& reportFolder,
                                 qzNetwork& network)
{
    if (settings.url.empty())
        return false;
    std::string body, boundary;
    if (!buildBody(settings, reportFolder, body, boundary))
        return false;
    int status = network.httpPost(convertWstringToUtf8(settings.url).c_str(), body,
                                  ("multipart/form-data; boundary=" + boundary).c_str());
    if (status != 200) {
        CErrLog::Write(qzGetLogString("File msg: %s line: %d - ", ".\\CrashReportUploader", __LINE__) +
                       "The crash report was not taken, status " + std::to_string(status));
        return false;
    }
    // Written only after the server's answer. If this write fails, the upload still counts as done
    // but the report stays pending and is sent again at a later start.
    qzshare::writeFileBytes(reportFolder + CrashReportFolder::UploadedMarkerName, std::string(), false);
    return true;
}

std::vector<std::wstring> CrashReportUploader::pendingReports(const std::wstring& reportsFolder)
{
    std::vector<std::wstring> pending;
    for (const std::wstring& folder : CrashReportFolder::listReports(reportsFolder)) {
        // A folder without its description may still be in the middle of being written, so it is
        // not offered for upload.
        bool complete = GetFileAttributesW((folder + CrashReportFolder::InfoFileName).c_str()) != INVALID_FILE_ATTRIBUTES;
        bool sent = GetFileAttributesW((folder + CrashReportFolder::UploadedMarkerName).c_str()) != INVALID_FILE_ATTRIBUTES;
        if (complete && !sent)
            pending.push_back(folder);
    }
    return pending;
}
