#include <string>
#include <vector>

#include "cJSON.h"
#include "cjson_allocations.h"
#include "fault_injection.h"
#include "media/display_card.h"
#include "media/display_memory.h"
#include "media_test_fixture.h"

namespace {

using Names = std::vector<std::string>;

class Display : public MediaTest {
 protected:
  Names AdapterNames() const {
    Names names;
    const cJSON* info = cJSON_GetObjectItem(cJSON_GetObjectItem(media, "displayCard"), "info");
    for (const cJSON* adapter = info ? info->child : nullptr; adapter != nullptr; adapter = adapter->next)
      names.push_back(cJSON_GetStringValue(cJSON_GetObjectItem(adapter, "name")));
    return names;
  }
};

// The description differs from the name, so a listing that wrongly fell back to it would show in
// the comparison.
FakeDevice Friendly(const std::string& name) { return FakeDevice{name, name + " (description)"}; }

TEST_F(Display, AdaptersInIndexOrderThenTheirCountThenTheMemory) {
  SetDisplayDevices({Friendly("Radeon"), Friendly("GeForce"), Friendly("Intel HD")});
  // 268435456 is 256 times 1048576, hence "256.00 MB". The local figure of 4294967295 is one byte
  // short of 4 GB and rounds to "4.00 GB".
  FakeMedia().vidMemTotal = 268435456;
  FakeMedia().localVidMem = 0xFFFFFFFF;  // unsigned: never a negative size
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("displayCard"),
            "{\n"
            "\t\"info\":\t[{\n"
            "\t\t\t\"name\":\t\"Radeon\"\n"
            "\t\t}, {\n"
            "\t\t\t\"name\":\t\"GeForce\"\n"
            "\t\t}, {\n"
            "\t\t\t\"name\":\t\"Intel HD\"\n"
            "\t\t}],\n"
            "\t\"count\":\t3,\n"
            "\t\"mem\":\t{\n"
            "\t\t\"totalMemory\":\t\"256.00 MB\",\n"
            "\t\t\"dedicateMemory\":\t\"4.00 GB\"\n"
            "\t}\n"
            "}");
  EXPECT_EQ(Member("camera"), "{\n\t\"info\":\t[],\n\t\"count\":\t0\n}");
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

// Run in code page 932 (tests/media/CMakeLists.txt): an unterminated name that
// fills the 1000-byte buffer loses its last character (\x83\x5c, whose
// trail byte is the backslash) whole.
TEST_F(Display, UnterminatedDoubleByteNameIsCutAtACharacterBoundary) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932";
  FakeDevclass().textsStoredUnterminated = true;
  // 998 letters and one two-byte character make exactly 1000 bytes. Making room for a terminator
  // leaves 999, which would end in the lead byte \x83 alone, so both bytes go and 998 letters
  // remain.
  SetDisplayDevices({Friendly(std::string(998, 'a') + "\x83\x5c")});
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(AdapterNames(), Names{std::string(998, 'a')});
}

TEST_F(Display, SectionHoldsItsThreePartsInOrder) {
  ASSERT_EQ(Collect(), 0);
  std::vector<std::string> keys;
  for (const cJSON* member = media->child; member != nullptr; member = member->next) keys.push_back(member->string);
  EXPECT_EQ(keys, (std::vector<std::string>{"displayCard", "camera", "audio"}));
}

// The section's parts and the lists inside them, without which their
// entries would have nowhere to go; "mem" and camera's "info" may be absent.
bool MediaContainersWhole(const cJSON* media) {
  // cJSON's getters and type checks accept null, so a missing parent makes the checks of its
  // children false. That is how a missing audio object is noticed without a check of its own.
  const cJSON* displayCard = cJSON_GetObjectItem(media, "displayCard");
  const cJSON* audio = cJSON_GetObjectItem(media, "audio");
  const cJSON* playout = cJSON_GetObjectItem(audio, "playout");
  const cJSON* recording = cJSON_GetObjectItem(audio, "recording");
  return cJSON_IsObject(displayCard) && cJSON_IsArray(cJSON_GetObjectItem(displayCard, "info")) &&
         cJSON_IsObject(cJSON_GetObjectItem(media, "camera")) && cJSON_IsObject(playout) &&
         cJSON_IsArray(cJSON_GetObjectItem(playout, "list")) && cJSON_IsObject(recording) &&
         cJSON_IsArray(cJSON_GetObjectItem(recording, "list"));
}

