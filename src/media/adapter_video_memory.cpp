#include "media/adapter_video_memory.h"

#include <windows.h>
#include <dxgi.h>

#include <cstdint>

#include "media/dxcore_adapter.h"
#include "media/media_platform.h"
#include "query/status.h"
#include "query/system_library_path.h"

namespace {

constexpr IID kDxgiFactoryInterface = {0x7b7166ec, 0x21c7, 0x44ae, {0xb2, 0x1a, 0xc9, 0xae, 0x32, 0x1a, 0xe3, 0x69}};
constexpr IID kDxgiFactory1Interface = {0x770aae78, 0xf26f, 0x4dba, {0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1, 0xb3, 0x87}};
using CreateDXGIFactoryFunction = HRESULT(WINAPI*)(REFIID interfaceId, void** factory);

// Microsoft Basic Render Driver: DXGI's software adapter, which is no
// display adapter and has no video memory of its own.
constexpr UINT kMicrosoftVendor = 0x1414;
constexpr UINT kBasicRenderDevice = 0x8C;

template <typename Function>
Function LookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(media_platform::GetProcAddress(module, name)));
}

// The adapter's whole memory; a sum past 64 bits (no real adapter's) stays
// at the largest figure rather than wrapping to a small one.
uint64_t SaturatingSum(uint64_t video, uint64_t system, uint64_t shared) {
  uint64_t sum = video + system;
  if (sum < video) return UINT64_MAX;
  uint64_t whole = sum + shared;
  return whole < sum ? UINT64_MAX : whole;
}

template <typename Interface>
void Release(Interface*& object) {
  if (object == nullptr) return;
  object->Release();
  object = nullptr;
}

// The adapter's figures by DXCore, found by DXGI's LUID for it.
int QueryDXCoreMemory(const LUID& adapterLuid, uint64_t* total, uint64_t* dedicated) {
  HMODULE dxcore = LoadSystemLibrary<media_platform::GetSystemDirectoryW, media_platform::LoadLibraryW>(L"dxcore.dll");
  if (dxcore == nullptr) return kFailed;
  int status = kFailed;
  auto create = LookUp<DXCoreCreateAdapterFactoryFunction>(dxcore, "DXCoreCreateAdapterFactory");
  IDXCoreAdapterFactory* factory = nullptr;
  IDXCoreAdapter* adapter = nullptr;
  if (create != nullptr && SUCCEEDED(create(kDXCoreAdapterFactoryInterface, reinterpret_cast<void**>(&factory))) &&
      factory != nullptr &&
      SUCCEEDED(factory->GetAdapterByLuid(adapterLuid, kDXCoreAdapterInterface, reinterpret_cast<void**>(&adapter))) &&
      adapter != nullptr) {
    uint64_t video = 0, system = 0, shared = 0;
    if (SUCCEEDED(adapter->GetProperty(DXCoreAdapterProperty::DedicatedAdapterMemory, sizeof video, &video)) &&
        SUCCEEDED(adapter->GetProperty(DXCoreAdapterProperty::DedicatedSystemMemory, sizeof system, &system)) &&
        SUCCEEDED(adapter->GetProperty(DXCoreAdapterProperty::SharedSystemMemory, sizeof shared, &shared))) {
      *total = SaturatingSum(video, system, shared);
      *dedicated = video;
      status = 0;
    }
  }
  Release(adapter);
  Release(factory);
  media_platform::FreeLibrary(dxcore);
  return status;
}

// The figures of the adapter DXGI describes: its own where SIZE_T holds 64
// bits; in a 32-bit process, where a figure above 4 GiB does not fit
// SIZE_T, DXCore's.
int FiguresOf(const DXGI_ADAPTER_DESC& description, uint64_t* total, uint64_t* dedicated) {
  if (sizeof description.DedicatedVideoMemory < sizeof(uint64_t))
    return QueryDXCoreMemory(description.AdapterLuid, total, dedicated);
  *total = SaturatingSum(description.DedicatedVideoMemory, description.DedicatedSystemMemory,
                         description.SharedSystemMemory);
  *dedicated = description.DedicatedVideoMemory;
  return 0;
}

}  // namespace

int QueryAdapterVideoMemory(uint64_t* totalBytes, uint64_t* dedicatedBytes) {
  HMODULE dxgi = LoadSystemLibrary<media_platform::GetSystemDirectoryW, media_platform::LoadLibraryW>(L"dxgi.dll");
  if (dxgi == nullptr) return kFailed;
  int status = kFailed;
  // A program uses DXGI 1.0 or 1.1 factories, never both (Microsoft's
  // reference), and the host may well use 1.1: a 1.1 factory wherever the
  // system has one (Windows 7 on), a 1.0 one only where it has none. Only
  // IDXGIFactory's methods are called, which IDXGIFactory1 has too.
  auto create = LookUp<CreateDXGIFactoryFunction>(dxgi, "CreateDXGIFactory1");
  const IID* interfaceId = &kDxgiFactory1Interface;
  if (create == nullptr) {
    create = LookUp<CreateDXGIFactoryFunction>(dxgi, "CreateDXGIFactory");
    interfaceId = &kDxgiFactoryInterface;
  }
  IDXGIFactory* factory = nullptr;
  IDXGIAdapter* adapter = nullptr;
  // Adapter 0 shows the desktop's primary surface: the display driver that
  // DirectDraw's figures describe.
  if (create != nullptr && SUCCEEDED(create(*interfaceId, reinterpret_cast<void**>(&factory))) && factory != nullptr &&
      SUCCEEDED(factory->EnumAdapters(0, &adapter)) && adapter != nullptr) {
    DXGI_ADAPTER_DESC description = {};
    uint64_t total = 0, dedicated = 0;
    if (SUCCEEDED(adapter->GetDesc(&description)) &&
        !(description.VendorId == kMicrosoftVendor && description.DeviceId == kBasicRenderDevice) &&
        FiguresOf(description, &total, &dedicated) == 0) {
      *totalBytes = total;
      *dedicatedBytes = dedicated;
      status = 0;
    }
  }
  Release(adapter);
  Release(factory);
  media_platform::FreeLibrary(dxgi);
  return status;
}
