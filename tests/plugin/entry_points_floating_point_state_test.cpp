// The entry points that compute, called in every floating-point state a renderer may run in:
// other rounding modes, flush-to-zero, denormals-are-zero, traps but inexact unmasked on
// either unit, the x87 unit cut to 24-bit precision, flags already set. Each call gives the
// bits of the default state, hands back both control words exactly and every flag that was
// set (the samplers' own included), adds no flag but inexact, and traps on nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/exact_cases.h"
#include "tests/support/float_traps.h"
#include "tests/support/settings_editor.h"
#include "tests/support/vael_dll.h"
#include "tests/support/window_watcher.h"

namespace vael {
namespace {

constexpr std::uint32_t kDefaultMxcsr = 0x1F80;
constexpr std::uint32_t kInexactFlag = 0x0020;

// A renderer's state, its x87 control word given as bits cleared from and set in the
// process's own (whatever the C runtime set up).
struct StateCase {
  const char* name;
  std::uint16_t x87Cleared, x87Set, x87Flags;
  std::uint32_t mxcsr;

  FloatState Float() const {
    static const std::uint16_t processX87Control = CurrentFloatState().x87Control;
    return {static_cast<std::uint16_t>((processX87Control & ~x87Cleared) | x87Set), x87Flags,
            mxcsr};
  }
};

void PrintTo(const StateCase& state, std::ostream* out) { *out << state.name; }

// x87 control: 0x0D the invalid, zero-divide and overflow masks; 0x033F all six masks and the
// precision (24 bits when clear), 0x031F the same but the inexact mask. SSE: 0x6000 rounding,
// 0x8000 flush-to-zero, 0x0040 denormals-are-zero, 0x1F80 the masks (0x1000 inexact's), 0x003F
// the flags. Inexact stays masked wherever SSE traps are unmasked: a renderer that unmasked it
// would trap at its own first rounding.
// clang-format off
const StateCase kStates[] = {
    {"Default", 0, 0, 0, kDefaultMxcsr},
    {"TowardZero", 0, 0, 0, 0x7F80},
    {"Down", 0, 0, 0, 0x3F80},
    {"Up", 0, 0, 0, 0x5F80},
    {"FlushToZero", 0, 0, 0, 0x9F80},
    {"DenormalsAreZero", 0, 0, 0, 0x1FC0},
    {"FlushAndDenormalsAreZero", 0, 0, 0, 0x9FC0},
    {"InvalidZeroDivideOverflowUnmasked", 0x000D, 0, 0, 0x1180},
    {"X87SinglePrecisionEveryTrapUnmasked", 0x033F, 0, 0, kDefaultMxcsr},
    {"FlagsAlreadySet", 0, 0, 0x003F, 0x1FBF},
    {"UpFlushingEverythingButInexactUnmasked", 0x031F, 0, 0, 0xD07F},
};
// clang-format on

// Runs call in the state and checks what it hands back.
void CallIn(const StateCase& state, const char* what, const std::function<void()>& call) {
  const FloatState before = state.Float();
  FloatState after;
  {
    const RendererFloatState renderer(before);
    call();
    after = CurrentFloatState();
  }
  EXPECT_EQ(after.x87Control, before.x87Control) << what << ": x87 control word";
  EXPECT_EQ(after.x87Flags, before.x87Flags) << what << ": x87 flags";
  EXPECT_EQ(after.mxcsr | kInexactFlag, before.mxcsr | kInexactFlag)
      << what << std::hex << ": SSE control and flags 0x" << after.mxcsr;
  EXPECT_EQ(after.mxcsr & before.mxcsr, before.mxcsr) << what << ": a flag that was set is lost";
}

constexpr std::uint32_t kSource = 0x5EED5EEDu;
constexpr std::uint32_t kUntouched = 0u;

DllShaded ShadeIn(const StateCase& state, float a, float b, std::array<float, 3> colour,
                  HMODULE module = VaelDll()) {
  DllShaded shaded;
  CallIn(state, "_ExternalTextureProcedure", [&] { shaded = ShadeChosen(a, b, colour, module); });
  return shaded;
}

void StartupIn(const StateCase& state, const std::string& text) {
  CallIn(state, "_ExternalTextureStartup", [&] { LoadIntoDll(text.c_str()); });
}

// The points that the samplers are handed, as bits.
std::vector<std::uint32_t> sampledPoints;

void VAEL_CDECL RecordPoint(float x, float y, float z, float* result) {
  for (float coordinate : {x, y, z})
    sampledPoints.push_back(std::bit_cast<std::uint32_t>(coordinate));
  *result = 0.5f;
}
constexpr HostSamplerFunctions kRecordingSamplers = {RecordPoint, RecordPoint};

// The table of cases on and next to ties, subnormal colours, a weight of 2^-128 and a
// coverage beyond the float range: loaded and shaded in the state.
void ExpectSamplesGiveTheExactBits(const StateCase& state) {
  for (const ExactSampleCase& c : kExactSampleCases) {
    SCOPED_TRACE(c.what);
    StartupIn(state, ExactParameterText(c.Parameters()));
    const DllShaded shaded = ShadeIn(state, c.Value(c.a), c.Value(c.b), c.Surface());
    EXPECT_EQ(shaded.touched, c.touched);
    EXPECT_EQ(shaded.colour, c.shaded);
  }
}

void ExpectMorphsGiveTheExactFields(const StateCase& state) {
  for (const ExactMorphCase& c : kExactMorphCases) {
    SCOPED_TRACE(c.what);
    StartupIn(state, ExactParameterText(c.Start()));
    CallIn(state, "_ExternalTextureMorph",
           [&] { EXPECT_EQ(CallMorph(c.TargetText().c_str(), c.Value(c.t)), 1u); });
    const DllShaded shaded = ShadeIn(state, 0.0f, 1.0f, {200.0f, 100.0f, 50.0f});
    ASSERT_TRUE(shaded.touched);
    EXPECT_EQ(shaded.colour, c.morphed);
  }
}

// Subnormal numbers in the string are read as they are, and a coverage of 0 paints them.
void ExpectStartupReadsSubnormalNumbersExactly(const StateCase& state) {
  StartupIn(state, "#1 1 1 0.2 0.8 1e-40 -1e-44 3e-39");
  const DllShaded shaded = ShadeIn(kStates[0], 0.0f, 1.0f, {200.0f, 100.0f, 50.0f});
  const std::array<std::uint32_t, 3> cloud = {0x000116C2u, 0x80000007u, 0x0020AAC8u};
  EXPECT_EQ(shaded.colour, cloud);
}

// 1 / 0.2 rounded to nearest, on every axis and for both samplers.
void ExpectSamplersGetThePointScaledToNearest(const StateCase& state) {
  StartupIn(state, "# 1 1 1 0.2 0.8 120 128 128");
  sampledPoints.clear();
  float colour[3] = {200.0f, 100.0f, 50.0f};
  std::uint32_t destination = kUntouched;
  CallIn(state, "_ExternalTextureProcedure", [&] {
    CallProcedure(1.0f, 1.0f, 1.0f, colour, &kSource, &destination, &kRecordingSamplers);
  });
  EXPECT_EQ(sampledPoints, std::vector<std::uint32_t>(6, 0x40A00000u));
}

// What an edit leaves: the string handed back, the set as shading shows it, and the red
// channel that a coverage of 0 paints.
struct Edited {
  std::string text;
  Fingerprint shading;
  std::uint32_t red;
  bool operator==(const Edited&) const = default;
};

void PrintTo(const Edited& edited, std::ostream* out) { *out << '"' << edited.text << '"'; }

// 0.1 is not a float, 1e-40 is subnormal as a float, and the red channel read from the string
// is subnormal too.
Edited EditIn(const StateCase& state) {
  PrivateVael vael;
  HostLedger ledger;
  char* result = nullptr;
  CallIn(state, "_SetExternalParameters", [&] {
    result = vael.Edit(ledger.Adopt("# 1 1 1 0.2 0.8 1e-40 128 128"), ledger, [](HWND dialog) {
      if (dialog == nullptr) return;
      SetControlText(dialog, IDC_X_SCALE, "0.1");
      SetControlText(dialog, IDC_SHARPNESS, "1e-40");
      PressButton(dialog, IDOK);
    });
  });
  return {result != nullptr ? result : "(null)", DllFingerprint(vael.module()),
          ShadeChosen(0.0f, 1.0f, {200.0f, 100.0f, 50.0f}, vael.module()).colour[0]};
}

void ExpectEditingStoresWhatTheDefaultStateStores(const StateCase& state) {
  const Edited expected = EditIn(kStates[0]);
  EXPECT_EQ(expected.text, "# 0.10 1.00 1.00 0.20 0.00 0.00 128.00 128.00");
  EXPECT_EQ(expected.red, 0x000116C2u);
  EXPECT_EQ(EditIn(state), expected);
}

// One test per state, so that the table costs one program start per state.
class RendererState : public testing::TestWithParam<StateCase> {
 protected:
  void SetUp() override { ASSERT_NE(VaelDll(), nullptr); }
};

TEST_P(RendererState, EveryEntryPointGivesTheDefaultStatesBitsAndHandsTheStateBack) {
  {
    SCOPED_TRACE("start-up and shading");
    ExpectSamplesGiveTheExactBits(GetParam());
  }
  {
    SCOPED_TRACE("morph");
    ExpectMorphsGiveTheExactFields(GetParam());
  }
  {
    SCOPED_TRACE("subnormal numbers at start-up");
    ExpectStartupReadsSubnormalNumbersExactly(GetParam());
  }
  {
    SCOPED_TRACE("the scaled point");
    ExpectSamplersGetThePointScaledToNearest(GetParam());
  }
  {
    SCOPED_TRACE("editing");
    ExpectEditingStoresWhatTheDefaultStateStores(GetParam());
  }
}

// A sampler that overflows, as the renderer's own code may: in the usual state the flag it
// raises is still set when the call returns, whether the fast path shades the sample (an
// ordinary surface) or the general path does (a subnormal channel).
void VAEL_CDECL OverflowingSample(float, float, float, float* result) {
  volatile float big = 3e38f;
  *result = big * 10.0f > 0 ? 0.5f : 0.25f;
}
constexpr HostSamplerFunctions kOverflowingSamplers = {OverflowingSample, OverflowingSample};
constexpr std::uint32_t kOverflowFlag = 0x0008;

TEST(RendererSamplers, FlagsTheSamplersRaiseAreHandedBack) {
  LoadIntoDll("# 1 1 1 0.2 0.8 120 128 128");
  for (const std::array<float, 3> surface :
       {std::array<float, 3>{200.0f, 100.0f, 50.0f}, std::array<float, 3>{1e-40f, 100.0f, 50.0f}}) {
    std::uint32_t after = 0;
    std::uint32_t destination = kUntouched;
    float colour[3] = {surface[0], surface[1], surface[2]};
    {
      const RendererFloatState renderer({CurrentFloatState().x87Control, 0, kDefaultMxcsr});
      CallProcedure(1.0f, 2.0f, 3.0f, colour, &kSource, &destination, &kOverflowingSamplers);
      after = CurrentFloatState().mxcsr;
    }
    EXPECT_EQ(destination, kSource) << "surface red " << surface[0];
    EXPECT_EQ(after & kOverflowFlag, kOverflowFlag) << "surface red " << surface[0] << std::hex
                                                    << ": MXCSR came back as 0x" << after;
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, RendererState, testing::ValuesIn(kStates),
                         [](const testing::TestParamInfo<StateCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vael
