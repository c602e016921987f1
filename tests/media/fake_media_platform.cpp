#define INITGUID
#include "fake_media_platform.h"

#include <ddraw.h>
#include <functiondiscoverykeys_devpkey.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <set>
#include <stdexcept>

#include "fault_injection.h"
#include "media/dxcore_adapter.h"
#include "media/media_platform.h"

namespace {

// Initialisations not yet undone on this thread.
int& ComInitialisations() {
  static int count = 0;
  return count;
}

// Fake COM objects outlive their last reference until the next reset, so a
// Release too many is caught instead of touching freed memory.
struct FakeObject {
  virtual ~FakeObject() = default;
};

std::vector<FakeObject*>& Objects() {
  static std::vector<FakeObject*> objects;
  return objects;
}

template <typename Interface>
class FakeCom : public Interface, public FakeObject {
 public:
  FakeCom() { fakes::Acquired("com"); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    fakes::ShouldFail("QueryInterface");
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    fakes::ShouldFail("AddRef");
    fakes::Acquired("com");
    return ++references_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    fakes::ShouldFail("Release");
    if (references_ == 0) {
      ADD_FAILURE() << "Release of a COM object without references";
      return 0;
    }
    fakes::Released("com");
    return --references_;
  }

 private:
  ULONG references_ = 1;
};

template <typename Object, typename... Args>
Object* NewObject(Args... args) {
  Object* object = new Object(args...);
  Objects().push_back(object);
  return object;
}

// --- DirectDraw --------------------------------------------------------------

class FakeDirectDraw : public FakeCom<IDirectDraw2> {
 public:
  STDMETHOD(Compact)() override { return DDERR_UNSUPPORTED; }
  STDMETHOD(CreateClipper)(DWORD, LPDIRECTDRAWCLIPPER*, IUnknown*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(CreatePalette)(DWORD, LPPALETTEENTRY, LPDIRECTDRAWPALETTE*, IUnknown*) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(CreateSurface)(LPDDSURFACEDESC, LPDIRECTDRAWSURFACE*, IUnknown*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(DuplicateSurface)(LPDIRECTDRAWSURFACE, LPDIRECTDRAWSURFACE*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(EnumDisplayModes)(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMMODESCALLBACK) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(EnumSurfaces)(DWORD, LPDDSURFACEDESC, LPVOID, LPDDENUMSURFACESCALLBACK) override {
    return DDERR_UNSUPPORTED;
  }
  STDMETHOD(FlipToGDISurface)() override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetCaps)(LPDDCAPS driver, LPDDCAPS emulation) override {
    if (fakes::ShouldFail("IDirectDraw2::GetCaps")) return DDERR_GENERIC;
    if (FakeMedia().getCapsThrows) throw std::runtime_error("GetCaps");
    if (!initialised_) return DDERR_NOTINITIALIZED;
    if (driver == nullptr || driver->dwSize != sizeof(DDCAPS) || emulation != nullptr) return DDERR_INVALIDPARAMS;
    memset(driver, 0, sizeof *driver);
    driver->dwSize = sizeof(DDCAPS);
    driver->dwVidMemTotal = FakeMedia().vidMemTotal;
    driver->dwVidMemFree = FakeMedia().vidMemTotal / 2;
    return DD_OK;
  }
  STDMETHOD(GetDisplayMode)(LPDDSURFACEDESC) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetFourCCCodes)(LPDWORD, LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetGDISurface)(LPDIRECTDRAWSURFACE*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetMonitorFrequency)(LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetScanLine)(LPDWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetVerticalBlankStatus)(WINBOOL*) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(Initialize)(GUID* driver) override {
    if (fakes::ShouldFail("IDirectDraw2::Initialize")) return DDERR_GENERIC;
    if (driver != nullptr) return DDERR_INVALIDDIRECTDRAWGUID;  // only the primary driver exists
    if (initialised_) return DDERR_ALREADYINITIALIZED;
    initialised_ = true;
    return DD_OK;
  }
  STDMETHOD(RestoreDisplayMode)() override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(SetDisplayMode)(DWORD, DWORD, DWORD, DWORD, DWORD) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(WaitForVerticalBlank)(DWORD, HANDLE) override { return DDERR_UNSUPPORTED; }
  STDMETHOD(GetAvailableVidMem)(LPDDSCAPS caps, LPDWORD total, LPDWORD free) override {
    if (fakes::ShouldFail("IDirectDraw2::GetAvailableVidMem")) return DDERR_GENERIC;
    if (!initialised_) return DDERR_NOTINITIALIZED;
    if (caps == nullptr || total == nullptr) return DDERR_INVALIDPARAMS;
    bool local = caps->dwCaps == (DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM);
    *total = local ? FakeMedia().localVidMem : FakeMedia().localVidMem + 1;
    if (free != nullptr) *free = *total / 2;
    return DD_OK;
  }

 private:
  bool initialised_ = false;
};

// --- Core Audio --------------------------------------------------------------

std::set<void*>& TaskMemory() {
  static std::set<void*> blocks;
  return blocks;
}

template <typename Char>
Char* NewTaskText(const std::basic_string<Char>& text, const char* kind) {
  size_t bytes = (text.size() + 1) * sizeof(Char);
  auto* copy = static_cast<Char*>(malloc(bytes));
  memcpy(copy, text.c_str(), bytes);
  TaskMemory().insert(copy);
  fakes::Acquired(kind);
  return copy;
}

void FreeTaskText(void* block, const char* kind) {
  if (block == nullptr) return;
  if (TaskMemory().erase(block) == 0) {
    ADD_FAILURE() << kind << " freed that the fake never handed out";
    return;
  }
  fakes::Released(kind);
  free(block);
}

std::vector<FakeEndpoint>& EndpointsOf(EDataFlow flow) {
  return flow == eRender ? FakeMedia().render : FakeMedia().capture;
}

class FakePropertyStore : public FakeCom<IPropertyStore> {
 public:
  FakePropertyStore(EDataFlow flow, size_t endpoint) : flow_(flow), endpoint_(endpoint) {}
  STDMETHOD(GetCount)(DWORD*) override { return E_NOTIMPL; }
  STDMETHOD(GetAt)(DWORD, PROPERTYKEY*) override { return E_NOTIMPL; }
  STDMETHOD(GetValue)(REFPROPERTYKEY key, PROPVARIANT* value) override {
    if (fakes::ShouldFail("IPropertyStore::GetValue")) return E_FAIL;
    if (value == nullptr) return E_POINTER;
    PropVariantInit(value);
    const FakeEndpoint& endpoint = EndpointsOf(flow_)[endpoint_];
    bool friendlyName =
        IsEqualGUID(key.fmtid, PKEY_Device_FriendlyName.fmtid) && key.pid == PKEY_Device_FriendlyName.pid;
    // A store answers a property it lacks with an empty value.
    if (friendlyName && endpoint.friendlyName) {
      value->vt = endpoint.friendlyNameType;
      if (value->vt == VT_LPWSTR) value->pwszVal = NewTaskText(*endpoint.friendlyName, "propvariant");
      else if (value->vt == VT_LPSTR)
        value->pszVal =
            NewTaskText(std::string(endpoint.friendlyName->begin(), endpoint.friendlyName->end()), "propvariant");
      else {
        value->ulVal = 7;
        fakes::Acquired("propvariant");  // a value handed out, even one that owns no memory
      }
    }
    return S_OK;
  }
  STDMETHOD(SetValue)(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
  STDMETHOD(Commit)() override { return STG_E_ACCESSDENIED; }

 private:
  EDataFlow flow_;
  size_t endpoint_;
};

class FakeDevice : public FakeCom<IMMDevice> {
 public:
  FakeDevice(EDataFlow flow, size_t endpoint) : flow_(flow), endpoint_(endpoint) {}
  STDMETHOD(Activate)(REFIID, DWORD, PROPVARIANT*, void**) override { return E_NOTIMPL; }
  STDMETHOD(OpenPropertyStore)(DWORD access, IPropertyStore** store) override {
    *store = nullptr;
    if (fakes::ShouldFail("IMMDevice::OpenPropertyStore")) return E_FAIL;
    if (access != STGM_READ) return E_ACCESSDENIED;
    *store = NewObject<FakePropertyStore>(flow_, endpoint_);
    return S_OK;
  }
  STDMETHOD(GetId)(LPWSTR* id) override {
    *id = nullptr;
    if (fakes::ShouldFail("IMMDevice::GetId")) return E_OUTOFMEMORY;
    const FakeEndpoint& endpoint = EndpointsOf(flow_)[endpoint_];
    *id = NewTaskText(endpoint.id, "taskmem");
    return endpoint.getIdResult;
  }
  STDMETHOD(GetState)(DWORD* state) override {
    *state = EndpointsOf(flow_)[endpoint_].state;
    return S_OK;
  }

