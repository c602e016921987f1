#include "media/audio_device_windows_core.h"

#include <cstring>
#include <cwchar>

#include "media/media_platform.h"
#include "query/ansi_characters.h"
#include "query/status.h"
#include "query/text_helpers.h"

namespace {

constexpr CLSID kDeviceEnumeratorClass = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
constexpr IID kDeviceEnumeratorInterface = {
    0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};
constexpr PROPERTYKEY kFriendlyNameKey = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
constexpr const wchar_t* kNotAvailable = L"<Device not available>";

// Copies at most 259 units and terminates; a cut never splits a surrogate
// pair, whose half alone would convert to no character.
void CopyEndpointText(wchar_t (&text)[kEndpointTextUnits], const wchar_t* source) {
  wcsncpy(text, source, kEndpointTextUnits - 1);
  size_t end = kEndpointTextUnits - 1;
  if (wcslen(source) > end && IS_HIGH_SURROGATE(text[end - 1])) --end;
  text[end] = L'\0';
}

template <typename Interface>
void Release(Interface*& object) {
  if (object == nullptr) return;
  object->Release();
  object = nullptr;
}

}  // namespace

AudioDeviceWindowsCore::AudioDeviceWindowsCore()
    : enumerator_(nullptr),
      renderCollection_(nullptr),
      captureCollection_(nullptr),
      playoutCount_(0),
      recordingCount_(0),
      comInitialised_(false),
      enumeratorCreation_(E_FAIL) {
  // Neither failure stops construction; without an enumerator every count fails.
  comInitialised_ = SUCCEEDED(media_platform::CoInitialize(nullptr));
  enumeratorCreation_ = media_platform::CoCreateInstance(
      kDeviceEnumeratorClass, nullptr, CLSCTX_ALL, kDeviceEnumeratorInterface, reinterpret_cast<void**>(&enumerator_));
  if (FAILED(enumeratorCreation_)) enumerator_ = nullptr;
  else if (enumerator_ == nullptr) enumeratorCreation_ = E_POINTER;
}

AudioDeviceWindowsCore::~AudioDeviceWindowsCore() {
  Release(enumerator_);
  Release(renderCollection_);
  Release(captureCollection_);
  if (comInitialised_) media_platform::CoUninitialize();
}

IMMDeviceCollection*& AudioDeviceWindowsCore::CollectionOf(EDataFlow direction) {
  return direction == eRender ? renderCollection_ : captureCollection_;
}

int16_t& AudioDeviceWindowsCore::CountOf(EDataFlow direction) {
  return direction == eRender ? playoutCount_ : recordingCount_;
}

int16_t AudioDeviceWindowsCore::CountEndpoints(EDataFlow direction) {
  int16_t& count = CountOf(direction);
  if (enumerator_ == nullptr) return count = -1;
  IMMDeviceCollection* endpoints = nullptr;
  if (FAILED(enumerator_->EnumAudioEndpoints(direction, DEVICE_STATE_ACTIVE, &endpoints))) {
    // No endpoints to list is not a failure of the direction.
    Release(endpoints);
    return 0;
  }
  IMMDeviceCollection*& collection = CollectionOf(direction);
  Release(collection);
  collection = endpoints;
  UINT found = 0;
  if (collection == nullptr || FAILED(collection->GetCount(&found))) return count = -1;
  return count = static_cast<int16_t>(found);
}

int16_t AudioDeviceWindowsCore::PlayoutDevices() { return CountEndpoints(eRender); }

int16_t AudioDeviceWindowsCore::RecordingDevices() { return CountEndpoints(eCapture); }

void AudioDeviceWindowsCore::EndpointFriendlyName(IMMDevice* endpoint, wchar_t (&text)[kEndpointTextUnits]) {
  IPropertyStore* store = nullptr;
  PROPVARIANT value;
  PropVariantInit(&value);
  HRESULT result = endpoint != nullptr ? endpoint->OpenPropertyStore(STGM_READ, &store) : E_POINTER;
  if (SUCCEEDED(result) && store != nullptr) result = store->GetValue(kFriendlyNameKey, &value);
  else result = E_FAIL;
  if (SUCCEEDED(result) && value.vt == VT_LPWSTR && value.pwszVal != nullptr) CopyEndpointText(text, value.pwszVal);
  else CopyEndpointText(text, kNotAvailable);
  media_platform::PropVariantClear(&value);
  Release(store);
}

int AudioDeviceWindowsCore::EndpointId(EDataFlow direction, uint16_t index, wchar_t (&text)[kEndpointTextUnits]) {
  bool whole = false;
  return ReadEndpointId(direction, index, text, &whole);
}

bool AudioDeviceWindowsCore::WholeEndpointId(EDataFlow direction, uint16_t index, wchar_t (&text)[kEndpointTextUnits]) {
  bool whole = false;
  return ReadEndpointId(direction, index, text, &whole) == 0 && whole;
}

int AudioDeviceWindowsCore::ReadEndpointId(EDataFlow direction, uint16_t index, wchar_t (&text)[kEndpointTextUnits],
                                           bool* whole) {
  IMMDeviceCollection* collection = CollectionOf(direction);
  if (collection == nullptr) return kFailed;
  IMMDevice* endpoint = nullptr;
  if (FAILED(collection->Item(index, &endpoint)) || endpoint == nullptr) {
    Release(endpoint);
    return kFailed;
  }
  LPWSTR id = nullptr;
  if (endpoint->GetId(&id) == S_OK && id != nullptr) {
    *whole = wcslen(id) < kEndpointTextUnits;
    CopyEndpointText(text, id);
  } else {
    CopyEndpointText(text, kNotAvailable);
  }
  media_platform::CoTaskMemFree(id);
  Release(endpoint);
  return 0;
}

int AudioDeviceWindowsCore::EndpointName(EDataFlow direction, uint16_t index, char* name, char* id) {
  int16_t count = CountOf(direction);
  if (count == -1 || index > count - 1 || name == nullptr) return kFailed;
  memset(name, 0, kDeviceNameSize);
  if (id != nullptr) memset(id, 0, kEndpointIdSize);
  wchar_t text[kEndpointTextUnits] = {};
  IMMDeviceCollection* collection = CollectionOf(direction);
  IMMDevice* endpoint = nullptr;
  if (collection != nullptr && SUCCEEDED(collection->Item(index, &endpoint)) && endpoint != nullptr) {
    EndpointFriendlyName(endpoint, text);
    Release(endpoint);
    // In UTF-8 the name survives whole; in the other code pages a name too
    // long for 260 bytes is cut at a character boundary. The buffer always
    // ends terminated.
    WideToAnsi(name, text, AnsiCodePageIsUtf8() ? kDeviceNameSize : kNarrowCodePageNameRoom);
  } else {
    Release(endpoint);
    strcpy(name, "Unknown");
  }
  int status = EndpointId(direction, index, text);
  if (id != nullptr && status == 0 &&
      media_platform::WideCharToMultiByte(CP_UTF8, 0, text, -1, id, kEndpointIdSize, nullptr, nullptr) == 0)
    memset(id, 0, kEndpointIdSize);  // too long as UTF-8: left empty rather than cut anywhere
  return status;
}

int AudioDeviceWindowsCore::PlayoutEndpointName(uint16_t index, char* name, char* id) {
  return EndpointName(eRender, index, name, id);
}

int AudioDeviceWindowsCore::RecordingEndpointName(uint16_t index, char* name, char* id) {
  return EndpointName(eCapture, index, name, id);
}
