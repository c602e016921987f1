// The fake of the media seam: a machine with DirectDraw, wave devices and
// Core Audio endpoints that the test lays out. CoCreateInstance hands out
// COM objects of the fake's own, which check their arguments against the
// SDK's identifiers. Every operation, COM methods included ("IDirectDraw2::
// GetCaps", "IMMDeviceCollection::Item", ...), asks fakes::ShouldFail first.
// Counted: COM references ("com"), COM initialisations ("com-init"), task
// memory ("taskmem"), property values ("propvariant") and the system DLLs
// loaded ("module"), which the fake loads only by the system folder's full
// path and whose freeing while their objects live is a test failure. Uninitialising COM
// while references are held is reported as a test failure.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <mmdeviceapi.h>
#include <dxgi.h>

#include <cstdint>

#include <optional>
#include <string>
#include <vector>

struct FakeWaveDevice {
  std::wstring name;
  WORD channels = 2;
  DWORD formats = 0;
  MMRESULT capsResult = MMSYSERR_NOERROR;  // what the capability query answers
  // The endpoint ID the device tells (DRV_QUERYFUNCTIONINSTANCEID and its
  // size message); none: the messages are refused, as before Vista.
  std::optional<std::wstring> endpointId;
  // What the ID message (not the size message) answers when told.
  MMRESULT endpointIdResult = MMSYSERR_NOERROR;
};

// A DXGI adapter, in the order of EnumAdapters (0 shows the desktop's
// primary). Its figures are 64-bit here; a 32-bit process reads them
// through SIZE_T fields, where the fake saturates what does not fit.
struct FakeDxgiAdapter {
  UINT vendorId = 0x10DE;
  UINT deviceId = 0x2684;
  uint64_t dedicatedVideoMemory = 0;
  uint64_t dedicatedSystemMemory = 0;
  uint64_t sharedSystemMemory = 0;
  LUID luid = {0x1000, 0};
  bool knownToDXCore = true;  // DXCore finds it by its LUID
};

struct FakeEndpoint {
  std::optional<std::wstring> friendlyName;  // none: the property is empty
  std::wstring id;
  DWORD state = DEVICE_STATE_ACTIVE;
  HRESULT getIdResult = S_OK;  // the identifier is handed out whatever this is
  // The type the friendly name comes as: VT_LPWSTR, or another type the
  // store may hold (VT_LPSTR, the text as an ANSI string; VT_UI4, a number).
  VARTYPE friendlyNameType = VT_LPWSTR;
};

struct FakeMediaPlatform {
  // What CoInitialize answers: S_OK, S_FALSE (already initialised on the
  // thread) or a failure.
  HRESULT coInitializeResult = S_OK;
  // The host's thread is already in a multi-threaded apartment: CoInitialize
  // answers RPC_E_CHANGED_MODE and objects are creatable all the same.
  // Otherwise objects are creatable only while an initialisation holds.
  bool hostInMultithreadedApartment = false;
  bool directDrawRegistered = true;
  bool mmDeviceEnumeratorRegistered = true;
  // What creating a registered enumerator answers: S_OK, or a refusal such
  // as E_ACCESSDENIED (a host in an AppContainer without the capability).
  HRESULT mmDeviceEnumeratorResult = S_OK;

  // DirectDraw: dwVidMemTotal of GetCaps, and the total of GetAvailableVidMem
  // for local video memory surfaces (any other caps get localVidMem + 1).
  DWORD vidMemTotal = 0;
  DWORD localVidMem = 0;
  bool getCapsThrows = false;

  // dxgi.dll and dxcore.dll in the system folder ("C:\\windows\\system32",
  // the only place the fake loads them from), and what their factory
  // functions answer. By default CreateDXGIFactory answers as under Wine
  // without a display.
  bool dxgiInstalled = true;
  // dxgi.dll's factory functions: CreateDXGIFactory1 from Windows 7 on
  // (Vista with its platform update), CreateDXGIFactory from Vista on.
  bool hasCreateDXGIFactory = true;
  bool hasCreateDXGIFactory1 = true;
  HRESULT createDxgiFactoryResult = DXGI_ERROR_UNSUPPORTED;
  // The version of each factory asked for, "1.0" or "1.1", in call order.
  std::vector<std::string> dxgiFactoriesCreated;
  std::vector<FakeDxgiAdapter> dxgiAdapters;
  bool dxcoreInstalled = true;
  HRESULT createDxcoreFactoryResult = S_OK;

  DWORD majorVersion = 6;
  std::vector<FakeWaveDevice> waveOut;
  std::vector<FakeWaveDevice> waveIn;

  // In endpoint order; the collections hold those in the asked state.
  std::vector<FakeEndpoint> render;
  std::vector<FakeEndpoint> capture;
  // A failed EnumAudioEndpoints or Item still hands out its object.
  bool failuresHandOutObjects = false;
};

FakeMediaPlatform& FakeMedia();
void ResetFakeMedia();
