#include <cstring>
#include <string>
#include <vector>

#include "cJSON.h"
#include "fault_injection.h"
#include "media/audio_device_windows_core.h"
#include "media/audio_info.h"
#include "media/wave_devices.h"
#include "media/wave_formats.h"
#include "media_test_fixture.h"
#include "query/diagnostic_log.h"
#include "report_text.h"

namespace {

using Lines = std::vector<std::string>;

// The "audio" object with both directions empty.
const char kNoAudioDevices[] =
    "{\n"
    "\t\"playout\":\t{\n"
    "\t\t\"list\":\t[],\n"
    "\t\t\"count\":\t0\n"
    "\t},\n"
    "\t\"recording\":\t{\n"
    "\t\t\"list\":\t[],\n"
    "\t\t\"count\":\t0\n"
    "\t}\n"
    "}";

// The name also goes into the identifier, so endpoints with different names get different
// identifiers. The state defaults to active because the listing leaves out endpoints in other
// states.
FakeEndpoint Endpoint(const std::wstring& name, DWORD state = DEVICE_STATE_ACTIVE) {
  FakeEndpoint endpoint;
  endpoint.friendlyName = name;
  endpoint.id = L"{0.0.0.00000000}.{" + name + L"}";
  endpoint.state = state;
  return endpoint;
}

FakeWaveDevice Wave(const std::wstring& name, WORD channels = 2, DWORD formats = WAVE_FORMAT_4S16) {
  return FakeWaveDevice{name, channels, formats, MMSYSERR_NOERROR, std::nullopt, MMSYSERR_NOERROR};
}

class Audio : public MediaTest {
 protected:
  // A member of the first device of a direction's list, "<absent>" without one.
  std::string FirstDevice(const char* direction, const char* key = "name") const {
    // cJSON's getters answer null for a null parent, so a missing audio part, direction, list or
    // device falls through the chain and is caught by the single test at its end.
    const cJSON* audio = cJSON_GetObjectItem(media, "audio");
    const cJSON* list = cJSON_GetObjectItem(cJSON_GetObjectItem(audio, direction), "list");
    const cJSON* member = cJSON_GetObjectItem(cJSON_GetArrayItem(list, 0), key);
    // The member is printed as JSON: a name comes back with its quote marks, a channel figure as a
    // bare 1 or 2.
    return member != nullptr ? PrintedText(member) : "<absent>";
  }
};

// --- Legacy wave path ------------------------------------------------------

TEST_F(Audio, LegacyPathWithoutWaveDevices) {
  FakeMedia().majorVersion = 5;
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("audio"), kNoAudioDevices);
  EXPECT_EQ(fakes::CallCount("CoInitialize"), 1);  // DirectDraw's alone
}

