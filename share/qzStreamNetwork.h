#pragma once
// The HTTP client with form variables and a body that may go to a file, as a stream.
#include "share/qzNetwork.h"
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class qzStreamNetwork : public qzNetwork
{
public:
    // Added to the form that httpPost(url, nullptr) sends (application/x-www-form-urlencoded).
    void addVariable(const char* name, const char* value);
    void clearVariables() { m_variables.clear(); }
    // An address without a scheme gets "http://".
    int httpGet(const char* url);
    int httpPost(const char* url, const std::string* body);
    // The body of later requests goes to this file (UTF-8 path) instead of memory; empty = memory.
    void setBodyFile(const char* utf8Path);
    // The last body, from the file or from memory; null when there is none.
    std::istream* getBodyStream();

    static constexpr unsigned long long MaxFileBodyBytes = 256ull * 1024ull * 1024ull;
    // Enough for the largest file at about 75 KB/s.
    static constexpr unsigned long FileTransferDeadlineMs = 60ul * 60ul * 1000ul;

protected:
    bool beginBody() override;
    bool appendBody(const char* data, size_t size) override;
    bool endBody() override;
    unsigned long long wireCap() const override;
    unsigned long defaultTransferDeadlineMs() const override;

private:
    int finish(int status);
    std::string formBody() const;
    static std::string withScheme(const char* url);

    std::vector<std::pair<std::string, std::string>> m_variables;
    std::wstring m_bodyFile;
    std::ofstream m_out;
    unsigned long long m_written = 0;
    bool m_haveBody = false;
    std::unique_ptr<std::istream> m_stream;
};

// True when the server host is a loopback address, else the system's connected state.
bool checkIfConnectToInternet();
// Gzip magic at the current position; the position is restored.
bool isZipStream(std::istream& in);
// Inflates a gzip stream into the file; false on a broken or oversized stream.
bool gunZipStream(std::istream& in, std::ofstream& out);
// Copies the stream from its current position to a new file (UTF-8 path).
bool writeFile(const char* utf8Path, std::istream& in, bool binary);
// Inflates a gzip buffer (capped at maxBytes); false on a broken or oversized buffer.
bool gunzipBuffer(const std::string& in, std::string& out, size_t maxBytes);
