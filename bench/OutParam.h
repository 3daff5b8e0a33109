// out(): gives an owner of a C library's handle to a call that makes the handle through a pointer
// argument. The owners themselves are the SDK layer's (engine/HandleOwner.h, engine/RnpHandles.h).
#pragma once

namespace bench {

// The owner takes the handle when the full expression with the call ends, also when a check in
// that expression throws, so that no handle a call made is left without one. It is still empty
// within that expression.
template <class Owner>
class OutParam {
public:
    explicit OutParam(Owner& owner) : m_owner(owner) {}
    ~OutParam() { m_owner.reset(m_handle); }
    OutParam(const OutParam&) = delete;
    OutParam& operator=(const OutParam&) = delete;

    operator typename Owner::pointer*() { return &m_handle; }

private:
    Owner& m_owner;
    typename Owner::pointer m_handle = nullptr;
};

template <class Owner>
OutParam<Owner> out(Owner& owner) {
    return OutParam<Owner>(owner);
}

}  // namespace bench