TEST_F(Audio, LegacyDeviceWhoseCapabilitiesFailIsListedAsUnknown) {
  const struct {
    const char* direction;
    std::vector<FakeWaveDevice> FakeMediaPlatform::*devices;
    const char* line;
  } cases[] = {
      {"playout", &FakeMediaPlatform::waveOut, "[ERROR] waveOutGetDevCapsW fail! num: 3\t error: 2"},
      {"recording", &FakeMediaPlatform::waveIn, "[ERROR] waveInGetDevCapsW fail! num: 3\t error:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    ResetFakeMedia();
    FakeMedia().majorVersion = 5;
    FakeMediaPlatform& fake = FakeMedia();
    fake.*c.devices = {Wave(L"Lautsprecher (Gr\u00f6\u00dfe)", 1, WAVE_FORMAT_1S16 | WAVE_FORMAT_1M08), Wave(L"Broken"),
                       Wave(L"Line", 6, WAVE_FORMAT_48S16 | WAVE_FORMAT_96S16)};
    (fake.*c.devices)[1].capsResult = 2;
    DeleteFileA(logPath.c_str());
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(Member(std::string("audio/") + c.direction),
              "{\n"
              "\t\"list\":\t[{\n"
              "\t\t\t\"name\":\t\"" +
                  ToAnsi(L"Lautsprecher (Gr\u00f6\u00dfe)") +
                  "\",\n"
                  "\t\t\t\"wChannels\":\t1,\n"
                  "\t\t\t\"dwFormats\":\t[\"11.025 kHz,mono,8-bit\", \"11.025 kHz, stereo,16-bit\"]\n"
                  "\t\t}, {\n"
                  "\t\t\t\"name\":\t\"Unknown\",\n"
                  "\t\t\t\"wChannels\":\t0,\n"
                  "\t\t\t\"dwFormats\":\t[]\n"
                  "\t\t}, {\n"
                  "\t\t\t\"name\":\t\"Line\",\n"
                  "\t\t\t\"wChannels\":\t2,\n"
                  "\t\t\t\"dwFormats\":\t[\"96 kHz,stereo,16-bit\"]\n"
                  "\t\t}],\n"
                  "\t\"count\":\t3\n"
                  "}");
    EXPECT_EQ(LogLines(), Lines{c.line});
  }
}

// A name that fills the whole 32-unit field of the capabilities carries no
// terminator: the name ends with the field, not at the next zero beyond it
// (here the format bits that follow it would read as one more character).
TEST_F(Audio, LegacyNameFillingItsFieldEndsWithTheField) {
  // MAXPNAMELEN is 32, so this name leaves no unit for a terminator. Playout gets a name that runs
  // on past the field, recording one that ends exactly with it; both must come out as the same 32
  // letters.
  const std::wstring fullField(MAXPNAMELEN, L'W');
  FakeMedia().majorVersion = 5;
  FakeMedia().waveOut = {Wave(fullField + L"beyond", 2, WAVE_FORMAT_4S16)};
  FakeMedia().waveIn = {Wave(fullField, 2, WAVE_FORMAT_4S16)};
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(FirstDevice("playout"), "\"" + std::string(MAXPNAMELEN, 'W') + "\"");
  EXPECT_EQ(FirstDevice("recording"), "\"" + std::string(MAXPNAMELEN, 'W') + "\"");
  EXPECT_EQ(FirstDevice("playout", "dwFormats"), "[\"44.1 kHz,stereo,16-bit\"]");
}

// The two functions are called directly, so the test opens and closes the log itself. One call
// lacks the parent object, the other the list.
TEST_F(Audio, MissingContainersFailTheLegacyListing) {
  cJSON* list = cJSON_CreateArray();
  cJSON* object = cJSON_CreateObject();
  OpenDiagnosticLog();
  EXPECT_EQ(AudioPlayoutWaveWin(nullptr, list), -1);
  EXPECT_EQ(AudioRecordingWaveWin(object, nullptr), -1);
  CloseDiagnosticLog();
  EXPECT_EQ(LogLines(), (Lines{"AudioPlayoutWaveWin: playout or list is NULL",
                               "AudioRecordingWaveWin: recording or list is NULL"}));
  // This object went into the failing recording call; it must still be empty, with nothing
  // attached before the check. Neither call took ownership, so the test frees both roots.
  EXPECT_EQ(PrintedText(object), "{\n}");
  cJSON_Delete(list);
  cJSON_Delete(object);
}

// Without the playout containers the listing stops there: no recording part.
TEST_F(Audio, LegacyPathStopsAtAFailedPlayoutPart) {
  FakeMedia().majorVersion = 5;
  FakeMedia().waveIn = {Wave(L"Microphone")};
  OpenDiagnosticLog();
  // A null section leaves the playout part without containers. Had the recording part run as well,
  // its own NULL line would stand between the two expected ones.
  EXPECT_EQ(GetAudioInfo(nullptr), -1);
  CloseDiagnosticLog();
  EXPECT_EQ(LogLines(), (Lines{"AudioPlayoutWaveWin: playout or list is NULL",
                               "[ERROR] AudioPlayoutWaveWin or AudioRecordingWaveWin fail"}));
}

TEST(WaveFormats, TextsInTableOrderForTheSetBits) {
  const std::vector<std::string> all = {
      "11.025 kHz,mono,8-bit", "11.025 kHz,mono,16-bit", "11.025 kHz,stereo,8-bit", "11.025 kHz, stereo,16-bit",
      "22.05 kHz,mono,8-bit",  "22.05 kHz,mono,16-bit",  "22.05 kHz,stereo,8-bit",  "22.05 kHz,stereo,16-bit",
      "44.1 kHz,mono,8-bit",   "44.1 kHz,mono,16-bit",   "44.1 kHz,stereo,8-bit",   "44.1 kHz,stereo,16-bit",
      "96 kHz,mono,8-bit",     "96 kHz,mono,16-bit",     "96 kHz,stereo,8-bit",     "96 kHz,stereo,16-bit"};
  const struct {
    DWORD bits;
    std::vector<std::string> texts;
  } cases[] = {
      {0x000FFFFF, all},
      {WAVE_FORMAT_1S16 | WAVE_FORMAT_1M08, {"11.025 kHz,mono,8-bit", "11.025 kHz, stereo,16-bit"}},
      {WAVE_FORMAT_2S08 | WAVE_FORMAT_2M16, {"22.05 kHz,mono,16-bit", "22.05 kHz,stereo,8-bit"}},
      {WAVE_FORMAT_4S08 | WAVE_FORMAT_4M16, {"44.1 kHz,mono,16-bit", "44.1 kHz,stereo,8-bit"}},
      {WAVE_FORMAT_96S08 | WAVE_FORMAT_96M16, {"96 kHz,mono,16-bit", "96 kHz,stereo,8-bit"}},
      {WAVE_FORMAT_48M08 | WAVE_FORMAT_48S08 | WAVE_FORMAT_48M16 | WAVE_FORMAT_48S16, {}},
      {0xFFF00000, {}},
      {0, {}},
  };
  for (const auto& c : cases) {
    cJSON* array = cJSON_CreateArray();
    EXPECT_EQ(AppendWaveFormats(array, c.bits), 0);
    std::vector<std::string> texts;
    for (const cJSON* item = array->child; item != nullptr; item = item->next) texts.push_back(item->valuestring);
    EXPECT_EQ(texts, c.texts) << std::hex << c.bits;
    cJSON_Delete(array);
  }
  EXPECT_EQ(AppendWaveFormats(nullptr, 0xFFFFF), -1);
}

// Only a mono device reports 1 channel, on both paths and in both directions.
TEST_F(Audio, ChannelFigure) {
  // Here 6 is brought down to 2 and 0 is raised to it. This zero was read successfully; a wave
  // device whose query fails is listed with 0 channels instead.
  const struct {
    WORD channels;
    const char* figure;
  } cases[] = {{1, "1"}, {2, "2"}, {6, "2"}, {0, "2"}};
  for (const auto& c : cases) {
    for (DWORD major : {5u, 6u}) {
      SCOPED_TRACE("channels " + std::to_string(c.channels) + " on version " + std::to_string(major));
      ResetFakeMedia();
      FakeMedia().majorVersion = major;
      // Wave devices are needed under version 6 too: the endpoint supplies the name, but its
      // channel count comes from the wave device with the same index.
      FakeMedia().waveOut = {Wave(L"Speakers", c.channels)};
      FakeMedia().waveIn = {Wave(L"Microphone", c.channels)};
      FakeMedia().render = {Endpoint(L"Speakers")};
      FakeMedia().capture = {Endpoint(L"Microphone")};
      ASSERT_EQ(Collect(), 0);
      EXPECT_EQ(FirstDevice("playout", "wChannels"), c.figure);
      EXPECT_EQ(FirstDevice("recording", "wChannels"), c.figure);
    }
  }
}

// --- Path choice -----------------------------------------------------------

TEST_F(Audio, MajorVersionChoosesThePath) {
  const struct {
    DWORD major;
    bool versionFails;
    const char* playout;
  } cases[] = {
      {4, false, "\"Wave Speakers\""},      {5, false, "\"Wave Speakers\""}, {6, false, "\"Endpoint Speakers\""},
      {10, false, "\"Endpoint Speakers\""}, {10, true, "\"Wave Speakers\""},  // no version: major 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + (c.versionFails ? " unread" : ""));
    fakes::ResetFaults();
    ResetFakeMedia();
    FakeMedia().majorVersion = c.major;
    if (c.versionFails) fakes::FailOperation("GetVersionExA");
    FakeMedia().waveOut = {Wave(L"Wave Speakers")};
    FakeMedia().render = {Endpoint(L"Endpoint Speakers")};
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(FirstDevice("playout"), c.playout);
  }
}

// --- Core Audio path -------------------------------------------------------

// Wave devices that tell no endpoint ID (the message refused): the index
// is all there is to pair by.
TEST_F(Audio, EndpointsTakeTheCapabilitiesOfTheWaveDeviceOfTheirIndex) {
  FakeMedia().render = {Endpoint(L"Speakers"), Endpoint(L"Old headset", DEVICE_STATE_NOTPRESENT),
                        Endpoint(L"Headphones"), Endpoint(L"Unplugged", DEVICE_STATE_UNPLUGGED), Endpoint(L"HDMI")};
  FakeMedia().waveOut = {Wave(L"wave 0", 2, WAVE_FORMAT_4S16), Wave(L"wave 1", 1, WAVE_FORMAT_2M08)};
  FakeMedia().capture = {Endpoint(L"Disabled mic", DEVICE_STATE_DISABLED), Endpoint(L"Microphone")};
  FakeMedia().waveIn = {Wave(L"wave in 0", 1, WAVE_FORMAT_1M16)};
  FakeMedia().waveIn[0].capsResult = MMSYSERR_NODRIVER;
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("audio"),
            "{\n"
            "\t\"playout\":\t{\n"
            "\t\t\"list\":\t[{\n"
            "\t\t\t\t\"name\":\t\"Speakers\",\n"
            "\t\t\t\t\"wChannels\":\t2,\n"
            "\t\t\t\t\"dwFormats\":\t[\"44.1 kHz,stereo,16-bit\"]\n"
            "\t\t\t}, {\n"
            "\t\t\t\t\"name\":\t\"Headphones\",\n"
            "\t\t\t\t\"wChannels\":\t1,\n"
            "\t\t\t\t\"dwFormats\":\t[\"22.05 kHz,mono,8-bit\"]\n"
            "\t\t\t}, {\n"
            "\t\t\t\t\"name\":\t\"HDMI\"\n"
            "\t\t\t}],\n"
            "\t\t\"count\":\t3\n"
            "\t},\n"
            "\t\"recording\":\t{\n"
            "\t\t\"list\":\t[{\n"
            "\t\t\t\t\"name\":\t\"Microphone\"\n"
            "\t\t\t}],\n"
            "\t\t\"count\":\t1\n"
            "\t}\n"
            "}");
  EXPECT_EQ(LogLines(), Lines{});  // a failed capability query is not logged on this path
}