// Every allocation of the section fails once, on the wave path and on Core
// Audio: the section fails exactly when a container is missing, and nothing
// is left over either way.
TEST_F(Display, EveryAllocationFailureFailsTheSectionCleanlyOrCostsOneMember) {
  for (DWORD majorVersion : {5u, 6u}) {
    int failed = 0;
    for (int n = 2;; ++n) {  // the first allocation is the section itself
      SCOPED_TRACE("Windows " + std::to_string(majorVersion) + ", allocation " + std::to_string(n));
      fakes::ResetFaults();
      ResetFakeMedia();
      ResetFakeDevclass();
      FakeMedia().majorVersion = majorVersion;
      FakeMedia().render = {FakeEndpoint{L"Speakers", L"{0.0.0.00000000}.{1}", DEVICE_STATE_ACTIVE}};
      FakeMedia().waveOut = {
          FakeWaveDevice{L"wave 0", 2, WAVE_FORMAT_4S16, MMSYSERR_NOERROR, std::nullopt, MMSYSERR_NOERROR}};
      FakeMedia().waveIn = {
          FakeWaveDevice{L"wave in 0", 1, WAVE_FORMAT_1M16, MMSYSERR_NOERROR, std::nullopt, MMSYSERR_NOERROR}};
      SetDisplayDevices({Friendly("A"), Friendly("B")});
      int status;
      bool whole;
      {
        fakes::CountedCjsonAllocations counted;
        fakes::FailOperation("cJSON_malloc", n);
        status = Collect();
        whole = MediaContainersWhole(media);
        cJSON_Delete(media);
        media = nullptr;
      }
      bool reached = fakes::CallCount("cJSON_malloc") >= n;
      EXPECT_EQ(status, whole ? 0 : -1);
      EXPECT_EQ(fakes::OutstandingSummary(), "");
      if (!reached) {
        EXPECT_EQ(status, 0);
        break;
      }
      if (status == -1) ++failed;
    }
    EXPECT_GE(failed, 6) << "Windows " << majorVersion;
  }
}