 private:
  EDataFlow flow_;
  size_t endpoint_;
};

class FakeCollection : public FakeCom<IMMDeviceCollection> {
 public:
  FakeCollection(EDataFlow flow, DWORD stateMask) : flow_(flow) {
    const std::vector<FakeEndpoint>& all = EndpointsOf(flow);
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].state & stateMask) endpoints_.push_back(i);
  }
  STDMETHOD(GetCount)(UINT* count) override {
    if (fakes::ShouldFail("IMMDeviceCollection::GetCount")) return E_FAIL;
    *count = static_cast<UINT>(endpoints_.size());
    return S_OK;
  }
  STDMETHOD(Item)(UINT index, IMMDevice** device) override {
    *device = nullptr;
    if (fakes::ShouldFail("IMMDeviceCollection::Item")) {
      if (FakeMedia().failuresHandOutObjects && index < endpoints_.size())
        *device = NewObject<FakeDevice>(flow_, endpoints_[index]);
      return E_FAIL;
    }
    if (index >= endpoints_.size()) return E_INVALIDARG;
    *device = NewObject<FakeDevice>(flow_, endpoints_[index]);
    return S_OK;
  }

 private:
  EDataFlow flow_;
  std::vector<size_t> endpoints_;
};

class FakeEnumerator : public FakeCom<IMMDeviceEnumerator> {
 public:
  STDMETHOD(EnumAudioEndpoints)(EDataFlow flow, DWORD stateMask, IMMDeviceCollection** endpoints) override {
    *endpoints = nullptr;
    if (flow != eRender && flow != eCapture) return E_INVALIDARG;
    if (fakes::ShouldFail("IMMDeviceEnumerator::EnumAudioEndpoints")) {
      if (FakeMedia().failuresHandOutObjects) *endpoints = NewObject<FakeCollection>(flow, stateMask);
      return E_FAIL;
    }
    *endpoints = NewObject<FakeCollection>(flow, stateMask);
    return S_OK;
  }
  STDMETHOD(GetDefaultAudioEndpoint)(EDataFlow, ERole, IMMDevice**) override { return E_NOTIMPL; }
  STDMETHOD(GetDevice)(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  STDMETHOD(RegisterEndpointNotificationCallback)(IMMNotificationClient*) override { return E_NOTIMPL; }
  STDMETHOD(UnregisterEndpointNotificationCallback)(IMMNotificationClient*) override { return E_NOTIMPL; }
};

// --- DXGI and DXCore -----------------------------------------------------------

template <typename Interface>
class FakeDxgiObject : public FakeCom<Interface> {
 public:
  STDMETHOD(SetPrivateData)(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
  STDMETHOD(SetPrivateDataInterface)(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
  STDMETHOD(GetPrivateData)(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
  STDMETHOD(GetParent)(REFIID, void** parent) override {
    *parent = nullptr;
    return E_NOTIMPL;
  }
};

SIZE_T SaturatedSize(uint64_t value) {
  return value > static_cast<uint64_t>(static_cast<SIZE_T>(-1)) ? static_cast<SIZE_T>(-1) : static_cast<SIZE_T>(value);
}

class FakeDxgiAdapterObject : public FakeDxgiObject<IDXGIAdapter> {
 public:
  explicit FakeDxgiAdapterObject(size_t adapter) : adapter_(adapter) {}
  STDMETHOD(EnumOutputs)(UINT, IDXGIOutput** output) override {
    *output = nullptr;
    return DXGI_ERROR_NOT_FOUND;
  }
  STDMETHOD(GetDesc)(DXGI_ADAPTER_DESC* description) override {
    if (fakes::ShouldFail("IDXGIAdapter::GetDesc")) return E_FAIL;
    if (description == nullptr) return E_INVALIDARG;
    const FakeDxgiAdapter& fake = FakeMedia().dxgiAdapters[adapter_];
    memset(description, 0, sizeof *description);
    wcscpy(description->Description, L"Fake Adapter");
    description->VendorId = fake.vendorId;
    description->DeviceId = fake.deviceId;
    description->DedicatedVideoMemory = SaturatedSize(fake.dedicatedVideoMemory);
    description->DedicatedSystemMemory = SaturatedSize(fake.dedicatedSystemMemory);
    description->SharedSystemMemory = SaturatedSize(fake.sharedSystemMemory);
    description->AdapterLuid = fake.luid;
    return S_OK;
  }
  STDMETHOD(CheckInterfaceSupport)(REFGUID, LARGE_INTEGER*) override { return DXGI_ERROR_UNSUPPORTED; }

 private:
  size_t adapter_;
};

// A DXGI 1.1 factory, which is a 1.0 one as well: what CreateDXGIFactory1
// makes, and, as its 1.0 part, what CreateDXGIFactory makes.
class FakeDxgiFactory : public FakeDxgiObject<IDXGIFactory1> {
 public:
  STDMETHOD(EnumAdapters1)(UINT, IDXGIAdapter1** adapter) override {
    *adapter = nullptr;
    return E_NOTIMPL;
  }
  BOOL STDMETHODCALLTYPE IsCurrent() override { return TRUE; }
  STDMETHOD(EnumAdapters)(UINT index, IDXGIAdapter** adapter) override {
    *adapter = nullptr;
    if (fakes::ShouldFail("IDXGIFactory::EnumAdapters")) return E_FAIL;
    if (index >= FakeMedia().dxgiAdapters.size()) return DXGI_ERROR_NOT_FOUND;
    *adapter = NewObject<FakeDxgiAdapterObject>(static_cast<size_t>(index));
    return S_OK;
  }
  STDMETHOD(MakeWindowAssociation)(HWND, UINT) override { return E_NOTIMPL; }
  STDMETHOD(GetWindowAssociation)(HWND*) override { return E_NOTIMPL; }
  STDMETHOD(CreateSwapChain)(IUnknown*, DXGI_SWAP_CHAIN_DESC*, IDXGISwapChain**) override { return E_NOTIMPL; }
  STDMETHOD(CreateSoftwareAdapter)(HMODULE, IDXGIAdapter**) override { return E_NOTIMPL; }
};

class FakeDXCoreAdapter : public FakeCom<IDXCoreAdapter> {
 public:
  explicit FakeDXCoreAdapter(size_t adapter) : adapter_(adapter) {}
  bool STDMETHODCALLTYPE IsValid() override { return true; }
  bool STDMETHODCALLTYPE IsAttributeSupported(REFGUID) override { return false; }
  bool STDMETHODCALLTYPE IsPropertySupported(DXCoreAdapterProperty) override { return true; }
  HRESULT STDMETHODCALLTYPE GetProperty(DXCoreAdapterProperty property, size_t size, void* data) override {
    if (fakes::ShouldFail("IDXCoreAdapter::GetProperty")) return E_FAIL;
    if (data == nullptr) return E_POINTER;
    if (size < sizeof(uint64_t)) return E_INVALIDARG;
    const FakeDxgiAdapter& fake = FakeMedia().dxgiAdapters[adapter_];
    uint64_t value = 0;
    switch (property) {
      case DXCoreAdapterProperty::DedicatedAdapterMemory: value = fake.dedicatedVideoMemory; break;
      case DXCoreAdapterProperty::DedicatedSystemMemory: value = fake.dedicatedSystemMemory; break;
      case DXCoreAdapterProperty::SharedSystemMemory: value = fake.sharedSystemMemory; break;
      default: return E_INVALIDARG;
    }
    memcpy(data, &value, sizeof value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertySize(DXCoreAdapterProperty, size_t* size) override {
    *size = sizeof(uint64_t);
    return S_OK;
  }
  bool STDMETHODCALLTYPE IsQueryStateSupported(uint32_t) override { return false; }
  HRESULT STDMETHODCALLTYPE QueryState(uint32_t, size_t, const void*, size_t, void*) override { return E_NOTIMPL; }
  bool STDMETHODCALLTYPE IsSetStateSupported(uint32_t) override { return false; }
  HRESULT STDMETHODCALLTYPE SetState(uint32_t, size_t, const void*, size_t, const void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFactory(REFIID, void** factory) override {
    *factory = nullptr;
    return E_NOTIMPL;
  }

 private:
  size_t adapter_;
};

class FakeDXCoreFactory : public FakeCom<IDXCoreAdapterFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateAdapterList(uint32_t, const GUID*, REFIID, void** list) override {
    *list = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetAdapterByLuid(const LUID& luid, REFIID interfaceId, void** adapter) override {
    *adapter = nullptr;
    if (fakes::ShouldFail("IDXCoreAdapterFactory::GetAdapterByLuid")) return E_FAIL;
    if (!IsEqualIID(interfaceId, kDXCoreAdapterInterface)) return E_NOINTERFACE;
    const std::vector<FakeDxgiAdapter>& adapters = FakeMedia().dxgiAdapters;
    for (size_t i = 0; i < adapters.size(); ++i)
      if (adapters[i].knownToDXCore && adapters[i].luid.LowPart == luid.LowPart &&
          adapters[i].luid.HighPart == luid.HighPart) {
        *adapter = static_cast<IDXCoreAdapter*>(NewObject<FakeDXCoreAdapter>(i));
        return S_OK;
      }
    return E_INVALIDARG;  // no adapter of that LUID
  }
  bool STDMETHODCALLTYPE IsNotificationTypeSupported(uint32_t) override { return false; }
  HRESULT STDMETHODCALLTYPE RegisterEventNotification(IUnknown*, uint32_t, void*, void*, uint32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UnregisterEventNotification(uint32_t) override { return E_NOTIMPL; }
};

// Both entry points are "CreateDXGIFactory" to fault injection: the one
// factory the query makes, of whichever version.
template <typename Factory>
HRESULT CreateFakeDxgiFactory(const char* version, REFIID interfaceId, void** factory) {
  *factory = nullptr;
  if (fakes::ShouldFail("CreateDXGIFactory")) return E_OUTOFMEMORY;
  FakeMedia().dxgiFactoriesCreated.push_back(version);
  if (FAILED(FakeMedia().createDxgiFactoryResult)) return FakeMedia().createDxgiFactoryResult;
  if (!IsEqualIID(interfaceId, __uuidof(Factory))) return E_NOINTERFACE;
  *factory = static_cast<Factory*>(NewObject<FakeDxgiFactory>());
  return S_OK;
}

HRESULT WINAPI FakeCreateDXGIFactory(REFIID interfaceId, void** factory) {
  return CreateFakeDxgiFactory<IDXGIFactory>("1.0", interfaceId, factory);
}

HRESULT WINAPI FakeCreateDXGIFactory1(REFIID interfaceId, void** factory) {
  return CreateFakeDxgiFactory<IDXGIFactory1>("1.1", interfaceId, factory);
}

HRESULT WINAPI FakeDXCoreCreateAdapterFactory(REFIID interfaceId, void** factory) {
  *factory = nullptr;
  if (fakes::ShouldFail("DXCoreCreateAdapterFactory")) return E_OUTOFMEMORY;
  if (FAILED(FakeMedia().createDxcoreFactoryResult)) return FakeMedia().createDxcoreFactoryResult;
  if (!IsEqualIID(interfaceId, kDXCoreAdapterFactoryInterface)) return E_NOINTERFACE;
  *factory = static_cast<IDXCoreAdapterFactory*>(NewObject<FakeDXCoreFactory>());
  return S_OK;
}

// The two system DLLs the fake can load, by the handle it gives them.
char fakeDxgiModule, fakeDxcoreModule;
constexpr const char* kFakeSystemDirectory = "C:\\windows\\system32";

// --- Wave devices ------------------------------------------------------------

template <typename Caps>
MMRESULT WaveCaps(const char* operation, const std::vector<FakeWaveDevice>& devices, UINT_PTR device, Caps* caps,
                  UINT size) {
  if (fakes::ShouldFail(operation)) return MMSYSERR_ERROR;
  if (caps == nullptr || size != sizeof(Caps)) return MMSYSERR_INVALPARAM;
  if (device >= devices.size()) return MMSYSERR_BADDEVICEID;
  const FakeWaveDevice& fake = devices[device];
  if (fake.capsResult != MMSYSERR_NOERROR) return fake.capsResult;
  memset(caps, 0, sizeof *caps);
  // A name of 32 units or more fills the field without a terminator.
  wmemcpy(caps->szPname, fake.name.c_str(), std::min<size_t>(fake.name.size(), MAXPNAMELEN));
  caps->wChannels = fake.channels;
  caps->dwFormats = fake.formats;
  return MMSYSERR_NOERROR;
}

// The endpoint ID messages of one wave device, as Windows handles them from
// Vista on: the size in bytes with the terminator (a ULONG), then the text
// into a buffer of at least that size.
MMRESULT WaveEndpointMessage(const char* operation, const std::vector<FakeWaveDevice>& devices, UINT_PTR device,
                             UINT message, DWORD_PTR first, DWORD_PTR second) {
  if (fakes::ShouldFail(operation)) return MMSYSERR_ERROR;
  if (message != DRV_RESERVED + 17 && message != DRV_RESERVED + 18) return MMSYSERR_NOTSUPPORTED;
  if (device >= devices.size()) return MMSYSERR_BADDEVICEID;
  const FakeWaveDevice& fake = devices[device];
  if (!fake.endpointId) return MMSYSERR_NOTSUPPORTED;
  ULONG bytes = static_cast<ULONG>((fake.endpointId->size() + 1) * sizeof(wchar_t));
  if (first == 0) return MMSYSERR_INVALPARAM;
  if (message == DRV_RESERVED + 18) {
    memcpy(reinterpret_cast<void*>(first), &bytes, sizeof bytes);  // a ULONG, whatever the bitness
    return MMSYSERR_NOERROR;
  }
  if (fake.endpointIdResult != MMSYSERR_NOERROR) return fake.endpointIdResult;
  if (second < bytes) return MMSYSERR_MOREDATA;
  memcpy(reinterpret_cast<void*>(first), fake.endpointId->c_str(), bytes);
  return MMSYSERR_NOERROR;
}

}  // namespace

FakeMediaPlatform& FakeMedia() {
  static FakeMediaPlatform fake;
  return fake;
}

void ResetFakeMedia() {
  FakeMedia() = FakeMediaPlatform();
  ComInitialisations() = 0;
  for (FakeObject* object : Objects()) delete object;
  Objects().clear();
  for (void* block : TaskMemory()) free(block);
  TaskMemory().clear();
}

namespace media_platform {

HRESULT CoInitialize(LPVOID reserved) {
  if (fakes::ShouldFail("CoInitialize")) return E_OUTOFMEMORY;
  if (reserved != nullptr) return E_INVALIDARG;
  if (FakeMedia().hostInMultithreadedApartment) return RPC_E_CHANGED_MODE;
  HRESULT result = FakeMedia().coInitializeResult;
  if (SUCCEEDED(result)) {
    ++ComInitialisations();
    fakes::Acquired("com-init");
  }
  return result;
}

void CoUninitialize() {
  fakes::ShouldFail("CoUninitialize");
  if (ComInitialisations() == 0) {
    ADD_FAILURE() << "CoUninitialize without a matching CoInitialize";
    return;
  }
  if (--ComInitialisations() == 0 && fakes::Outstanding("com") != 0)
    ADD_FAILURE() << "COM uninitialised while " << fakes::Outstanding("com") << " references are held";
  fakes::Released("com-init");
}

HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID interfaceId, LPVOID* object) {
  *object = nullptr;
  if (fakes::ShouldFail("CoCreateInstance")) return REGDB_E_CLASSNOTREG;
  // Creation needs an apartment on the thread, ours or the host's, whatever
  // our own CoInitialize answered.
  if (ComInitialisations() == 0 && !FakeMedia().hostInMultithreadedApartment) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  if (context != CLSCTX_ALL) return E_INVALIDARG;
  if (IsEqualCLSID(classId, CLSID_DirectDraw) && FakeMedia().directDrawRegistered) {
    if (!IsEqualIID(interfaceId, IID_IDirectDraw2)) return E_NOINTERFACE;
    *object = static_cast<IDirectDraw2*>(NewObject<FakeDirectDraw>());
    return S_OK;
  }
  if (IsEqualCLSID(classId, CLSID_MMDeviceEnumerator) && FakeMedia().mmDeviceEnumeratorRegistered) {
    if (!IsEqualIID(interfaceId, __uuidof(IMMDeviceEnumerator))) return E_NOINTERFACE;
    if (FAILED(FakeMedia().mmDeviceEnumeratorResult)) return FakeMedia().mmDeviceEnumeratorResult;
    *object = static_cast<IMMDeviceEnumerator*>(NewObject<FakeEnumerator>());
    return S_OK;
  }
  return REGDB_E_CLASSNOTREG;
}

void CoTaskMemFree(LPVOID block) {
  fakes::ShouldFail("CoTaskMemFree");
  FreeTaskText(block, "taskmem");
}

HRESULT PropVariantClear(PROPVARIANT* value) {
  if (fakes::ShouldFail("PropVariantClear")) return E_FAIL;
  if (value == nullptr) return E_INVALIDARG;
  if (value->vt == VT_LPWSTR) FreeTaskText(value->pwszVal, "propvariant");
  else if (value->vt == VT_LPSTR) FreeTaskText(value->pszVal, "propvariant");
  else if (value->vt == VT_UI4) fakes::Released("propvariant");
  else if (value->vt != VT_EMPTY) ADD_FAILURE() << "a property value of type " << value->vt << " the fake never gave";
  PropVariantInit(value);
  return S_OK;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (fakes::ShouldFail("GetVersionExA")) return FALSE;
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return FALSE;
  info->dwMajorVersion = FakeMedia().majorVersion;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  strcpy(info->szCSDVersion, "Service Pack 1");
  return TRUE;
}

UINT waveOutGetNumDevs() {
  if (fakes::ShouldFail("waveOutGetNumDevs")) return 0;
  return static_cast<UINT>(FakeMedia().waveOut.size());
}

MMRESULT waveOutGetDevCapsW(UINT_PTR device, LPWAVEOUTCAPSW caps, UINT size) {
  return WaveCaps("waveOutGetDevCapsW", FakeMedia().waveOut, device, caps, size);
}

UINT waveInGetNumDevs() {
  if (fakes::ShouldFail("waveInGetNumDevs")) return 0;
  return static_cast<UINT>(FakeMedia().waveIn.size());
}

MMRESULT waveInGetDevCapsW(UINT_PTR device, LPWAVEINCAPSW caps, UINT size) {
  return WaveCaps("waveInGetDevCapsW", FakeMedia().waveIn, device, caps, size);
}

MMRESULT waveOutMessage(HWAVEOUT device, UINT message, DWORD_PTR first, DWORD_PTR second) {
  return WaveEndpointMessage("waveOutMessage", FakeMedia().waveOut, reinterpret_cast<UINT_PTR>(device), message, first,
                             second);
}

MMRESULT waveInMessage(HWAVEIN device, UINT message, DWORD_PTR first, DWORD_PTR second) {
  return WaveEndpointMessage("waveInMessage", FakeMedia().waveIn, reinterpret_cast<UINT_PTR>(device), message, first,
                             second);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  if (fakes::ShouldFail("GetSystemDirectoryW")) return 0;
  UINT length = static_cast<UINT>(strlen(kFakeSystemDirectory));
  if (size <= length) return length + 1;
  for (UINT i = 0; i <= length; ++i) buffer[i] = static_cast<unsigned char>(kFakeSystemDirectory[i]);
  return length;
}

// Only by the system folder's full path: a bare name is not found, as if
// the host's folder held nothing (the library must never ask that way).
HMODULE LoadLibraryW(LPCWSTR path) {
  if (fakes::ShouldFail("LoadLibraryW")) return nullptr;
  std::string asked;
  for (const wchar_t* p = path != nullptr ? path : L""; *p != L'\0'; ++p) asked += static_cast<char>(*p);
  void* module = nullptr;
  if (asked == std::string(kFakeSystemDirectory) + "\\dxgi.dll" && FakeMedia().dxgiInstalled) module = &fakeDxgiModule;
  if (asked == std::string(kFakeSystemDirectory) + "\\dxcore.dll" && FakeMedia().dxcoreInstalled)
    module = &fakeDxcoreModule;
  if (module == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  fakes::Acquired("module");
  return static_cast<HMODULE>(module);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (fakes::ShouldFail("GetProcAddress")) return nullptr;
  std::string function = name != nullptr ? name : "";
  if (module == static_cast<void*>(&fakeDxgiModule) && function == "CreateDXGIFactory" &&
      FakeMedia().hasCreateDXGIFactory)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeCreateDXGIFactory));
  if (module == static_cast<void*>(&fakeDxgiModule) && function == "CreateDXGIFactory1" &&
      FakeMedia().hasCreateDXGIFactory1)
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeCreateDXGIFactory1));
  if (module == static_cast<void*>(&fakeDxcoreModule) && function == "DXCoreCreateAdapterFactory")
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(FakeDXCoreCreateAdapterFactory));
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  fakes::ShouldFail("FreeLibrary");
  if (module != static_cast<void*>(&fakeDxgiModule) && module != static_cast<void*>(&fakeDxcoreModule)) {
    ADD_FAILURE() << "FreeLibrary of a module the fake never loaded";
    return FALSE;
  }
  // Every object of the DLL must be gone before its code is.
  if (fakes::Outstanding("com") != 0 && fakes::Outstanding("module") == 1)
    ADD_FAILURE() << "a DLL freed while " << fakes::Outstanding("com") << " COM references are held";
  fakes::Released("module");
  return TRUE;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int units, LPSTR destination, int size,
                        LPCCH defaultChar, LPBOOL usedDefault) {
  if (fakes::ShouldFail("WideCharToMultiByte")) {
    // A conversion that runs out of room may have written part of the text.
    if (destination != nullptr && size > 0) memset(destination, 'X', size);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  return ::WideCharToMultiByte(codePage, flags, source, units, destination, size, defaultChar, usedDefault);
}

}  // namespace media_platform
