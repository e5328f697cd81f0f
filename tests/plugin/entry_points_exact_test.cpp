// The real DLL rounds band weights, blended channels and morphed fields once from their exact
// values: the table of cases on and next to ties (whose bits the native oracle test checks
// against exact arithmetic), loaded, morphed and shaded through the exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/exact_cases.h"
#include "tests/support/vael_dll.h"

namespace vael {
namespace {

class ExactRoundingThroughDll : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(VaelDll(), nullptr); }
};

TEST_F(ExactRoundingThroughDll, SamplesOnAndNextToTiesGiveTheExactResultsBits) {
  for (const ExactSampleCase& c : kExactSampleCases) {
    SCOPED_TRACE(c.what);
    LoadIntoDll(ExactParameterText(c.Parameters()).c_str());
    const DllShaded shaded = ShadeChosen(c.Value(c.a), c.Value(c.b), c.Surface());
    EXPECT_EQ(shaded.touched, c.touched);
    EXPECT_EQ(shaded.colour, c.shaded);
  }
}

// A coverage of 0 paints the cloud colour as it is: the morphed fields, bit for bit.
TEST_F(ExactRoundingThroughDll, MorphsOnAndNextToTiesGiveTheExactFieldsBits) {
  for (const ExactMorphCase& c : kExactMorphCases) {
    SCOPED_TRACE(c.what);
    LoadIntoDll(ExactParameterText(c.Start()).c_str());
    ASSERT_EQ(CallMorph(c.TargetText().c_str(), c.Value(c.t)), 1u);
    const DllShaded shaded = ShadeChosen(0.0f, 1.0f, {200.0f, 100.0f, 50.0f});
    ASSERT_TRUE(shaded.touched);
    EXPECT_EQ(shaded.colour, c.morphed);
  }
}

}  // namespace

}  // namespace vael
