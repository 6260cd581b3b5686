// Packed DOS dates and times (local time, 2-second steps, 1980 to 2107) and
// the clock of the day.
#include "platform/dos/internal.h"

#include <time.h>

namespace dos {
namespace detail {

void PackTm(const std::tm& tm, uint16_t& time, uint16_t& date) {
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (1 << 5) | 1; // 1 January 1980, midnight
        time = 0;
        return;
    }
    if (year > 2107) {
        date = uint16_t((127 << 9) | (12 << 5) | 31);
        time = uint16_t((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec; // a leap second folds into :58
    time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (sec / 2));
}

} // namespace detail

void PackTime(std::time_t t, uint16_t& time, uint16_t& date) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        detail::PackTm(std::tm{}, time, date); // year 1900: the 1980 clamp
        return;
    }
    detail::PackTm(tm, time, date);
}

std::time_t UnpackTime(uint16_t time, uint16_t date) {
    std::tm tm{};
    tm.tm_year = (date >> 9) + 80;
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    // A zero month or day (an unset stamp) means the first one.
    if (tm.tm_mon < 0) tm.tm_mon = 0;
    if (tm.tm_mday == 0) tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

void Today(int& year, int& month, int& day, int& dayOfWeek) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    year = tm.tm_year + 1900;
    month = tm.tm_mon + 1;
    day = tm.tm_mday;
    dayOfWeek = tm.tm_wday; // 0 = Sunday, as DOS counts
}

void Now(int& hour, int& minute, int& second, int& hundredths) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    hour = tm.tm_hour;
    minute = tm.tm_min;
    second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    hundredths = int(ts.tv_nsec / 10000000);
}

} // namespace dos
