#pragma once

#include <windows.h>
#include <objbase.h>

namespace quorvane {

// COM on the UI thread, apartment-threaded as the shell's objects need. Qt
// has usually set it up already (S_FALSE); each success is balanced. A
// thread already multi-threaded (RPC_E_CHANGED_MODE) is not ready.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool ready() const { return SUCCEEDED(result_); }

 private:
  HRESULT result_;
};

}  // namespace quorvane