// Each endpoint takes the formats of the wave device that tells its ID,
// whatever the two orders; the index stands in only where an ID cannot be
// asked, in both directions.
TEST_F(Audio, EndpointsTakeTheCapabilitiesOfTheWaveDeviceThatTellsTheirId) {
  const std::wstring a = L"{0.0.0.00000000}.{A}", b = L"{0.0.0.00000000}.{B}", c = L"{0.0.0.00000000}.{C}";
  const struct {
    const char* what;
    std::vector<std::optional<std::wstring>> waveIds;  // what wave devices 0, 1, 2 tell
    const char* failOperation;  // at its first call
    int failingIdMessage;  // the wave device whose ID message (not its size) fails, or -1
    std::vector<std::string> formats;  // of endpoints A, B, C; "-" for none
  } cases[] = {
      {"another order", {c, a, b}, nullptr, -1, {"1", "2", "0"}},
      {"an ID no endpoint has: that device is no endpoint's",
       {c, L"{0.0.0.00000000}.{other}", a},
       nullptr,
       -1,
       {"2", "-", "0"}},
      {"a device that refuses the messages stands in for the endpoint of its number",
       {c, std::nullopt, a},
       nullptr,
       -1,
       {"2", "1", "0"}},
      {"an ID message that fails, the same", {c, b, a}, nullptr, 1, {"2", "1", "0"}},
      {"the size message that fails once: only the first endpoint's own search misses it",
       {b, c, a},
       "waveOutMessage",
       -1,
       {"2", "0", "1"}},
      {"an endpoint whose ID cannot be read takes its index", {c, b, a}, "IMMDevice::GetId", -1, {"0", "1", "0"}},
      {"no device tells an ID (before Vista): the index",
       {std::nullopt, std::nullopt, std::nullopt},
       nullptr,
       -1,
       {"0", "1", "2"}},
  };
  // Wave device n supports only the format of bit n, which names it in the report.
  const std::vector<std::string> formatOf = {"[\"11.025 kHz,mono,8-bit\"]", "[\"11.025 kHz,stereo,8-bit\"]",
                                             "[\"22.05 kHz,mono,8-bit\"]"};
  for (bool playout : {true, false}) {
    for (const auto& t : cases) {
      SCOPED_TRACE(std::string(t.what) + (playout ? ", playout" : ", recording"));
      fakes::ResetFaults();
      ResetFakeMedia();
      std::vector<FakeEndpoint> endpoints = {Endpoint(L"A"), Endpoint(L"B"), Endpoint(L"C")};
      endpoints[0].id = a;
      endpoints[1].id = b;
      endpoints[2].id = c;
      std::vector<FakeWaveDevice> waves;
      const DWORD bits[] = {WAVE_FORMAT_1M08, WAVE_FORMAT_1S08, WAVE_FORMAT_2M08};
      for (size_t n = 0; n < 3; ++n) {
        waves.push_back(Wave(L"wave " + std::to_wstring(n), 2, bits[n]));
        waves[n].endpointId = t.waveIds[n];
      }
      if (t.failingIdMessage >= 0) waves[t.failingIdMessage].endpointIdResult = MMSYSERR_ERROR;
      (playout ? FakeMedia().render : FakeMedia().capture) = endpoints;
      (playout ? FakeMedia().waveOut : FakeMedia().waveIn) = waves;
      if (t.failOperation) {
        std::string operation = t.failOperation;
        if (operation == "waveOutMessage" && !playout) operation = "waveInMessage";
        // The identifier of the name lookup is the endpoint's first; the
        // second is the one its wave device is looked for by.
        fakes::FailOperation(operation, operation == "IMMDevice::GetId" ? 2 : 1);
      }
      ASSERT_EQ(Collect(), 0);
      const cJSON* list = cJSON_GetObjectItem(
          cJSON_GetObjectItem(cJSON_GetObjectItem(media, "audio"), playout ? "playout" : "recording"), "list");
      ASSERT_EQ(cJSON_GetArraySize(list), 3);
      for (int e = 0; e < 3; ++e) {
        const cJSON* formats = cJSON_GetObjectItem(cJSON_GetArrayItem(list, e), "dwFormats");
        std::string expected = t.formats[e] == "-" ? "<absent>" : formatOf[std::stoi(t.formats[e])];
        EXPECT_EQ(formats ? PrintedText(formats) : "<absent>", expected) << "endpoint " << e;
      }
      EXPECT_EQ(LogLines(), Lines{});
    }
  }
}

