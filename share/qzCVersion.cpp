/*
 * Parses, compares and prints four-part versions. A separate empty state is what the parser
 * returns for text it cannot use, and both comparison operators test it before they look at the
 * parts.
 */
#include "share/qzCVersion.h"

#include "share/Utf8StringRet.h"

qzCVersion::qzCVersion(unsigned a, unsigned b, unsigned c, unsigned d) : m_parts{a, b, c, d}, m_empty(false) {}

qzCVersion::qzCVersion(const wchar_t* text)
{
    *this = convertVersionFromStr(convertWstringToUtf8(text).c_str());
}

qzCVersion qzCVersion::convertVersionFromStr(const char* text)
{
    qzCVersion version;
    if (!text)
        return version;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (*p < '0' || *p > '9')
            break;
        unsigned long long value = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            // The limit is checked after each digit, so the 64-bit value cannot wrap. 4294967296
            // makes the whole result empty, even when earlier parts were already stored.
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (value > 0xFFFFFFFFull)
                return qzCVersion();
        }
        version.m_parts[part] = static_cast<unsigned>(value);
        version.m_empty = false;
        // A dot continues only when a digit follows ("0.9.6.1800.exe" stops before "exe").
        if (*p != '.' || p[1] < '0' || p[1] > '9')
            break;
        // Leads to the next part. After the fourth one the loop ends instead, so "1.2.3.4.5" gives
        // 1.2.3.4.
        ++p;
    }
    return version;
}

bool qzCVersion::operator<(const qzCVersion& other) const
{
    if (m_empty || other.m_empty)
        return m_empty && !other.m_empty;
    for (int i = 0; i < 4; ++i)
        if (m_parts[i] != other.m_parts[i])
            return m_parts[i] < other.m_parts[i];
    return false;
}

bool qzCVersion::operator==(const qzCVersion& other) const
{
    if (m_empty || other.m_empty)
        return m_empty == other.m_empty;
    for (int i = 0; i < 4; ++i)
        if (m_parts[i] != other.m_parts[i])
            return false;
    return true;
}

std::string qzCVersion::getStr() const
{
    if (m_empty)
        return std::string();
    return std::to_string(m_parts[0]) + "." + std::to_string(m_parts[1]) + "." + std::to_string(m_parts[2]) + "." +
           std::to_string(m_parts[3]);
}

void qzCVersion::setSvnVN(unsigned n)
{
    m_parts[3] = n;
    m_empty = false;
}
