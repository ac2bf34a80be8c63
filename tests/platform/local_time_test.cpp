// The remembered local-time conversion against localtime_r itself, second by second around
// every zone change of a year and around the local New Year, in zones with daylight saving
// (north and south, a half-hour shift) and with a quarter-hour offset. The zones are POSIX
// rule texts, so no zone files are needed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "platform/log.h"

namespace qv::platform {
namespace {

using Clock = std::chrono::system_clock;

// Sets TZ for the test's life and restores it.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneScope() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

std::tm Direct(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

Clock::time_point At(std::time_t t) { return Clock::from_time_t(t); }

void ExpectSame(std::time_t t, const std::string& where) {
  const std::tm want = Direct(t);
  // Twice, and once within the second: the second call is the remembered one.
  for (const auto at : {At(t), At(t), At(t) + std::chrono::milliseconds(999)}) {
    const std::tm got = LocalTime(at);
    const std::string what = where + " at " + std::to_string(t);
    EXPECT_EQ(got.tm_year, want.tm_year) << what;
    EXPECT_EQ(got.tm_mon, want.tm_mon) << what;
    EXPECT_EQ(got.tm_mday, want.tm_mday) << what;
    EXPECT_EQ(got.tm_hour, want.tm_hour) << what;
    EXPECT_EQ(got.tm_min, want.tm_min) << what;
    EXPECT_EQ(got.tm_sec, want.tm_sec) << what;
    EXPECT_EQ(got.tm_isdst, want.tm_isdst) << what;
    EXPECT_EQ(got.tm_gmtoff, want.tm_gmtoff) << what;
  }
}

// The instants of 2024 (UTC 2023-12-30 .. 2025-01-02) where the offset or the local year
// changes, found with localtime_r in quarter hours and narrowed to the second.
std::vector<std::time_t> Edges() {
  const std::time_t from = 1703894400;  // 2023-12-30 00:00 UTC
  const std::time_t to = 1735776000;    // 2025-01-02 00:00 UTC
  std::vector<std::time_t> edges;
  const auto differs = [](std::time_t a, std::time_t b) {
    const std::tm x = Direct(a), y = Direct(b);
    return x.tm_gmtoff != y.tm_gmtoff || x.tm_year != y.tm_year;
  };
  for (std::time_t t = from; t < to; t += 900) {
    if (!differs(t, t + 900)) continue;
    std::time_t lo = t, hi = t + 900;  // differs(lo, hi); find the first second of the new side
    while (hi - lo > 1) {
      const std::time_t mid = lo + (hi - lo) / 2;
      (differs(lo, mid) ? hi : lo) = mid;
    }
    edges.push_back(hi);
  }
  return edges;
}

TEST(LocalTime, MatchesLocaltimeAroundZoneChangesAndNewYear) {
  struct Zone {
    const char* rule;
    size_t edges;  // offset changes in 2024 and the New Years of 2024 and 2025
  };
  const Zone zones[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", 4},        // Central Europe
      {"EST5EDT,M3.2.0,M11.1.0", 4},            // North America, east
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", 4},      // Australia, south-east: summer at New Year
      {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", 4},  // a half-hour shift
      {"NPT-5:45", 2},                          // a quarter-hour offset, no shift
  };
  std::time_t unused_second = 1000;
  for (const Zone& zone : zones) {
    ZoneScope scope(zone.rule);
    // A second no comparison uses: whatever the thread remembered from the last zone goes.
    LocalTime(At(unused_second++));
    const std::vector<std::time_t> edges = Edges();
    EXPECT_EQ(edges.size(), zone.edges) << zone.rule;
    for (const std::time_t edge : edges) {
      // Forward over the edge, then back over it, then a jump of an hour each way.
      for (std::time_t t = edge - 3; t <= edge + 2; ++t) ExpectSame(t, zone.rule);
      for (std::time_t t = edge + 2; t >= edge - 3; --t) ExpectSame(t, zone.rule);
      ExpectSame(edge - 3600, zone.rule);
      ExpectSame(edge + 3600, zone.rule);
      ExpectSame(edge - 1, zone.rule);
    }
  }
}

// The formatted stamp reads the same conversion.
TEST(LocalTime, TimestampUsesTheLocalDate) {
  ZoneScope scope("NPT-5:45");
  LocalTime(At(999));
  // 2024-12-31 18:15:00 UTC is 2025-01-01 00:00:00 in a zone 5:45 ahead.
  EXPECT_EQ(FormatTimestamp(At(1735668900 - 1)), "2024-12-31 23:59:59");
  EXPECT_EQ(FormatTimestamp(At(1735668900)), "2025-01-01 00:00:00");
  EXPECT_EQ(FormatTimestamp(At(1735668900 - 1)), "2024-12-31 23:59:59");
}

}  // namespace
}  // namespace qv::platform
