// The media subsystem's platform seam: COM, the Windows version, the wave API,
// the system DLLs loaded at run time (dxgi.dll, dxcore.dll) and the text and
// memory helpers that go with them. The COM objects the seam
// creates (DirectDraw, the Core Audio enumerator and everything reached from
// it) are called through their own interfaces; a fake seam hands out objects
// of its own. The DLL links media_platform_win32.cpp; tests link a fake.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <propidl.h>

namespace media_platform {

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object);
void CoTaskMemFree(LPVOID block);
HRESULT PropVariantClear(PROPVARIANT* value);

BOOL GetVersionExA(LPOSVERSIONINFOA info);

UINT waveOutGetNumDevs();
MMRESULT waveOutGetDevCapsW(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size);
UINT waveInGetNumDevs();
MMRESULT waveInGetDevCapsW(UINT_PTR device, LPWAVEINCAPSW caps, UINT size);
// With a device number cast to the handle, as the system-intercepted
// messages (the endpoint ID a wave device belongs to) take it.
MMRESULT waveOutMessage(HWAVEOUT device, UINT message, DWORD_PTR first, DWORD_PTR second);
MMRESULT waveInMessage(HWAVEIN device, UINT message, DWORD_PTR first, DWORD_PTR second);

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
HMODULE LoadLibraryW(LPCWSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int units, LPSTR destination, int size,
                        LPCCH defaultChar, LPBOOL usedDefault);

}  // namespace media_platform
