// The part of DXCore (dxcore.dll, Windows 10 build 18936 and later) that the
// video memory query uses, declared here because the mingw-w64 headers have
// none: an adapter by its LUID, and its memory properties as uint64_t
// whatever the process's bitness. The methods stand in the order of
// Microsoft's dxcore_interface.h, which the object's table follows.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

enum class DXCoreAdapterProperty : uint32_t {
  DedicatedAdapterMemory = 7,
  DedicatedSystemMemory = 8,
  SharedSystemMemory = 9,
};

struct IDXCoreAdapter : public IUnknown {
  virtual bool STDMETHODCALLTYPE IsValid() = 0;
  virtual bool STDMETHODCALLTYPE IsAttributeSupported(REFGUID attribute) = 0;
  virtual bool STDMETHODCALLTYPE IsPropertySupported(DXCoreAdapterProperty property) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(DXCoreAdapterProperty property, size_t bufferSize, void* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPropertySize(DXCoreAdapterProperty property, size_t* bufferSize) = 0;
  // Not called: IsQueryStateSupported, QueryState, IsSetStateSupported,
  // SetState, GetFactory follow in the table.
  virtual bool STDMETHODCALLTYPE IsQueryStateSupported(uint32_t state) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryState(uint32_t state, size_t detailsSize, const void* details,
                                               size_t bufferSize, void* buffer) = 0;
  virtual bool STDMETHODCALLTYPE IsSetStateSupported(uint32_t state) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetState(uint32_t state, size_t detailsSize, const void* details, size_t dataSize,
                                             const void* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFactory(REFIID interfaceId, void** factory) = 0;
};

struct IDXCoreAdapterFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateAdapterList(uint32_t attributes, const GUID* filter, REFIID interfaceId,
                                                      void** list) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAdapterByLuid(const LUID& luid, REFIID interfaceId, void** adapter) = 0;
  // Not called: the notification methods follow in the table.
  virtual bool STDMETHODCALLTYPE IsNotificationTypeSupported(uint32_t type) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterEventNotification(IUnknown* object, uint32_t type, void* callback,
                                                              void* context, uint32_t* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEventNotification(uint32_t cookie) = 0;
};

constexpr IID kDXCoreAdapterFactoryInterface = {
    0x78ee5945, 0xc36e, 0x4b13, {0xa6, 0x69, 0x00, 0x5d, 0xd1, 0x1c, 0x0f, 0x06}};
constexpr IID kDXCoreAdapterInterface = {0xf0db4c7f, 0xfe5a, 0x42a2, {0xbd, 0x62, 0xf2, 0xa6, 0xcf, 0x6f, 0xc8, 0x3e}};

// DXCoreCreateAdapterFactory, looked up in dxcore.dll.
using DXCoreCreateAdapterFactoryFunction = HRESULT(WINAPI*)(REFIID interfaceId, void** factory);
