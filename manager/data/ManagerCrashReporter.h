#pragma once
// The manager's use of the crash reporter: installation, reports asked for after an exception, worker threads.
#include <string>

class ManagerCrashReporter
{
public:
    // false when the reporter could not be installed; error gets its text.
    static bool install(std::wstring& error);
    static void uninstall();
    // A report without an exception record, and the program goes on.
    static void generateErrorReport();
    // Worker threads call it; one still leaving at exit may do so after the application object is gone.
    static void installOnThread(bool install);
    // Logs the exception being handled (call it inside a catch block) and reports it.
    static void logAndReportCurrentException(const char* file, int line);
};
