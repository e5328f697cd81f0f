// The stand-in renderer run as a user runs it, under Wine with the real vael.dll: its preview
// shows the cloud colour over the lit surface only where the settings let the shader paint,
// comes out the same on any number of threads, every failure of any subcommand ends with a
// one-line message and the documented exit code, and no subcommand at all gives the help.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_program.h"

namespace {

// Worked out once, before any test runs. Every test passes it to --dll, and the failure table puts
// it in place of its "DLL" placeholder.
const std::string kDll = WindowsPath(VAEL_DLL_PATH);

// The number that the output line "..., N <label>" gives, or -1.
long long CountBefore(const std::string& output, const std::string& label) {
  // Only the first occurrence of the label counts. The leading space keeps a label from matching
  // inside a longer word.
  const std::size_t at = output.find(" " + label);
  if (at == std::string::npos) return -1;
  // The search starts just before the label's space, so it finds the space in front of the number.
  // For "..., 1234 samples shaded" the substring between the two spaces is "1234".
  const std::size_t start = output.find_last_of(' ', at - 1);
  // If the text between the spaces is not a number, std::stoll throws, and gtest reports an
  // uncaught exception instead of a value.
  return std::stoll(output.substr(start + 1, at - start - 1));
}

// A grey cube on a blue background, so that pure red can only come from the cloud colour.
const Rgb kBackground = {20, 40, 200};
// Appended after the fixed arguments by every preview that needs the grey-on-blue scene. The
// background here must stay equal to kBackground, because IsBackground compares against that
// constant.
const std::vector<std::string> kScene = {"--size",      "96x72",        "--surface",
                                         "180,180,180", "--background", "20,40,200"};
// Differs from kNoClouds only in the fourth and fifth numbers. Those are the two that kNoClouds's
// comment ties to threshold and sharpness, so cloud coverage decides where red appears.
constexpr const char* kRedClouds = "# 1.00 1.00 1.00 0.20 0.80 255.00 0.00 0.00";
// Every coverage is at least the threshold and none is below threshold + sharpness.
constexpr const char* kNoClouds = "# 1.00 1.00 1.00 -1.00 0.00 255.00 0.00 0.00";

// An exact match on all three channels, so any blending into the background pixel makes it fail.
bool IsBackground(const Rgb& p) {
  return p.r == kBackground.r && p.g == kBackground.g && p.b == kBackground.b;
}
// The red cloud colour with at most a tenth of the surface blended in.
bool IsCloud(const Rgb& p) { return p.r >= 220 && p.g <= 30 && p.b <= 30; }
// The grey surface as lit, untouched by the shader.
bool IsBareSurface(const Rgb& p) {
  // r above 40 rules out near-black pixels. Channels within 2 of one another let a red tint of
  // more than 2 disqualify the pixel. The background is excluded first, though it is not grey
  // anyway.
  return !IsBackground(p) && p.r > 40 && std::abs(p.r - p.g) <= 2 && std::abs(p.g - p.b) <= 2;
}
// Neither the background (20 against 40) nor a grey pixel passes. Only pixels the cloud colour has
// touched do.
bool IsReddish(const Rgb& p) { return p.r > p.g + 20; }

// One row of the preview table: a display name, the shader options appended last, and whether red
// clouds must appear.
struct PreviewCase {
  const char* name;
  std::vector<std::string> shaderArguments;
  bool clouds;
};

// gtest prints a parameter through this overload, so failure messages show the case name instead
// of raw bytes.
void PrintTo(const PreviewCase& preview, std::ostream* out) { *out << preview.name; }

class PreviewImage : public testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewImage, ShowsCloudColourOverLitSurfaceOnlyWhereShaderPaints) {
  const ScratchFile png(".png");
  // The output file comes first, then the scene, then the case's shader options. Later options
  // therefore never replace the scene.
  std::vector<std::string> arguments = {"preview", "--dll", kDll, "--out", png.path()};
  arguments.insert(arguments.end(), kScene.begin(), kScene.end());
  arguments.insert(arguments.end(), GetParam().shaderArguments.begin(),
                   GetParam().shaderArguments.end());
  const HostRun run = RunHost(arguments);
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  // A successful run reports the file it wrote and its size in pixels.
  EXPECT_NE(run.output.find(png.path()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("96x72 pixels"), std::string::npos) << run.output;

  const DecodedImage image = LoadImage(png.path());
  ASSERT_EQ(image.width, 96);
  ASSERT_EQ(image.height, 72);
  // The corners sit at indices 0, width-1, size-width and size-1. For 96x72 (6912 pixels) these
  // are 0, 95, 6816 and 6911. The cube must not reach any of them.
  for (const Rgb& corner : {image.pixels.front(), image.pixels[image.width - 1],
                            image.pixels[image.pixels.size() - image.width], image.pixels.back()})
    EXPECT_TRUE(IsBackground(corner)) << corner.r << ' ' << corner.g << ' ' << corner.b;

  const auto count = [&](bool (*kind)(const Rgb&)) {
    return std::count_if(image.pixels.begin(), image.pixels.end(), kind);
  };
  // Integer division: 96*72/100 gives 69, so the thresholds below are 1380 background pixels and
  // 138 bare or cloud pixels.
  const long long onePercent = image.width * image.height / 100;
  EXPECT_GT(count(IsBackground), 20 * onePercent);
  EXPECT_GT(count(IsBareSurface), 2 * onePercent);
  // Both counts come from the run's text output, not the image, so they cover samples rather than
  // pixels.
  const long long shaded = CountBefore(run.output, "samples shaded");
  const long long changed = CountBefore(run.output, "changed");
  EXPECT_GT(shaded, 0) << run.output;
  if (GetParam().clouds) {
    EXPECT_GT(count(IsCloud), 2 * onePercent);
    EXPECT_GT(changed, 0) << run.output;
    // Some shaded samples must be left alone, so coverage does not reach every sample even with
    // clouds on.
    EXPECT_LT(changed, shaded) << run.output;
  } else {
    // Without clouds, no pixel may even lean red, which rules out partial blends that IsCloud
    // would miss.
    EXPECT_EQ(count(IsReddish), 0);
    EXPECT_EQ(changed, 0) << run.output;
  }
}

// With --morph, a factor of 0 must give the red-clouds target and a factor of 1 the kNoClouds
// start, as the clouds flags require. The name generator makes each name part of the test name, so
// names must stay unique and contain only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, PreviewImage,
    testing::Values(PreviewCase{"RedClouds", {"--params", kRedClouds}, true},
                    PreviewCase{"ThresholdLeavesEverySampleAlone", {"--params", kNoClouds}, false},
                    PreviewCase{"MorphedFullyToRedClouds",
                                {"--params", kNoClouds, "--morph", kRedClouds, "--factor", "0"},
                                true},
                    PreviewCase{"MorphKeepingTheStart",
                                {"--params", kNoClouds, "--morph", kRedClouds, "--factor", "1"},
                                false}),
    [](const testing::TestParamInfo<PreviewCase>& info) { return info.param.name; });

