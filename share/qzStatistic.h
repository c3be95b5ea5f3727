#pragma once
// Usage time per day, kept in the library database so the desktop program writes while the updater reads.
// The constructor touches nothing (objects of this class are built during static initialisation).
#include "share/qzDatabase.h"
#include <memory>
#include <string>

class qzStatistic
{
public:
    qzStatistic();
    ~qzStatistic();

    bool init();
    // The whole time of this session so far, in milliseconds.
    void addLastUpTime(unsigned long milliseconds);
    // Called hourly: when the day has changed, the time so far stays with the old day.
    void changeTheKeyIfNeeded();
    // "YYYYMMDD:seconds;..." for the closed days (or every day), oldest first; "" when there are none.
    std::string getOldUsingTimeStr(bool closedDaysOnly);
    // Forgets the closed days.
    void clearOldUsingTimeLog();

    // Test seam: the day key to use instead of today's ("" restores the clock).
    void setDayForTest(const std::string& day);

private:
    std::string currentDay() const;

    std::unique_ptr<qzDatabase> m_db;
    std::string m_day;
    std::string m_dayOverride;
    unsigned long m_sessionBeforeToday = 0;
    unsigned long m_creditedToday = 0;
};
