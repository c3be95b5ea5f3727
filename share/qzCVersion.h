#pragma once
// A four-part version number a.b.c.d; the empty version is lower than every other.
#include <string>

class qzCVersion
{
public:
    qzCVersion() = default;
    qzCVersion(unsigned a, unsigned b, unsigned c, unsigned d);
    // Parsed like convertVersionFromStr.
    explicit qzCVersion(const wchar_t* text);

    // Up to four dot-separated decimal parts at the start of the text: "0.9.6.1800.exe" -> 0.9.6.1800,
    // "1735-BETA" -> 1735.0.0.0, no leading digit -> empty.
    static qzCVersion convertVersionFromStr(const char* text);

    bool isEmpty() const { return m_empty; }
    bool operator<(const qzCVersion& other) const;
    bool operator==(const qzCVersion& other) const;
    bool operator!=(const qzCVersion& other) const { return !(*this == other); }
    // "a.b.c.d", "" when empty.
    std::string getStr() const;
    // Sets the last part (the build number); an empty version becomes 0.0.0.n.
    void setSvnVN(unsigned n);
    unsigned part(int index) const { return (index >= 0 && index < 4) ? m_parts[index] : 0; }

private:
    unsigned m_parts[4] = {0, 0, 0, 0};
    bool m_empty = true;
};