TEST(PreviewFile, BmpPathGetsTheSamePixelsAsPng) {
  const ScratchFile png(".png");
  // The upper-case extension requires the format to be chosen from the extension regardless of
  // case.
  const ScratchFile bmp(".BMP");
  for (const ScratchFile* file : {&png, &bmp}) {
    std::vector<std::string> arguments = {"preview",    "--dll",    kDll,      "--out",
                                          file->path(), "--params", kRedClouds};
    arguments.insert(arguments.end(), kScene.begin(), kScene.end());
    const HostRun run = RunHost(arguments);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
  }
  std::ifstream bmpFile(bmp.path(), std::ios::binary);
  char magic[2] = {};
  bmpFile.read(magic, 2);
  // "BM" at the start shows a real BMP was written, not a PNG under a BMP name.
  EXPECT_EQ(std::string(magic, 2), "BM");
  const DecodedImage fromPng = LoadImage(png.path());
  const DecodedImage fromBmp = LoadImage(bmp.path());
  ASSERT_EQ(fromBmp.width, fromPng.width);
  ASSERT_EQ(fromBmp.height, fromPng.height);
  // Pixels are compared by index in the same row order for both decoded images, so any flip or
  // channel swap in the BMP writer fails here.
  for (std::size_t i = 0; i < fromPng.pixels.size(); ++i) {
    ASSERT_EQ(fromBmp.pixels[i].r, fromPng.pixels[i].r) << "pixel " << i;
    ASSERT_EQ(fromBmp.pixels[i].g, fromPng.pixels[i].g) << "pixel " << i;
    ASSERT_EQ(fromBmp.pixels[i].b, fromPng.pixels[i].b) << "pixel " << i;
  }
}

