// The model numbers devices report (a K name is "K" and its number) and the classes they fall
// into. The one table of them: both drivers and the device API name models only through it.
#pragma once
#include <cstdint>

namespace qv {

inline constexpr int32_t kModelK08 = 8;
inline constexpr int32_t kModelK09 = 9;
inline constexpr int32_t kModelK20 = 20;
inline constexpr int32_t kModelK21 = 21;
inline constexpr int32_t kModelK57 = 57;
inline constexpr int32_t kModelK58 = 58;
inline constexpr int32_t kModelK59 = 59;
inline constexpr int32_t kModelK61 = 61;
inline constexpr int32_t kModelK63 = 63;
inline constexpr int32_t kModelK64 = 64;
inline constexpr int32_t kModelK65 = 65;
inline constexpr int32_t kModelK66 = 66;
inline constexpr int32_t kModelK67 = 67;
inline constexpr int32_t kModelK68 = 68;
inline constexpr int32_t kModelK69 = 69;
inline constexpr int32_t kModelK71 = 71;
inline constexpr int32_t kModelK74 = 74;
inline constexpr int32_t kModelK77 = 77;
inline constexpr int32_t kModelK78 = 78;
inline constexpr int32_t kModelK92 = 92;
inline constexpr int32_t kModelK93 = 93;
inline constexpr int32_t kModelK94 = 94;
inline constexpr int32_t kModelK95 = 95;

// The 700 series is numbered, not named: every model from 700 to 799 is a time clock.
inline constexpr int32_t kFirstClockSeriesModel = 700;
inline constexpr int32_t kLastClockSeriesModel = 799;

// Time-and-attendance clocks.
constexpr bool IsClockModel(int32_t model) {
  return (model >= kFirstClockSeriesModel && model <= kLastClockSeriesModel) || model == kModelK63 ||
         model == kModelK68 || model == kModelK20 || model == kModelK21;
}
// Canteen consumption terminals.
constexpr bool IsMealModel(int32_t model) {
  return model == kModelK09 || model == kModelK69 || model == kModelK57 || model == kModelK94;
}
// Door-access controllers.
constexpr bool IsDoorModel(int32_t model) { return model == kModelK59 || model == kModelK95; }

}  // namespace qv
