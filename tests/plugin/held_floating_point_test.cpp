// A renderer that runs with the invalid-operation and zero-divide traps unmasked, on both
// the x87 unit and SSE: no entry point may trap for any settings or quiet-NaN samples, and
// each must hand back the floating-point control state exactly as it found it. With overflow
// unmasked too, shading traps only where a result overflows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "tests/support/chosen_samplers.h"
#include "tests/support/float_traps.h"
#include "tests/support/vael_dll.h"
#include "tests/support/window_watcher.h"

namespace vael {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Samplers that return what the test chooses, NaN and infinities included.
class UnmaskedHost : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(VaelDll(), nullptr); }
  void ExpectControlKept(const char* after) {
    EXPECT_EQ(CurrentFloatControl(), traps_.unmasked()) << "control state changed by " << after;
  }
  UnmaskedFloatTraps traps_{UnmaskedFloatTraps::kInvalid | UnmaskedFloatTraps::kZeroDivide};
};

// Settings strings that divide by zero, overflow or meet infinities somewhere.
// clang-format off
const char* const kHostileSettings[] = {
    "# 0 0 0 0.2 0.8 120 128 128",           "# -0 1 +NAN 0 0 0 0 0",
    "# +INF -INF 1 +INF -INF +NAN -NAN 0",   "# 1 1 1 -0.5 0.5 120 128 128",
    "# 1e-45 1e-45 1e-45 1e-45 0 0 0 0",     "# 1e38 1e38 1e38 -1e38 1e38 3e38 -3e38 0",
    "# 1 1 1 -INF +INF 0 0 0",               "# 1 1 1 -1e38 1e-45 0 0 0",
    "# 1 1 1 0.2 0.8 120 128 128"};
// clang-format on

const float kHostileValues[] = {kNaN,  -kNaN, kInf,  -kInf,    0.0f,  -0.0f,
                                -1.0f, 0.5f,  1e30f, -3.4e38f, 1e-45f};

TEST_F(UnmaskedHost, ShadingNeverTrapsForAnySettingsOrSamples) {
  for (const char* settings : kHostileSettings) {
    LoadIntoDll(settings);
    ExpectControlKept("_ExternalTextureStartup");
    for (float a : kHostileValues)
      for (float b : kHostileValues)
        for (float point : {1.0f, 0.0f, kInf, kNaN, 3e38f}) {
          chosenSampleA = a;
          chosenSampleB = b;
          float colour[3] = {200, kInf, 0};
          const std::uint32_t source = 1;
          std::uint32_t destination = 0;
          ASSERT_EQ(
              CallProcedure(point, 1.0f, -2.0f, colour, &source, &destination, &kChosenSamplers),
              1u);
        }
    ExpectControlKept("_ExternalTextureProcedure");
  }
}

// Overflow unmasked as well, with samples whose results all stay finite: huge but finite
// colours and settings, quotients beyond a float (the sample is left alone), results just
// below the overflow edge. The guards must not overflow where the result does not.
struct FiniteResultCase {
  const char* settings;
  float coverage;
  float colour[3];
  float point;
};

TEST_F(UnmaskedHost, GuardsRaiseNoOverflowWhereTheResultDoesNotOverflow) {
  // clang-format off
  const FiniteResultCase cases[] = {
      {"# 1 1 1 0.2 0.8 120 128 128", 0.0f, {5.9e35f, 100.0f, 3.4e38f}, 1.0f},
      {"# 1 1 1 0.2 0.8 120 128 128", 0.5f, {3.4e38f, 3.4e38f, 3.4e38f}, 1.0f},
      {"# 1 1 1 0.2 0.8 3.4e38 3.4e38 3.4e38", 1.0f, {3.4e38f, -3.4e38f, 0.0f}, 1.0f},
      {"# 1 1 1 0.2 0.8 3.4e38 3.4e38 3.4e38", 0.5f, {3.4e38f, 3.4e38f, 3.4e38f}, 1.0f},
      {"# 1e-30 1 1 0.2 0.8 120 128 128", 0.5f, {200.0f, 100.0f, 50.0f}, 3e38f},
      {"# 1 1 1 -3e38 3e38 0 0 0", -1e38f, {1.0f, 2.0f, 3.0f}, 1.0f},
      // FLT_MAX + 2^-24 (FLT_MAX - (2^127 - 2^103)): 2^79 below the overflow edge.
      {"# 1 1 1 0.2 0.8 3.4028235e38 3.4028235e38 3.4028235e38", -0x1p-24f,
       {0x1.fffffep126f, 0x1.fffffep126f, 0x1.fffffep126f}, 1.0f},
  };
  // clang-format on
  const UnmaskedFloatTraps traps(UnmaskedFloatTraps::kInvalid | UnmaskedFloatTraps::kZeroDivide |
                                 UnmaskedFloatTraps::kOverflow);
  for (const FiniteResultCase& c : cases) {
    SCOPED_TRACE(c.settings);
    LoadIntoDll(c.settings);
    chosenSampleA = c.coverage;
    chosenSampleB = 1.0f;
    float colour[3] = {c.colour[0], c.colour[1], c.colour[2]};
    const std::uint32_t source = 1;
    std::uint32_t destination = 0;
    ASSERT_EQ(CallProcedure(c.point, 1.0f, -2.0f, colour, &source, &destination, &kChosenSamplers),
              1u);
    for (float channel : colour) EXPECT_TRUE(std::isfinite(channel));
  }
  EXPECT_EQ(CurrentFloatControl(), traps.unmasked()) << "control state changed by shading";
}

TEST_F(UnmaskedHost, MorphNeverTrapsForAnyFactor) {
  for (const char* from : kHostileSettings)
    for (const char* to : kHostileSettings)
      for (float t : {0.0f, 0.25f, 1.0f, -2.0f, kInf, kNaN, 1e38f}) {
        LoadIntoDll(from);
        ASSERT_EQ(CallMorph(to, t), 1u);
        ExpectControlKept("_ExternalTextureMorph");
      }
}

TEST_F(UnmaskedHost, StartupBoxAndCloseKeepTheControlState) {
  WindowWatcher watcher([] {
    if (HWND box = WaitForWindow("Parameter list missing", "#32770")) PressButton(box, IDOK);
  });
  EXPECT_EQ(CallStartup("missing hash"), 1u);
  ASSERT_TRUE(watcher.Join());
  ExpectControlKept("_ExternalTextureStartup with the box");
  CallClose();
  ExpectControlKept("_ExternalTextureClose");
}

}  // namespace

}  // namespace vael
