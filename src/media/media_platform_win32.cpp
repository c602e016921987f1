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

MMRESULT waveOutMessage(HWAVEOUT device, UINT message, DWORD_PTR first, DWORD_PTR second) {
  return ::waveOutMessage(device, message, first, second);
}

MMRESULT waveInMessage(HWAVEIN device, UINT message, DWORD_PTR first, DWORD_PTR second) {
  return ::waveInMessage(device, message, first, second);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return ::GetSystemDirectoryW(buffer, size); }

HMODULE LoadLibraryW(LPCWSTR path) { return ::LoadLibraryW(path); }

FARPROC GetProcAddress(HMODULE module, LPCSTR name) { return ::GetProcAddress(module, name); }

BOOL FreeLibrary(HMODULE module) { return ::FreeLibrary(module); }

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int units, LPSTR destination, int size,
                        LPCCH defaultChar, LPBOOL usedDefault) {
  return ::WideCharToMultiByte(codePage, flags, source, units, destination, size, defaultChar, usedDefault);
}

}  // namespace media_platform
