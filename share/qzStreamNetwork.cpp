/*
 * Sends requests through the base client and collects the reply body in memory or in a chosen
 * file. The body hooks pick the target by whether m_bodyFile is empty, and m_haveBody records
 * whether a complete body exists. getBodyStream opens one reader on that body and keeps it until
 * the next request or setBodyFile drops it. The free functions test the connection, recognise and
 * unpack gzip data, and copy streams to disk.
 */
#include "share/qzStreamNetwork.h"

#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"

#include <windows.h>
#include <wininet.h>
#include <zlib.h>

#include <cstring>

namespace {

void logLine(int line, const std::string& text)
{
    CErrLog::Write(qzGetLogString("File msg: %s line: %d - ", ".\\qzStreamNetwork", line) + text);
}

std::string formEncode(const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Going through unsigned char keeps bytes above 127 from giving a negative index into hex:
    // byte 0xE9 becomes %E9.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

bool isLoopbackHost(std::wstring host)
{
    // Cuts the port, so localhost:8080 becomes localhost; a bracketed address is left whole
    // because its own colons would be mistaken for the port's.
    size_t colon = host.rfind(L':');
    if (colon != std::wstring::npos && host.find(L']') == std::wstring::npos)
        host = host.substr(0, colon);
    if (_wcsicmp(host.c_str(), L"localhost") == 0 || host == L"[::1]")
        return true;
    return host.compare(0, 4, L"127.") == 0;
}

} // namespace

void qzStreamNetwork::addVariable(const char* name, const char* value)
{
    // A variable without a name is ignored, while a null value is sent as an empty one.
    if (name && *name)
        m_variables.emplace_back(name, value ? value : "");
}

std::string qzStreamNetwork::formBody() const
{
    std::string body;
    for (const auto& variable : m_variables) {
        if (!body.empty())
            body.push_back('&');
        body += formEncode(variable.first) + "=" + formEncode(variable.second);
    }
    return body;
}

std::string qzStreamNetwork::withScheme(const char* url)
{
    std::string address = url ? url : "";
    if (address.find("://") == std::string::npos)
        address = "http://" + address;
    return address;
}

int qzStreamNetwork::httpGet(const char* url)
{
    m_stream.reset();
    return finish(request("GET", withScheme(url).c_str(), nullptr, nullptr));
}

int qzStreamNetwork::httpPost(const char* url, const std::string* body)
{
    m_stream.reset();
    // A caller's own body replaces the form, so the stored variables are not sent with it.
    if (body)
        return finish(request("POST", withScheme(url).c_str(), body, "application/octet-stream"));
    std::string form = formBody();
    return finish(request("POST", withScheme(url).c_str(), &form, "application/x-www-form-urlencoded"));
}

int qzStreamNetwork::finish(int status)
{
    // Windows refuses to delete a file that the runtime still has open, so both the reader and,
    // below, the writer are closed before DeleteFileW.
    m_stream.reset();
    // Zero counts as failure and discards the body; with any other status the body stays readable.
    if (status == 0) {
        m_haveBody = false;
        // No half-written file is left behind.
        if (!m_bodyFile.empty()) {
            m_out.close();
            DeleteFileW(m_bodyFile.c_str());
        }
    }
    return status;
}

void qzStreamNetwork::setBodyFile(const char* utf8Path)
{
    m_stream.reset();
    m_bodyFile = convertUtf8ToWstring(utf8Path);
}

unsigned long long qzStreamNetwork::wireCap() const
{
    return m_bodyFile.empty() ? qzNetwork::wireCap() : MaxFileBodyBytes;
}

unsigned long qzStreamNetwork::defaultTransferDeadlineMs() const
{
    return m_bodyFile.empty() ? qzNetwork::defaultTransferDeadlineMs() : FileTransferDeadlineMs;
}

bool qzStreamNetwork::beginBody()
{
    // Cleared before anything can fail, so a body from the previous request is not offered as the
    // new one.
    m_haveBody = false;
    m_written = 0;
    if (m_bodyFile.empty())
        return qzNetwork::beginBody();
    m_out.close();
    // Wipes the error state left by an earlier transfer, or by closing a stream that had no file
    // open.
    m_out.clear();
    m_out.open(m_bodyFile.c_str(), std::ios::binary | std::ios::trunc);
    if (!m_out) {
        logLine(__LINE__, "The body file could not be opened: " + convertWstringToUtf8(m_bodyFile));
        return false;
    }
    return true;
}

bool qzStreamNetwork::appendBody(const char* data, size_t size)
{
    if (m_bodyFile.empty())
        return qzNetwork::appendBody(data, size);
    // Tested before the write, so a chunk that would pass the limit is refused whole and the file
    // stays within it.
    if (m_written + size > MaxFileBodyBytes) {
        fail("The reply is larger than allowed for a file.");
        return false;
    }
    m_out.write(data, static_cast<std::streamsize>(size));
    m_written += size;
    return static_cast<bool>(m_out);
}

bool qzStreamNetwork::endBody()
{
    if (m_bodyFile.empty()) {
        m_haveBody = true;
        return qzNetwork::endBody();
    }
    m_out.close();
    // Closing writes out what is still buffered, so a full disk may show only now; the state is
    // therefore read after the close.
    bool ok = !m_out.fail();
    m_haveBody = ok;
    return ok;
}

std::istream* qzStreamNetwork::getBodyStream()
{
    // Repeated calls share one reader, so its read position carries over from one call to the
    // next.
    if (m_stream)
        return m_stream.get();
    if (!m_bodyFile.empty()) {
        if (!m_haveBody)
            return nullptr;
        auto file = std::make_unique<std::ifstream>(m_bodyFile.c_str(), std::ios::binary);
        if (!*file)
            return nullptr;
        m_stream = std::move(file);
    } else {
        if (!m_haveBody)
            return nullptr;
        // The string stream takes its own copy of m_body.
        m_stream = std::make_unique<std::istringstream>(m_body, std::ios::binary);
    }
    return m_stream.get();
}

bool checkIfConnectToInternet()
{
    std::wstring host = convertUtf8ToWstring(CCfgFile::serverUrl(""));
    const size_t afterScheme = host.find(L"://");
    if (afterScheme != std::wstring::npos)
        host = host.substr(afterScheme + 3);
    host = host.substr(0, host.find(L'/'));
    if (!host.empty() && isLoopbackHost(host))
        return true;
    DWORD flags = 0;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

bool isZipStream(std::istream& in)
{
    std::streampos start = in.tellg();
    unsigned char magic[2] = {0, 0};
    in.read(reinterpret_cast<char*>(magic), 2);
    bool zip = in.gcount() == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    // Reading fewer than two bytes sets the fail state, in which seekg would not move; it has to
    // be cleared before the position is restored.
    in.clear();
    in.seekg(start);
    return zip;
}

bool gunZipStream(std::istream& in, std::ofstream& out)
{
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib accept only the gzip format and verify the trailer's
    // checksum and length before it reports Z_STREAM_END.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    char input[16384];
    char output[16384];
    unsigned long long produced = 0;
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
        in.read(input, sizeof(input));
        std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        stream.next_in = reinterpret_cast<Bytef*>(input);
        stream.avail_in = static_cast<uInt>(got);
        // One input block can expand to many output blocks, so the output buffer is refilled until
        // the input is used up.
        while (ok && stream.avail_in > 0 && result != Z_STREAM_END) {
            stream.next_out = reinterpret_cast<Bytef*>(output);
            stream.avail_out = sizeof(output);
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) {
                ok = false;
                break;
            }
            size_t count = sizeof(output) - stream.avail_out;
            // Counts unpacked bytes before writing them, so a small input that expands enormously
            // stops at the limit instead of filling the disk.
            produced += count;
            if (produced > qzStreamNetwork::MaxFileBodyBytes)
                ok = false;
            else
                out.write(output, static_cast<std::streamsize>(count));
        }
    }
    inflateEnd(&stream);
    // Input that runs out before Z_STREAM_END is a truncated stream and fails, as does an empty
    // one.
    ok = ok && result == Z_STREAM_END && static_cast<bool>(out);
    // Pushes buffered data out now, so that a late write error is seen by the return value.
    out.flush();
    if (!ok)
        logLine(__LINE__, "The compressed stream is broken, incomplete or too large.");
    return ok && static_cast<bool>(out);
}

