/*
 * Adds the session's running time to one database row per day. The caller passes the whole session
 * time on each call, and only the part not yet credited to the stored day is added, so repeated
 * calls do not count time twice. Nothing is recorded until init has opened the database, and the
 * stored day moves on only through changeTheKeyIfNeeded.
 */
#include "share/qzStatistic.h"

#include "share/qzDataLog.h"
#include <windows.h>

qzStatistic::qzStatistic() = default;

qzStatistic::~qzStatistic() = default;

std::string qzStatistic::currentDay() const
{
    if (!m_dayOverride.empty())
        return m_dayOverride;
    // The Win32 clock: the secure CRT time calls are missing from Windows XP's runtime.
    SYSTEMTIME local;
    GetLocalTime(&local);
    char text[16];
    wsprintfA(text, "%04u%02u%02u", local.wYear, local.wMonth, local.wDay);
    return text;
}

void qzStatistic::setDayForTest(const std::string& day)
{
    m_dayOverride = day;
}

bool qzStatistic::init()
{
    if (m_db)
        return m_db->isOpen();
    m_db.reset(new qzDatabase());
    m_day = currentDay();
    if (m_db->open(qzDatabase::defaultPath()) != EDOR_OK) {
        QZ_DATA_LOG("Usage time is not recorded: the library database is not available.");
        return false;
    }
    return true;
}

void qzStatistic::addLastUpTime(unsigned long milliseconds)
{
    if (!m_db || !m_db->isOpen())
        return;
    // With 7000 ms in the session and 5000 before today, today is 2000; if 1500 is already
    // credited, 500 is added.
    unsigned long today = milliseconds > m_sessionBeforeToday ? milliseconds - m_sessionBeforeToday : 0;
    if (today <= m_creditedToday)
        return;
    long long delta = static_cast<long long>(today - m_creditedToday);
    qzSqlStatement add(*m_db, "INSERT INTO usage(day, ms) VALUES(?, ?)"
                              " ON CONFLICT(day) DO UPDATE SET ms = ms + excluded.ms");
    // A failed write leaves the credit unchanged, so the next call tries the same time again.
    if (add.bind(m_day).bind(delta).run())
        m_creditedToday = today;
}

void qzStatistic::changeTheKeyIfNeeded()
{
    std::string day = currentDay();
    if (day == m_day)
        return;
    // Only credited time moves to the old day; time since the last successful addLastUpTime will
    // count for the new one.
    m_sessionBeforeToday += m_creditedToday;
    m_creditedToday = 0;
    m_day = day;
}

std::string qzStatistic::getOldUsingTimeStr(bool closedDaysOnly)
{
    if (!m_db || !m_db->isOpen())
        return std::string();
    std::string text;
    // Binding 0 makes the first condition true for each row, so the day limit applies only when 1
    // is bound.
    qzSqlStatement read(*m_db, "SELECT day, ms FROM usage WHERE ? = 0 OR day < ? ORDER BY day");
    read.bind(closedDaysOnly ? 1 : 0).bind(currentDay());
    while (read.step())
        text += read.columnText(0) + ":" + std::to_string(read.columnInt64(1) / 1000) + ";";
    return text;
}

void qzStatistic::clearOldUsingTimeLog()
{
    if (!m_db || !m_db->isOpen())
        return;
    qzSqlStatement clear(*m_db, "DELETE FROM usage WHERE day < ?");
    clear.bind(currentDay()).run();
}
