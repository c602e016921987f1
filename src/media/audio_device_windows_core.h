// The active audio endpoints of both directions through Core Audio. One
// object lives for one listing: COM is initialised on the calling thread
// while it exists, and every reference it holds goes with it.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <cstdint>

// UTF-16 friendly name and identifier: 259 characters and the terminator.
constexpr int kEndpointTextUnits = 260;
// ANSI device name: room for the whole friendly name in UTF-8, where a unit
// takes up to three bytes (a surrogate pair four).
constexpr int kDeviceNameSize = 3 * (kEndpointTextUnits - 1) + 1;
// The name's room in the code pages of one or two bytes a character, where a
// longer name is cut at a character boundary.
constexpr int kNarrowCodePageNameRoom = 260;
// UTF-8 identifier.
constexpr int kEndpointIdSize = 260;

class AudioDeviceWindowsCore {
 public:
  AudioDeviceWindowsCore();
  virtual ~AudioDeviceWindowsCore();
  AudioDeviceWindowsCore(const AudioDeviceWindowsCore&) = delete;
  AudioDeviceWindowsCore& operator=(const AudioDeviceWindowsCore&) = delete;

  // The number of active endpoints of the direction, which replaces its
  // collection: -1 when there is no enumerator or no count, 0 when the
  // endpoints cannot be enumerated.
  int16_t PlayoutDevices();
  int16_t RecordingDevices();

  // Endpoint `index` of the last count: its friendly name in the ANSI code
  // page into `name` ("Unknown" when it cannot be fetched), and its
  // identifier as UTF-8 into `id` when given. -1 without writing anything
  // for a failed count, an index beyond it or no name buffer; otherwise the
  // status of EndpointId.
  int PlayoutEndpointName(uint16_t index, char* name, char* id);
  int RecordingEndpointName(uint16_t index, char* name, char* id);

  // The endpoint's friendly name, or "<Device not available>".
  void EndpointFriendlyName(IMMDevice* endpoint, wchar_t (&text)[kEndpointTextUnits]);
  // The identifier of endpoint `index` of the direction's collection (or
  // "<Device not available>"): 0, or -1 when the endpoint cannot be fetched.
  int EndpointId(EDataFlow direction, uint16_t index, wchar_t (&text)[kEndpointTextUnits]);
  // Whether `text` now holds the whole identifier of endpoint `index`, as
  // the system gave it: false when it cannot be read or is cut.
  bool WholeEndpointId(EDataFlow direction, uint16_t index, wchar_t (&text)[kEndpointTextUnits]);

  // What creating the enumerator answered: S_OK, or why there is none
  // (REGDB_E_CLASSNOTREG, E_ACCESSDENIED, CO_E_NOTINITIALIZED, ...).
  HRESULT EnumeratorCreation() const { return enumeratorCreation_; }

 private:
  int16_t CountEndpoints(EDataFlow direction);
  int ReadEndpointId(EDataFlow direction, uint16_t index, wchar_t (&text)[kEndpointTextUnits], bool* whole);
  int EndpointName(EDataFlow direction, uint16_t index, char* name, char* id);
  IMMDeviceCollection*& CollectionOf(EDataFlow direction);
  int16_t& CountOf(EDataFlow direction);

  IMMDeviceEnumerator* enumerator_;
  IMMDeviceCollection* renderCollection_;
  IMMDeviceCollection* captureCollection_;
  int16_t playoutCount_;
  int16_t recordingCount_;
  // Whether construction's CoInitialize succeeded, so destruction undoes it.
  bool comInitialised_;
  HRESULT enumeratorCreation_;
};