TEST_F(Audio, EndpointNames) {
  const std::wstring longName(300, L'n');
  const struct {
    const char* what;
    std::optional<std::wstring> friendlyName;
    const char* failOperation;  // at its first call
    bool failuresHandOutObjects;
    std::string name;
    VARTYPE type = VT_LPWSTR;  // of the friendly name's value
  } cases[] = {
      {"friendly name in the ANSI code page", L"Haut-parleurs (\u00e9couteurs)", nullptr, false,
       ToAnsi(L"Haut-parleurs (\u00e9couteurs)")},
      {"no friendly name", std::nullopt, nullptr, false, "<Device not available>"},
      {"property store cannot be opened", L"Speakers", "IMMDevice::OpenPropertyStore", false, "<Device not available>"},
      {"friendly name cannot be read", L"Speakers", "IPropertyStore::GetValue", false, "<Device not available>"},
      // Only a wide string is a name; any other value is still cleared (the fixture checks).
      {"friendly name as an ANSI string", L"Speakers", nullptr, false, "<Device not available>", VT_LPSTR},
      {"friendly name as a number", L"Speakers", nullptr, false, "<Device not available>", VT_UI4},
      {"endpoint cannot be fetched", L"Speakers", "IMMDeviceCollection::Item", false, "Unknown"},
      {"a failed fetch that still hands out the endpoint", L"Speakers", "IMMDeviceCollection::Item", true, "Unknown"},
      {"a name longer than 259 characters is cut", longName, nullptr, false, std::string(259, 'n')},
      {"a cut never splits a surrogate pair", std::wstring(258, L'n') + L"\U0001F3A4", nullptr, false,
       std::string(258, 'n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    FakeEndpoint endpoint = Endpoint(L"x");
    endpoint.friendlyName = c.friendlyName;
    endpoint.friendlyNameType = c.type;
    FakeMedia().render = {endpoint};
    FakeMedia().failuresHandOutObjects = c.failuresHandOutObjects;
    if (c.failOperation) fakes::FailOperation(c.failOperation, 1);
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(FirstDevice("playout"), "\"" + c.name + "\"");
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

// An endpoint that cannot be fetched is "Unknown", yet the wave device of its
// number still gives it channels and formats.
TEST_F(Audio, UnknownEndpointTakesTheCapabilitiesOfItsWaveDevice) {
  FakeMedia().render = {Endpoint(L"Speakers"), Endpoint(L"Headphones")};
  FakeMedia().waveOut = {Wave(L"wave 0", 2, WAVE_FORMAT_4S16), Wave(L"wave 1", 1, WAVE_FORMAT_2M08)};
  // The second endpoint's name lookup: each endpoint is fetched for its name,
  // its identifier and its identifier again for its wave device.
  fakes::FailOperation("IMMDeviceCollection::Item", 4);
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("audio/playout/list"),
            "[{\n"
            "\t\t\"name\":\t\"Speakers\",\n"
            "\t\t\"wChannels\":\t2,\n"
            "\t\t\"dwFormats\":\t[\"44.1 kHz,stereo,16-bit\"]\n"
            "\t}, {\n"
            "\t\t\"name\":\t\"Unknown\",\n"
            "\t\t\"wChannels\":\t1,\n"
            "\t\t\"dwFormats\":\t[\"22.05 kHz,mono,8-bit\"]\n"
            "\t}]");
  EXPECT_EQ(LogLines(), Lines{});
}

// Without a call number the fault hits the playout and the recording enumeration alike. Unlike a
// failed count, this still lets Collect() succeed. In the second round the failing call hands out
// a collection, which must be neither listed nor leaked.
TEST_F(Audio, FailedEnumerationCountsAsNoEndpoints) {
  for (bool handsOutCollection : {false, true}) {
    SCOPED_TRACE(handsOutCollection ? "with a collection" : "without a collection");
    fakes::ResetFaults();
    ResetFakeMedia();
    FakeMedia().render = {Endpoint(L"Speakers")};
    FakeMedia().capture = {Endpoint(L"Microphone")};
    FakeMedia().failuresHandOutObjects = handsOutCollection;
    fakes::FailOperation("IMMDeviceEnumerator::EnumAudioEndpoints");
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(Member("audio/playout"), "{\n\t\"list\":\t[],\n\t\"count\":\t0\n}");
    EXPECT_EQ(Member("audio/recording"), "{\n\t\"list\":\t[],\n\t\"count\":\t0\n}");
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

TEST_F(Audio, NoCaptureEndpoint) {
  FakeMedia().render = {Endpoint(L"Speakers")};
  FakeMedia().capture = {Endpoint(L"Microphone", DEVICE_STATE_UNPLUGGED)};
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("audio/recording"), "{\n\t\"list\":\t[],\n\t\"count\":\t0\n}");
}

// A count that fails fails the audio part and with it the media section.
TEST_F(Audio, FailedCounts) {
  const struct {
    const char* what;
    const char* failOperation;
    int call;
    bool enumeratorRegistered;
    Lines lines;
    const char* playoutCount;
  } cases[] = {
      {"playout count", "IMMDeviceCollection::GetCount", 1, true, {"[ERROR] GetAudioInfo fail"}, "<absent>"},
      {"recording count",
       "IMMDeviceCollection::GetCount",
       2,
       true,
       {"audio.RecordingDevices fail", "[ERROR] GetAudioInfo fail"},
       "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    FakeMedia().render = {Endpoint(L"Speakers")};
    FakeMedia().capture = {Endpoint(L"Microphone")};
    FakeMedia().mmDeviceEnumeratorRegistered = c.enumeratorRegistered;
    if (c.failOperation) fakes::FailOperation(c.failOperation, c.call);
    DeleteFileA(logPath.c_str());
    EXPECT_EQ(Collect(), -1);
    EXPECT_EQ(LogLines(), c.lines);
    EXPECT_EQ(Member("audio/playout/count"), c.playoutCount);
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

TEST_F(Audio, ComIsUndoneOnceWhenItWasAlreadyInitialisedAndNotAtAllWhenItFailed) {
  FakeMedia().render = {Endpoint(L"Speakers")};
  FakeMedia().coInitializeResult = S_FALSE;
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(FirstDevice("playout"), "\"Speakers\"");
  EXPECT_EQ(fakes::CallCount("CoUninitialize"), 2);  // DirectDraw's and the endpoints'
  // Without COM nothing can be created: no video memory figures, no
  // endpoints, and nothing to undo.
  fakes::ResetFaults();
  fakes::FailOperation("CoInitialize");
  EXPECT_EQ(Collect(), 0);
  EXPECT_EQ(Member("audio/playout"), "{\n\t\"list\":\t[],\n\t\"count\":\t0\n}");
  EXPECT_EQ(fakes::CallCount("CoUninitialize"), 0);
}

// An enumerator that cannot be created costs the audio lists only: both are
// empty, the log says why, and the display adapters and video inputs stay.
TEST_F(Audio, NoEnumeratorCostsOnlyTheAudioLists) {
  const struct {
    const char* what;
    bool registered;
    HRESULT refusal;
    const char* failOperation;
    const char* line;
  } cases[] = {
      {"class not registered", false, S_OK, nullptr,
       "[WARNING] GetAudioInfo: MMDeviceEnumerator fail! error: 0x80040154"},
      {"refused to an AppContainer host", true, E_ACCESSDENIED, nullptr,
       "[WARNING] GetAudioInfo: MMDeviceEnumerator fail! error: 0x80070005"},
      {"no COM on the thread", true, S_OK, "CoInitialize",
       "[WARNING] GetAudioInfo: MMDeviceEnumerator fail! error: 0x800401F0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    ResetFakeMedia();
    SetDisplayDevices({FakeDevice{"Radeon", "Radeon (description)"}});
    FakeMedia().vidMemTotal = 768u << 20;
    FakeMedia().localVidMem = 512u << 20;
    FakeMedia().render = {Endpoint(L"Speakers")};
    FakeMedia().capture = {Endpoint(L"Microphone")};
    FakeMedia().waveOut = {Wave(L"Speakers")};
    FakeMedia().mmDeviceEnumeratorRegistered = c.registered;
    FakeMedia().mmDeviceEnumeratorResult = c.refusal;
    if (c.failOperation) fakes::FailOperation(c.failOperation, 2);  // the endpoints', after DirectDraw's
    DeleteFileA(logPath.c_str());
    ASSERT_EQ(Collect(), 0);
    EXPECT_EQ(Member("audio"), kNoAudioDevices);
    EXPECT_EQ(Member("displayCard/info"), "[{\n\t\t\"name\":\t\"Radeon\"\n\t}]");
    EXPECT_EQ(Member("displayCard/mem/dedicateMemory"), "\"512.00 MB\"");
    EXPECT_EQ(Member("camera/count"), "0");
    EXPECT_EQ(LogLines(), Lines{c.line});
    EXPECT_EQ(fakes::CallCount("CoUninitialize"), c.failOperation ? 1 : 2);  // COM as it was, either way
    EXPECT_EQ(fakes::OutstandingSummary(), "");
  }
}

// A host thread already in a multi-threaded apartment: CoInitialize answers
// RPC_E_CHANGED_MODE, yet DirectDraw and the Core Audio enumerator are
// created and read, and COM, which this call did not initialise, is not
// uninitialised (the fake would report an unmatched CoUninitialize).
TEST_F(Audio, HostInAMultithreadedApartmentStillGetsVideoMemoryAndEndpoints) {
  FakeMedia().hostInMultithreadedApartment = true;
  FakeMedia().vidMemTotal = 768u << 20;
  FakeMedia().localVidMem = 512u << 20;
  FakeMedia().render = {Endpoint(L"Speakers")};
  FakeMedia().capture = {Endpoint(L"Microphone")};
  ASSERT_EQ(Collect(), 0);
  EXPECT_EQ(Member("displayCard/mem"),
            "{\n\t\"totalMemory\":\t\"768.00 MB\",\n\t\"dedicateMemory\":\t\"512.00 MB\"\n}");
  EXPECT_EQ(FirstDevice("playout"), "\"Speakers\"");
  EXPECT_EQ(FirstDevice("recording"), "\"Microphone\"");
  EXPECT_EQ(LogLines(), Lines{});
  EXPECT_EQ(fakes::CallCount("CoInitialize"), 2);
  EXPECT_EQ(fakes::CallCount("CoUninitialize"), 0);
  EXPECT_EQ(fakes::CallCount("CoCreateInstance"), 2);
}

// --- AudioDeviceWindowsCore --------------------------------------------------

class CoreAudio : public MediaTest {
 protected:
  // The second identifier holds an accented letter that takes two bytes in UTF-8 and one in a
  // Western code page, so IdentifierAsUtf8 can tell which conversion was used.
  void SetUp() override {
    MediaTest::SetUp();
    FakeMedia().render = {Endpoint(L"Speakers"), Endpoint(L"Headphones")};
    FakeMedia().render[1].id = L"{0.0.0.00000000}.{caf\u00e9}";
  }
};

TEST_F(CoreAudio, NameOperationsRefuseIndicesBeyondTheLastCount) {
  // An index is checked against the last count of its own direction: counting two playout devices
  // does not open index 0 for recording. The Z filling shows that a refused call leaves the
  // caller's buffer alone.
  AudioDeviceWindowsCore audio;
  char name[kDeviceNameSize];
  memset(name, 'Z', sizeof name);
  EXPECT_EQ(audio.PlayoutEndpointName(0, name, nullptr), -1);  // nothing counted yet
  ASSERT_EQ(audio.PlayoutDevices(), 2);
  EXPECT_EQ(audio.PlayoutEndpointName(2, name, nullptr), -1);
  EXPECT_EQ(audio.PlayoutEndpointName(1, nullptr, nullptr), -1);
  EXPECT_EQ(audio.RecordingEndpointName(0, name, nullptr), -1);
  EXPECT_EQ(name[0], 'Z');
  // The successful count above was call 1, so this hits the next one: the number includes calls
  // made before the fault was set. A failed count also takes back the indices, and index 0, valid
  // until then, is refused.
  fakes::FailOperation("IMMDeviceCollection::GetCount", 2);
  EXPECT_EQ(audio.PlayoutDevices(), -1);
  EXPECT_EQ(audio.PlayoutEndpointName(0, name, nullptr), -1);
  EXPECT_EQ(name[0], 'Z');
}

TEST_F(CoreAudio, IdentifierAsUtf8) {
  // Name and identifier are obtained separately, so the name must be there in each row. Failing to
  // fetch the endpoint a second time is the one case with status -1; an unreadable identifier
  // gives the fallback text and a failed conversion an empty string, both with status 0.
  const struct {
    const char* what;
    const char* failOperation;
    int call;
    HRESULT getIdResult;
    int status;
    std::string id;
  } cases[] = {
      {"identifier", nullptr, 0, S_OK, 0, "{0.0.0.00000000}.{caf\xc3\xa9}"},
      {"identifier not exactly success", nullptr, 0, S_FALSE, 0, "<Device not available>"},
      {"identifier cannot be read", "IMMDevice::GetId", 1, S_OK, 0, "<Device not available>"},
      {"endpoint cannot be fetched again", "IMMDeviceCollection::Item", 2, S_OK, -1, ""},
      {"identifier does not convert", "WideCharToMultiByte", 1, S_OK, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::ResetFaults();
    // The loop resets the faults but not the fake media, so the endpoints from SetUp stay and this
    // result has to be written for each case.
    FakeMedia().render[1].getIdResult = c.getIdResult;
    AudioDeviceWindowsCore audio;
    ASSERT_EQ(audio.PlayoutDevices(), 2);
    if (c.failOperation) fakes::FailOperation(c.failOperation, c.call);
    char name[kDeviceNameSize];
    char id[kEndpointIdSize];
    // An empty identifier must be a terminator that was really written; an untouched buffer would
    // come back as a run of Z, with strnlen keeping the read inside it.
    memset(id, 'Z', sizeof id);
    EXPECT_EQ(audio.PlayoutEndpointName(1, name, id), c.status);
    EXPECT_STREQ(name, "Headphones");
    EXPECT_EQ(std::string(id, strnlen(id, sizeof id)), c.id);
  }
}

TEST_F(CoreAudio, CountingAgainReplacesTheCollection) {
  AudioDeviceWindowsCore audio;
  ASSERT_EQ(audio.PlayoutDevices(), 2);
  // Index 2 comes into range only with the next count. Holding on to the first collection after it
  // would leave 3 COM objects at the end instead of 2.
  FakeMedia().render.push_back(Endpoint(L"HDMI"));
  ASSERT_EQ(audio.PlayoutDevices(), 3);
  char name[kDeviceNameSize];
  EXPECT_EQ(audio.PlayoutEndpointName(2, name, nullptr), 0);
  EXPECT_STREQ(name, "HDMI");
  EXPECT_EQ(fakes::Outstanding("com"), 2);  // the enumerator and the newest collection
}

// The name that PlayoutEndpointName writes into a buffer of kDeviceNameSize
// bytes, which must end inside the buffer, terminated.
std::string PlayoutNameInsideTheBuffer(AudioDeviceWindowsCore& audio, uint16_t index) {
  // Both members are char arrays, so guard follows name without padding and takes the first byte
  // written past its end. A missing terminator shows too: the returned text would run on through
  // the filling.
  struct {
    char name[kDeviceNameSize];
    char guard[8];
  } buffer;
  memset(&buffer, 'G', sizeof buffer);
  EXPECT_EQ(audio.PlayoutEndpointName(index, buffer.name, nullptr), 0);
  EXPECT_EQ(std::string(buffer.guard, sizeof buffer.guard), std::string(8, 'G'));
  return std::string(buffer.name, strnlen(buffer.name, kDeviceNameSize));
}

// Where the ANSI code page needs two bytes a character, a friendly name of
// 259 characters takes more than the 260-byte name buffer: it is cut at a
// character boundary and stays terminated inside the buffer. The test program
// runs a second time under LC_ALL=ja_JP.UTF-8 (code page 932) for this case.
TEST_F(CoreAudio, NameTooLongForTheCodePageStaysInsideTheBuffer) {
  if (GetACP() != 932) GTEST_SKIP() << "needs code page 932, ACP is " << GetACP();
  FakeMedia().render[0].friendlyName = std::wstring(300, L'\u30c6');
  AudioDeviceWindowsCore audio;
  ASSERT_EQ(audio.PlayoutDevices(), 2);
  // 129 characters of two bytes make 258. A 130th would bring them to 260 and leave no byte for
  // the terminator, and the one spare byte must not receive half a character.
  EXPECT_EQ(PlayoutNameInsideTheBuffer(audio, 0), ToAnsi(std::wstring(129, L'\u30c6')));
}

// Where the ANSI code page is UTF-8 a unit may take three bytes: the name
// buffer holds the whole friendly name, cut only at its 259 units. The test
// program runs a second time as a copy with a UTF-8 manifest for this case.
TEST_F(CoreAudio, NameSurvivesWholeInUtf8) {
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "needs code page 65001, ACP is " << GetACP();
  FakeMedia().render[0].friendlyName = std::wstring(300, L'\u30c6');
  FakeMedia().render[1].friendlyName = L"\u30de\u30a4\u30af\U0001F3A4";  // a surrogate pair: four bytes
  AudioDeviceWindowsCore audio;
  ASSERT_EQ(audio.PlayoutDevices(), 2);
  // The constant includes the terminator, leaving 259 units, or 777 bytes at three each. The size
  // is asserted first because a short expected value would make the comparison below worthless.
  std::string whole = ToAnsi(std::wstring(kEndpointTextUnits - 1, L'\u30c6'));
  ASSERT_EQ(whole.size(), 3u * (kEndpointTextUnits - 1));
  EXPECT_EQ(PlayoutNameInsideTheBuffer(audio, 0), whole);
  EXPECT_EQ(PlayoutNameInsideTheBuffer(audio, 1), "\xe3\x83\x9e\xe3\x82\xa4\xe3\x82\xaf\xf0\x9f\x8e\xa4");
}

}  // namespace
