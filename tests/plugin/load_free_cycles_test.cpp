// vael.dll loaded and freed again and again in one process, as a renderer may do for every
// render: started with the default string, shading on two threads of a pool that outlives
// it, closed and freed. After a warm-up its cycles may keep no more TLS indexes, handles and
// memory than those of a DLL that does nothing, linked alike, with the same system imports.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/shader_parameters.h"
#include "tests/support/import_patch.h"
#include "tests/support/vael_dll.h"

namespace vael {

namespace {

constexpr int kWarmUpCycles = 10;
constexpr int kSamplesPerThread = 100;
constexpr int kRendererThreads = 2;
// What a renderer that renders all day can afford beyond the yardstick's growth.
constexpr long long kAffordableBytesPerCycle = 1024;
// Enough cycles that what they may afford exceeds one step of a growing heap (64 KB in Wine).
constexpr int kMeasuredCycles = 100;

// Threads of the renderer's pool, alive for the whole test, running each job on all of them
// at once.
class RendererThreads {
 public:
  explicit RendererThreads(int count) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
  }
  ~RendererThreads() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  // Returns once every thread has run job.
  void RunOnEach(const std::function<void()>& job) {
    std::unique_lock lock(mutex_);
    job_ = &job;
    ++round_;
    running_ = threads_.size();
    changed_.notify_all();
    changed_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  void Serve() {
    std::uint64_t served = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stopping_ || round_ != served; });
      if (stopping_) return;
      served = round_;
      lock.unlock();
      (*job_)();
      lock.lock();
      if (--running_ == 0) changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
  std::uint64_t round_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Coverage running from 0 to 1 along x, so that the samples fall below the threshold, in the
// band and above it.
void VAEL_CDECL RampAlongX(float x, float, float, float* result) { *result = x; }
void VAEL_CDECL One(float, float, float, float* result) { *result = 1.0f; }
constexpr HostSamplerFunctions kRamp = {RampAlongX, One};

void ShadeRamp(HMODULE module) {
  for (int i = 0; i < kSamplesPerThread; ++i) {
    float colour[3] = {200.0f, 100.0f, 50.0f};
    const std::uint32_t source = 0x5EED0000u;
    std::uint32_t destination = 0;
    CallProcedure(static_cast<float>(i) / kSamplesPerThread, 0.5f, 0.25f, colour, &source,
                  &destination, &kRamp, module);
  }
}

// A renderer is a windowed program: the system DLLs that the plug-in imports are loaded before
// it and stay. (Loaded and freed with it, they made each cycle measure Wine's windowing set-up,
// over ten times slower while other tests drew on the display.)
void HoldImportedDllsForGood(const char* path) {
  const HMODULE module = LoadLibraryA(path);
  ASSERT_NE(module, nullptr) << path << ": error " << GetLastError();
  for (const std::string& name : ImportedDlls(module)) LoadLibraryA(name.c_str());
  FreeLibrary(module);
}

void RenderOnce(const char* path, RendererThreads& threads) {
  std::array<char, kParameterTextCapacity> defaultText{};
  FormatParameters(ShaderParameters{}, defaultText);
  const HMODULE module = LoadLibraryA(path);
  ASSERT_NE(module, nullptr) << path << ": error " << GetLastError();
  CallStartup(defaultText.data(), module);
  threads.RunOnEach([module] { ShadeRamp(module); });
  CallClose(module);
  ASSERT_TRUE(FreeLibrary(module)) << path;
}

// Counted, not probed with one TlsAlloc: winpthread's lost indexes were above one that its
// DLL held while loaded and gave back when freed, so the lowest free index never moved.
int FreeTlsIndexes() {
  std::vector<DWORD> taken;
  for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) taken.push_back(index);
  for (DWORD index : taken) TlsFree(index);
  return static_cast<int>(taken.size());
}

// Counted by probing handle values one by one (Wine's handle count is a stub that says 0). Wine
// gives out the lowest free value, so every handle in use lies below the first long run of
// free values.
int OpenHandles() {
  constexpr int kFreeRunAfterTheLast = 256;
  int open = 0;
  for (std::uintptr_t value = 4, freeRun = 0; freeRun < kFreeRunAfterTheLast; value += 4) {
    DWORD flags;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++open;
      freeRun = 0;
    } else {
      ++freeRun;
    }
  }
  return open;
}

// Heaps and everything else allocated for the process alone (Wine reports PrivateUsage as 0).
long long CommittedPrivateBytes() {
  long long bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr; VirtualQuery(address, &region, sizeof region) != 0;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
  }
  return bytes;
}

struct Kept {
  int tlsIndexes = 0;
  int handles = 0;
  long long bytes = 0;
};

// What kMeasuredCycles renders with the library at path keep after a warm-up. Memory is
// measured last, and TLS indexes first: the first count gives the counting thread room for
// all of them for good.
void KeptByRenders(const char* path, RendererThreads& threads, Kept& kept) {
  for (int i = 0; i < kWarmUpCycles; ++i) ASSERT_NO_FATAL_FAILURE(RenderOnce(path, threads));
  const int freeBefore = FreeTlsIndexes();
  const int handlesBefore = OpenHandles();
  const long long bytesBefore = CommittedPrivateBytes();
  for (int i = 0; i < kMeasuredCycles; ++i) ASSERT_NO_FATAL_FAILURE(RenderOnce(path, threads));
  kept.tlsIndexes = freeBefore - FreeTlsIndexes();
  kept.handles = OpenHandles() - handlesBefore;
  kept.bytes = CommittedPrivateBytes() - bytesBefore;
}

TEST(LoadFreeCycles, KeepNoMoreTlsIndexesHandlesOrMemoryThanADllThatDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(HoldImportedDllsForGood(VAEL_DLL_PATH));
  RendererThreads threads(kRendererThreads);
  Kept yardstick, vael;
  ASSERT_NO_FATAL_FAILURE(KeptByRenders(EMPTY_SHADER_DLL_PATH, threads, yardstick));
  ASSERT_NO_FATAL_FAILURE(KeptByRenders(VAEL_DLL_PATH, threads, vael));
  EXPECT_LE(vael.tlsIndexes, yardstick.tlsIndexes)
      << "TLS indexes kept by " << kMeasuredCycles << " cycles";
  EXPECT_LE(vael.handles, yardstick.handles) << "handles kept by " << kMeasuredCycles << " cycles";
  EXPECT_LE(vael.bytes, yardstick.bytes + kMeasuredCycles * kAffordableBytesPerCycle)
      << "bytes kept by " << kMeasuredCycles << " cycles: " << vael.bytes / kMeasuredCycles
      << " a cycle, against " << yardstick.bytes / kMeasuredCycles;
}

}  // namespace

}  // namespace vael