TEST_F(Display, TheListEndsAtTheFirstIndexWithoutAName) {
  const struct {
    const char* what;
    std::vector<FakeDevice> devices;
    bool noDisplayClass;
    Names names;
    int lookups;  // device lists built: each index looks the class up afresh
  } cases[] = {
      {"twelve devices: the first ten", std::vector<FakeDevice>(12, Friendly("Display Adapter")), false,
       Names(10, "Display Adapter"), 10},
      {"a device without a friendly name: its description",
       {Friendly("A"), FakeDevice{std::nullopt, "Wine Adapter"}},
       false,
       {"A", "Wine Adapter"},
       3},
      {"a device with neither name ends the list", {Friendly("A"), FakeDevice{}, Friendly("C")}, false, {"A"}, 2},
      {"an empty friendly name, read, ends the list: no fallback to the description",
       {Friendly("A"), FakeDevice{"", "Described"}, Friendly("C")},
       false,
       {"A"},
       2},
      {"no display device", {}, false, {}, 1},
      {"no class named Display", {}, true, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    SetDisplayDevices(c.devices);
    if (c.noDisplayClass) FakeDevclass().classes.pop_back();
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(AdapterNames(), c.names);
    EXPECT_EQ(Member("displayCard/count"), std::to_string(c.names.size()));
    EXPECT_NE(Member("displayCard/mem"), "<absent>");
    EXPECT_EQ(fakes::CallCount("SetupDiGetClassDevsA"), c.lookups);
  }
  EXPECT_EQ(Member("displayCard/info"), "[]");
}

// Video memory that cannot be queried costs only the two figures.
TEST_F(Display, VideoMemoryFailures) {
  const struct {
    const char* what;
    const char* operation;  // failing at its first call
    HRESULT coInitialize;
    const char* total;
    const char* dedicated;
  } cases[] = {
      {"both figures", nullptr, S_OK, "768.00 MB", "512.00 MB"},
      {"COM already initialised on the thread", nullptr, S_FALSE, "768.00 MB", "512.00 MB"},
      {"COM cannot be initialised", "CoInitialize", S_OK, "Unknown", "Unknown"},
      {"DirectDraw cannot be created", "CoCreateInstance", S_OK, "Unknown", "Unknown"},
      {"DirectDraw cannot be initialised", "IDirectDraw2::Initialize", S_OK, "Unknown", "Unknown"},
      {"no capabilities: the total from zeroed caps", "IDirectDraw2::GetCaps", S_OK, "0 B", "512.00 MB"},
      {"no local memory figure: zero", "IDirectDraw2::GetAvailableVidMem", S_OK, "768.00 MB", "0 B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    FakeMedia().vidMemTotal = 768u << 20;
    FakeMedia().localVidMem = 512u << 20;
    FakeMedia().coInitializeResult = c.coInitialize;
    if (c.operation) fakes::FailOperation(c.operation, 1);
    DeleteFileA(logPath.c_str());
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(Member("displayCard/mem/totalMemory"), std::string("\"") + c.total + "\"");
    EXPECT_EQ(Member("displayCard/mem/dedicateMemory"), std::string("\"") + c.dedicated + "\"");
    bool failed = std::string(c.total) == "Unknown";
    EXPECT_EQ(LogLines(),
              failed ? std::vector<std::string>{"[ERROR] GetDisplayMemory fail"} : std::vector<std::string>{});
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

TEST_F(Display, AnExceptionInsideTheQueryGivesZeroFigures) {
  // Both figures are set, so the zeros cannot come from the fake. The throwing query reports
  // success without storing anything, which is why the result is "0 B" and not "Unknown".
  FakeMedia().vidMemTotal = 768u << 20;
  FakeMedia().localVidMem = 512u << 20;
  FakeMedia().getCapsThrows = true;
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("displayCard/mem"), "{\n\t\"totalMemory\":\t\"0 B\",\n\t\"dedicateMemory\":\t\"0 B\"\n}");
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

// The figures are written only when the query ran through.
TEST_F(Display, NothingIsStoredWhenTheQueryThrowsOrFails) {
  FakeMedia().vidMemTotal = 768u << 20;
  FakeMedia().localVidMem = 512u << 20;
  // 7 and 9 are marks that neither outcome may overwrite: not the exception, which returns 0, nor
  // the failure, which returns -1.
  uint64_t total = 7, local = 9;
  FakeMedia().getCapsThrows = true;
  EXPECT_EQ(GetDisplayMemory(&total, &local), 0);
  FakeMedia().getCapsThrows = false;
  fakes::FailOperation("IDirectDraw2::Initialize");
  EXPECT_EQ(GetDisplayMemory(&total, &local), -1);
  EXPECT_EQ(total, 7u);
  EXPECT_EQ(local, 9u);
}

}  // namespace

namespace {

constexpr uint64_t kGiB = 1ull << 30;
constexpr bool k64BitProcess = sizeof(void*) == 8;

FakeDxgiAdapter Adapter(uint64_t dedicated, uint64_t shared, LUID luid = {0x1000, 0}) {
  FakeDxgiAdapter adapter;
  adapter.dedicatedVideoMemory = dedicated;
  adapter.sharedSystemMemory = shared;
  adapter.luid = luid;
  return adapter;
}

// DirectDraw's figures beside a DXGI that describes the adapter.
void LayOutVideoMemory(std::vector<FakeDxgiAdapter> adapters) {
  FakeMedia().vidMemTotal = 768u << 20;
  FakeMedia().localVidMem = 512u << 20;
  FakeMedia().createDxgiFactoryResult = S_OK;
  FakeMedia().dxgiAdapters = std::move(adapters);
}

}  // namespace

// DirectDraw's figures are 32-bit; the adapter's true ones win where the
// system tells them: DXGI's description in the 64-bit build, DXCore's
// properties of the same adapter in the 32-bit one, where DXGI's SIZE_T
// fields cannot hold them (the fake saturates them there, which must never
// show).
TEST_F(Display, VideoMemoryAbove4GiB) {
  const struct {
    const char* what;
    std::vector<FakeDxgiAdapter> adapters;
    const char* total;
    const char* dedicated;
  } cases[] = {
      {"8 GiB", {Adapter(8 * kGiB, 16 * kGiB)}, "24.00 GB", "8.00 GB"},
      {"24 GiB", {Adapter(24 * kGiB, 32 * kGiB)}, "56.00 GB", "24.00 GB"},
      {"under 4 GiB: the same source", {Adapter(2 * kGiB, 0)}, "2.00 GB", "2.00 GB"},
      {"adapter 0 shows the desktop: its figures, not the larger one's",
       {Adapter(8 * kGiB, 0), Adapter(24 * kGiB, 0, LUID{0x2000, 0})},
       "8.00 GB",
       "8.00 GB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    LayOutVideoMemory(c.adapters);
    DeleteFileA(logPath.c_str());
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(Member("displayCard/mem/totalMemory"), std::string("\"") + c.total + "\"");
    EXPECT_EQ(Member("displayCard/mem/dedicateMemory"), std::string("\"") + c.dedicated + "\"");
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    // DXCore only where DXGI's figures are 32-bit.
    EXPECT_EQ(fakes::CallCount("DXCoreCreateAdapterFactory"), k64BitProcess ? 0 : 1);
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

// A source that fails, or that does not describe the display adapter,
// leaves DirectDraw's figures exactly as they are without it.
TEST_F(Display, VideoMemoryWhereTheWideSourceFails) {
  const struct {
    const char* what;
    const char* failOperation;  // at its first call
    bool only32Bit;  // DXCore's part: the 64-bit build never asks it
    void (*change)(FakeMediaPlatform&);
  } cases[] = {
      {"DXGI unsupported (Wine without a display)", nullptr, false,
       [](FakeMediaPlatform& f) { f.createDxgiFactoryResult = DXGI_ERROR_UNSUPPORTED; }},
      {"no dxgi.dll (XP)", nullptr, false, [](FakeMediaPlatform& f) { f.dxgiInstalled = false; }},
      {"no adapter", nullptr, false, [](FakeMediaPlatform& f) { f.dxgiAdapters.clear(); }},
      {"adapter 0 is the software renderer", nullptr, false,
       [](FakeMediaPlatform& f) {
         f.dxgiAdapters[0].vendorId = 0x1414;
         f.dxgiAdapters[0].deviceId = 0x8C;
       }},
      {"no system folder", "GetSystemDirectoryW", false, nullptr},
      {"dxgi.dll cannot be loaded", "LoadLibraryW", false, nullptr},
      {"no factory function", nullptr, false,
       [](FakeMediaPlatform& f) { f.hasCreateDXGIFactory = f.hasCreateDXGIFactory1 = false; }},
      {"the factory function cannot be looked up", "GetProcAddress", false,
       [](FakeMediaPlatform& f) { f.hasCreateDXGIFactory = false; }},
      {"factory fails", "CreateDXGIFactory", false, nullptr},
      {"adapters cannot be enumerated", "IDXGIFactory::EnumAdapters", false, nullptr},
      {"no description", "IDXGIAdapter::GetDesc", false, nullptr},
      {"no dxcore.dll (before Windows 10 2004)", nullptr, true,
       [](FakeMediaPlatform& f) { f.dxcoreInstalled = false; }},
      {"DXCore does not know the adapter", nullptr, true,
       [](FakeMediaPlatform& f) { f.dxgiAdapters[0].knownToDXCore = false; }},
      {"DXCore's factory fails", "DXCoreCreateAdapterFactory", true, nullptr},
      {"DXCore's lookup fails", "IDXCoreAdapterFactory::GetAdapterByLuid", true, nullptr},
      {"DXCore's property fails", "IDXCoreAdapter::GetProperty", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    LayOutVideoMemory({Adapter(8 * kGiB, 16 * kGiB)});
    if (c.change) c.change(FakeMedia());
    if (c.failOperation) fakes::FailOperation(c.failOperation, 1);
    DeleteFileA(logPath.c_str());
    ASSERT_EQ(Collect(), 0);
    bool wide = k64BitProcess && c.only32Bit;
    EXPECT_EQ(Member("displayCard/mem"),
              wide ? "{\n\t\"totalMemory\":\t\"24.00 GB\",\n\t\"dedicateMemory\":\t\"8.00 GB\"\n}"
                   : "{\n\t\"totalMemory\":\t\"768.00 MB\",\n\t\"dedicateMemory\":\t\"512.00 MB\"\n}");
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

// Microsoft's reference: an application uses DXGI 1.0 or DXGI 1.1
// factories, never both. The host may use 1.1 (every Direct3D 11 or 12
// program does), so the query makes a 1.1 factory wherever the system has
// one, and a 1.0 factory only where it has none (Vista without its platform
// update), never the one after the other.
TEST_F(Display, OneDxgiFactoryOfTheNewestVersionTheSystemHas) {
  const struct {
    const char* what;
    bool hasFactory1;
    bool factoryFails;
    std::vector<std::string> created;
    const char* total;
  } cases[] = {
      {"Windows 7 and later", true, false, {"1.1"}, "24.00 GB"},
      {"Vista without the platform update", false, false, {"1.0"}, "24.00 GB"},
      {"a 1.1 factory that fails: no 1.0 one after it", true, true, {"1.1"}, "768.00 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    LayOutVideoMemory({Adapter(8 * kGiB, 16 * kGiB)});
    FakeMedia().hasCreateDXGIFactory1 = c.hasFactory1;
    if (c.factoryFails) FakeMedia().createDxgiFactoryResult = DXGI_ERROR_UNSUPPORTED;
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(FakeMedia().dxgiFactoriesCreated, c.created);
    EXPECT_EQ(Member("displayCard/mem/totalMemory"), std::string("\"") + c.total + "\"");
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

// DirectDraw that cannot be created costs nothing where DXGI tells the figures.
TEST_F(Display, VideoMemoryFromTheWideSourceWithoutDirectDraw) {
  LayOutVideoMemory({Adapter(8 * kGiB, 0)});
  FakeMedia().directDrawRegistered = false;
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("displayCard/mem"), "{\n\t\"totalMemory\":\t\"8.00 GB\",\n\t\"dedicateMemory\":\t\"8.00 GB\"\n}");
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
  FakeMedia().createDxgiFactoryResult = DXGI_ERROR_UNSUPPORTED;
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("displayCard/mem"), "{\n\t\"totalMemory\":\t\"Unknown\",\n\t\"dedicateMemory\":\t\"Unknown\"\n}");
  EXPECT_EQ(LogLines(), std::vector<std::string>{"[ERROR] GetDisplayMemory fail"});
}
