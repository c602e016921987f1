#include "media/media_platform.h"

namespace media_platform {

HRESULT CoInitialize(LPVOID reserved) { return ::CoInitialize(reserved); }

void CoUninitialize() { ::CoUninitialize(); }

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object) {
  return ::CoCreateInstance(classId, outer, context, interfaceId, object);
}

void CoTaskMemFree(LPVOID block) { ::CoTaskMemFree(block); }

HRESULT PropVariantClear(PROPVARIANT* value) { return ::PropVariantClear(value); }

BOOL GetVersionExA(LPOSVERSIONINFOA info) { return ::GetVersionExA(info); }

UINT waveOutGetNumDevs() { return ::waveOutGetNumDevs(); }

MMRESULT waveOutGetDevCapsW(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size) {
  return ::waveOutGetDevCapsW(device, caps, size);
}

UINT waveInGetNumDevs() { return ::waveInGetNumDevs(); }

MMRESULT waveInGetDevCapsW(UINT_PTR device, LPWAVEINCAPSW caps, UINT size) {
  return ::waveInGetDevCapsW(device, caps, size);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int units, LPSTR destination, int size,
                        LPCCH defaultChar, LPBOOL usedDefault) {
  return ::WideCharToMultiByte(codePage, flags, source, units, destination, size, defaultChar, usedDefault);
}

}  // namespace media_platform