// A dialog's picture resource states the size of its pixels (rows padded to four bytes) in
// the info header, where a bitmap may leave 0; widths whose rows need 0, 1, 2 and 3 bytes.
TEST(PreviewFile, BmpStatesItsPixelBytesAfterTheHeaders) {
  struct Size {
    int width, height, paddedRowBytes;
  };
  // Rows hold three bytes per pixel, rounded up to four. For example, 5 pixels take 15 bytes,
  // padded to 16, so two rows give 32 pixel bytes and an 86-byte file.
  for (const Size size : {Size{96, 3, 288}, Size{5, 2, 16}, Size{6, 3, 20}, Size{7, 1, 24}}) {
    const ScratchFile bmp(".bmp");
    const HostRun run = RunHost({"preview", "--dll", kDll, "--out", bmp.path(), "--size",
                                 std::to_string(size.width) + "x" + std::to_string(size.height)});
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::ifstream file(bmp.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // All offsets read below end by byte 38, so 54 bytes make every read in range.
    ASSERT_GE(bytes.size(), 54u) << size.width;
    // Reads a 32-bit little-endian field through memcpy, which does not depend on the offset's
    // alignment.
    const auto word = [&](std::size_t at) {
      std::uint32_t value;
      std::memcpy(&value, bytes.data() + at, sizeof value);
      return value;
    };
    const std::uint32_t pixelBytes = size.paddedRowBytes * size.height;
    // Offset 2 is the file-header's total size, offset 34 the info header's image size.
    EXPECT_EQ(word(2), bytes.size()) << size.width;
    EXPECT_EQ(word(10), 54u) << size.width;  // pixels right after the two headers
    EXPECT_EQ(word(14), 40u) << size.width;  // the info header's own size
    EXPECT_EQ(word(34), pixelBytes) << size.width;
    EXPECT_EQ(bytes.size(), 54u + pixelBytes) << size.width;
  }
}

// Rows are dealt out to whichever thread is free; which thread rendered a row, and how many
// there were, must show neither in the image nor in the counts.
TEST(PreviewThreads, EveryThreadCountGivesTheSameFileAndCounts) {
  std::vector<std::string> files;
  std::vector<long long> changedCounts;
  // Each count writes its own scratch file, whose bytes are kept after the file object goes away.
  for (const std::string threads : {"1", "2", "3"}) {
    const ScratchFile png(".png");
    std::vector<std::string> arguments = {"preview",  "--dll",    kDll,        "--out", png.path(),
                                          "--params", kRedClouds, "--threads", threads};
    arguments.insert(arguments.end(), kScene.begin(), kScene.end());
    const HostRun run = RunHost(arguments);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    // "thread" matches both "1 thread" and "N threads".
    EXPECT_NE(run.output.find("on " + threads + " thread"), std::string::npos) << run.output;
    changedCounts.push_back(CountBefore(run.output, "changed"));
    std::ifstream file(png.path(), std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  ASSERT_FALSE(files[0].empty());
  EXPECT_GT(changedCounts[0], 0);
  for (std::size_t i = 1; i < files.size(); ++i) {
    // Compares the encoded PNG bytes, so even encoder metadata must not vary with the thread
    // count.
    EXPECT_TRUE(files[i] == files[0]) << "thread count " << i + 1;
    EXPECT_EQ(changedCounts[i], changedCounts[0]) << "thread count " << i + 1;
  }
}

// A library given with --against is timed in the same runs as the one under test, both with
// constant and with noise samplers, each row with a figure.
TEST(HostBench, TimesAnotherLibraryInTheSameRuns) {
  const ScratchFile other(".dll");
  // FALSE lets the copy replace a file already at the scratch path. The second path loads
  // identical code as a separate library.
  ASSERT_TRUE(CopyFileA(kDll.c_str(), other.path().c_str(), FALSE));
  const HostRun run = RunHost(
      {"bench", "--dll", kDll, "--samples", "2000", "--repeats", "1", "--against", other.path()});
  ASSERT_EQ(run.exitCode, 0u) << run.output;
  for (const std::string row :
       {"constant samplers: ns per sample through ", "constant samplers: ratio for ",
        "noise samplers: ns per sample through ", "noise samplers: ratio for "}) {
    // Rows are table lines of the form "| <label><path> | <number>".
    const std::size_t at = run.output.find("| " + row + other.path() + " | ");
    ASSERT_NE(at, std::string::npos) << row << "\n" << run.output;
    // The offset skips "| " (2), the label, the path and " | " (3), landing on the number.
    // std::stod stops at the first character that is not part of the number.
    EXPECT_GT(std::stod(run.output.substr(at + row.size() + other.path().size() + 5)), 0.0) << row;
  }
}

struct FailureCase {
  const char* name;
  std::vector<std::string> arguments;  // "DLL" stands for the real vael.dll
  // 1 for load or write failures at run time, 2 for argument errors, as the table uses them.
  DWORD exitCode;
  const char* message;
};

void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class HostFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(HostFailure, EndsWithOneLineMessageAndExitCode) {
  const ScratchFile png(".png");
  std::vector<std::string> arguments = GetParam().arguments;
  for (std::string& argument : arguments) {
    if (argument == "DLL") argument = kDll;
    // "OUT" becomes the scratch path, so the check below can confirm that a failed run wrote
    // nothing there.
    if (argument == "OUT") argument = png.path();
  }
  const HostRun run = RunHost(arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.output;
  EXPECT_NE(run.output.find(std::string("vael-host: ") + GetParam().message), std::string::npos)
      << run.output;
  // Exactly one newline means the whole output is the single message line.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  // INVALID_FILE_ATTRIBUTES means no file exists at the path, even in cases that never name it.
  EXPECT_EQ(GetFileAttributesA(png.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, HostFailure,
    testing::Values(
        FailureCase{"MissingDll",
                    {"preview", "--dll", "Z:\\no\\such\\folder\\vael.dll", "--out", "OUT"},
                    1,
                    "cannot load shader library 'Z:\\no\\such\\folder\\vael.dll'"},
        FailureCase{"MissingExport",
                    {"preview", "--dll", "kernel32.dll", "--out", "OUT"},
                    1,
                    "shader library 'kernel32.dll' has no export _ExternalTextureStartup"},
        FailureCase{"UnwritablePath",
                    {"preview", "--dll", "DLL", "--out", "Z:\\no\\such\\folder\\preview.png"},
                    1,
                    "cannot write 'Z:\\no\\such\\folder\\preview.png'"},
        FailureCase{"UnknownOption",
                    {"preview", "--dll", "DLL", "--colour", "1,2,3"},
                    2,
                    "preview: The following arguments were not expected: 1,2,3 --colour"},
        FailureCase{"ParametersWithoutLead",
                    {"preview", "--params", "1 1 1"},
                    2,
                    "preview: --params: '1 1 1' is not a parameter string: it must start with '#'"},
        FailureCase{
            "MissingValue", {"preview", "--out"}, 2, "preview: --out: 1 required PATH missing"},
        FailureCase{"ZeroWidth",
                    {"preview", "--size", "0x10"},
                    2,
                    "preview: --size: '0x10' is not 2 whole numbers from 1 to 16384"},
        FailureCase{"ShortColour",
                    {"preview", "--surface", "1,2"},
                    2,
                    "preview: --surface: '1,2' is not 3 numbers from 0 to 255"},
        FailureCase{"ChannelAbove255",
                    {"preview", "--background", "1,2,256"},
                    2,
                    "preview: --background: '1,2,256' is not 3 numbers from 0 to 255"},
        FailureCase{"FactorNotANumber",
                    {"preview", "--morph", "# 2", "--factor", "half"},
                    2,
                    "preview: --factor: 'half' is not a number"},
        FailureCase{"FactorWithoutMorph",
                    {"preview", "--factor", "0.5"},
                    2,
                    "preview: --factor requires --morph"},
        FailureCase{"NoThreads",
                    {"preview", "--threads", "0"},
                    2,
                    "preview: --threads: Value 0 not in range 1 to 64"},
        FailureCase{"SheetStringWithoutLead",
                    {"sheet", "1 1 1", "--out", "OUT"},
                    2,
                    "sheet: STRING: '1 1 1' is not a parameter string: it must start with '#'"},
        FailureCase{"SheetTwoStrings",
                    {"sheet", "# 1", "# 2", "--out", "OUT"},
                    2,
                    "sheet: The following argument was not expected: # 2"},
        FailureCase{"SheetListWithEmptyItem",
                    {"sheet", "--thresholds", "0.1,,0.5"},
                    2,
                    "sheet: --thresholds: '0.1,,0.5' is not 1 to 16 numbers"},
        FailureCase{"MorphWithoutTo", {"morph", "# 1", "--out", "OUT"}, 2, "morph: TO is required"},
        FailureCase{"MorphFromWithoutLead",
                    {"morph", "1", "# 2", "--out", "OUT"},
                    2,
                    "morph: FROM: '1' is not a parameter string: it must start with '#'"},
        FailureCase{"MorphNoFrames",
                    {"morph", "# 1", "# 2", "--frames", "0"},
                    2,
                    "morph: --frames: Value 0 not in range 2 to 64"},
        FailureCase{"EditTwoStrings",
                    {"edit", "# 1", "# 2"},
                    2,
                    "edit: The following argument was not expected: # 2"},
        FailureCase{"BenchMissingOther",
                    {"bench", "--dll", "DLL", "--against", "Z:\\no\\such\\folder\\other.dll"},
                    1,
                    "cannot load shader library 'Z:\\no\\such\\folder\\other.dll'"},
        FailureCase{"BenchCountNotWhole",
                    {"bench", "--samples", "1.5"},
                    2,
                    "bench: --samples: Value 1.5 not in range 1 to 100000000"},
        FailureCase{
            "UnknownSubcommand", {"render"}, 2, "The following argument was not expected: render"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Started with nothing, the program says what it can do: every subcommand of the help's list
// with an example of its own, a command line that starts with that subcommand.
TEST(HostUsage, NoSubcommandPrintsTheHelpWithAnExampleOfEachAndExitsWith2) {
  HostRun run = RunHost({});
  // Removing carriage returns lets the lines below be compared exactly whatever line endings the
  // output uses.
  std::erase(run.output, '\r');
  EXPECT_EQ(run.exitCode, 2u) << run.output;
  std::vector<std::string> subcommands, examples;
  std::istringstream lines(run.output);
  bool inList = false;
  for (std::string line; std::getline(lines, line);) {
    // A blank line ends the subcommand list.
    if (line.empty()) inList = false;
    // The name runs from column 2 to the next space. Without a space, find returns npos and substr
    // takes the rest of the line.
    if (inList) subcommands.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Set after the push, so the heading itself never enters the list.
    if (line == "Subcommands:" || line == "SUBCOMMANDS:") inList = true;
    // 12 is the length of "  vael-host ", so the example's first word is its subcommand.
    if (line.starts_with("  vael-host "))
      examples.push_back(line.substr(12, line.find(' ', 12) - 12));
  }
  const std::vector<std::string> expected = {"preview", "sheet", "morph", "edit", "bench"};
  EXPECT_EQ(subcommands, expected) << run.output;
  EXPECT_EQ(examples, expected) << run.output;
  // The help must come without any complaint about a missing required argument.
  EXPECT_EQ(run.output.find("required"), std::string::npos) << run.output;
}

}  // namespace
