// The number tests' one comparison of the reader with another reading of the same text: the
// whole text read, and the same bits as the other reading, whichever library made it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <ios>
#include <string>

#include "core/number_text.h"

namespace vael {

template <typename Real>
void ExpectReadAs(const std::string& text, Real expected, const char* reader) {
  Real read = 0;
  ASSERT_EQ(ReadNumber(text.c_str(), read), text.c_str() + text.size()) << text;
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
      << text << ": read " << std::hexfloat << read << ", " << reader << " reads " << expected;
}

}  // namespace vael
