// The IUnknown of one of our own COM objects: a reference count that starts
// at one, and the object deleting itself at the last Release. Derived names
// the interfaces it answers for in InterfaceFor(iid), which returns the
// pointer to hand out or nullptr.
#pragma once

#include <unknwn.h>

// COM objects are destroyed by their own Release, never through an interface
// pointer, so the interfaces' missing virtual destructors do not matter.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tavelo {

template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
  public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = static_cast<Derived*>(this)->InterfaceFor(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

  protected:
    ComObject() = default;
    ~ComObject() = default;

  private:
    ULONG references_ = 1;
};
#pragma GCC diagnostic pop

}  // namespace tavelo