bool gunzipBuffer(const std::string& in, std::string& out, size_t maxBytes)
{
    out.clear();
    z_stream stream = {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    char output[16384];
    int result = Z_OK;
    // Each round yields at most 16384 bytes: a 40000-byte result takes rounds of 16384, 16384 and
    // 7232.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(output);
        stream.avail_out = sizeof(output);
        result = inflate(&stream, Z_NO_FLUSH);
        size_t count = sizeof(output) - stream.avail_out;
        if (out.size() + count > maxBytes) {
            // Any code but Z_STREAM_END would do here; it makes the checks below clear the output
            // and return false.
            result = Z_MEM_ERROR;
            break;
        }
        out.append(output, count);
        // With the input used up and nothing produced, another round could not progress; a
        // truncated buffer leaves here as a failure.
        if (result == Z_BUF_ERROR || (result == Z_OK && count == 0 && stream.avail_in == 0))
            break;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        out.clear();
    return result == Z_STREAM_END;
}

bool writeFile(const char* utf8Path, std::istream& in, bool binary)
{
    if (!utf8Path || !*utf8Path)
        return false;
    std::wstring path = convertUtf8ToWstring(utf8Path);
    std::ofstream out(path.c_str(), binary ? (std::ios::binary | std::ios::trunc) : std::ios::trunc);
    if (!out)
        return false;
    char buffer[16384];
    while (in) {
        in.read(buffer, sizeof(buffer));
        // The last, short read sets the fail state but still delivers bytes, so the count decides
        // what is written: 20000 bytes arrive as 16384 and 3616.
        std::streamsize got = in.gcount();
        if (got > 0)
            out.write(buffer, got);
    }
    // Closing flushes the last data, so the check must follow it, and the file must be closed
    // before it can be deleted.
    out.close();
    if (out.fail()) {
        DeleteFileW(path.c_str());
        return false;
    }
    return true;
}
