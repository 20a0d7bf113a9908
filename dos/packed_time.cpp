#include "dos/packed_time.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace dos {

namespace {

// localtime_r reads the zone once; tzset again only when TZ changes, as mktime would notice.
// mktime itself reloads the zone on every call: a look-up of the zone file each time.
void FollowZoneChanges() {
  static std::mutex mutex;
  static bool followed = false;
  static std::optional<std::string> lastZone;  // TZ when tzset last ran, none when unset
  std::lock_guard<std::mutex> lock(mutex);
  const char* zone = std::getenv("TZ");
  std::optional<std::string> current;
  if (zone != nullptr) current = zone;
  if (followed && current == lastZone) return;
  tzset();
  lastZone = std::move(current);
  followed = true;
}

long OffsetAt(time_t moment) {
  tm local{};
  return localtime_r(&moment, &local) != nullptr ? local.tm_gmtoff : 0;
}

// mktime's answer for a local time of unknown daylight saving time. Each local time is read with
// the offset of the day before and of the day after, which agree but where the offset changes. A
// time the change repeats takes its first moment; one it skips is read with the earlier offset.
time_t LocalToEpoch(tm local) {
  FollowZoneChanges();
  constexpr time_t kDay = 86400;
  const time_t asUtc = timegm(&local);  // also carries fields past their range over, as mktime
  const long before = OffsetAt(asUtc - kDay);
  const long after = OffsetAt(asUtc + kDay);
  const time_t early = asUtc - before;
  const time_t late = asUtc - after;
  const bool earlyHolds = OffsetAt(early) == before;
  const bool lateHolds = OffsetAt(late) == after;
  if (earlyHolds && lateHolds) return std::min(early, late);
  return lateHolds ? late : early;
}

}  // namespace

uint32_t PackTime(time_t seconds) {
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  int year = local.tm_year + 1900;
  if (year < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
  if (year > 2107) return 0xFF9FBF7Du;           // 2107-12-31 23:59:58
  uint32_t date =
      static_cast<uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  uint32_t time = static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

tm PackedLocalTime(uint32_t packed) {
  const uint32_t date = packed >> 16;
  const uint32_t time = packed & 0xFFFF;
  tm local{};
  local.tm_year = static_cast<int>(date >> 9) + 80;
  local.tm_mon = static_cast<int>((date >> 5) & 0x0F);
  local.tm_mday = static_cast<int>(date & 0x1F);
  if (local.tm_mon > 0) --local.tm_mon;
  if (local.tm_mday == 0) local.tm_mday = 1;
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 0x3F);
  local.tm_sec = static_cast<int>((time & 0x1F) * 2);
  local.tm_isdst = -1;
  return local;
}

time_t UnpackTime(uint32_t packed) { return LocalToEpoch(PackedLocalTime(packed)); }

}  // namespace dos
