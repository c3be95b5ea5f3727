/*
 * Converts the UTF-8 text to wide characters and passes it to CErrLog with the source name, line
 * and code; an empty text goes as a null pointer.
 */
#include "manager/data/ManagerLog.h"
#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"
#include "toolkit/qzException.h"

void managerLog(const char* sourcePath, int line, const std::string& utf8Text, unsigned long code)
{
    const std::wstring text = convertUtf8ToWstring(utf8Text);
    CErrLog::Write(qzSourceFileName(sourcePath).c_str(), line, code, text.empty() ? nullptr : text.c_str());
}
