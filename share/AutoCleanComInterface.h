#pragma once
// Holder of one reference to a counted object (share's objects or COM interfaces).
#include <cassert>
#include <type_traits>
#include <memory>
#include <utility>

namespace qzdetail {
template <class T, class = void> struct HasUpperRelease : std::false_type {};
template <class T> struct HasUpperRelease<T, std::void_t<decltype(std::declval<T*>()->Release())>> : std::true_type {};
}

// Uses AddRef/Release, or addRef/release for the interfaces that only have those.
struct COMRelease
{
    template <class T> static void release(T* p)
    {
        if (!p)
            return;
        if constexpr (qzdetail::HasUpperRelease<T>::value)
            p->Release();
        else
            p->release();
    }
    // So a ScopeAutoCleanup<T*, COMRelease> releases at scope end.
    template <class T> static void cleanup(T* p) { release(p); }
    template <class T> static void addRef(T* p)
    {
        if (!p)
            return;
        if constexpr (qzdetail::HasUpperRelease<T>::value)
            p->AddRef();
        else
            p->addRef();
    }
};

template <class T, class C = COMRelease>
class AutoCleanComInterface
{
public:
    AutoCleanComInterface() noexcept = default;
    explicit AutoCleanComInterface(T* p, bool addRef = false) noexcept { attach(p, addRef); }
    AutoCleanComInterface(const AutoCleanComInterface& other) noexcept { attach(other.m_p, true); }
    AutoCleanComInterface(AutoCleanComInterface&& other) noexcept : m_p(other.detach()) {}
    ~AutoCleanComInterface() { reset(); }

    AutoCleanComInterface& operator=(const AutoCleanComInterface& other) noexcept
    {
        if (this != std::addressof(other))
            attach(other.m_p, true);
        return *this;
    }
    AutoCleanComInterface& operator=(AutoCleanComInterface&& other) noexcept
    {
        if (this != std::addressof(other)) {
            reset();
            m_p = other.detach();
        }
        return *this;
    }

    // Takes over the caller's reference, or adds one when addRef is true.
    void attach(T* p, bool addRef = false) noexcept
    {
        if (addRef)
            C::addRef(p);
        T* old = m_p;
        m_p = p;
        C::release(old);
    }
    T* detach() noexcept
    {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    void reset() noexcept { attach(nullptr); }

    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    operator T*() const noexcept { return m_p; }
    // For out-parameters: the holder must be empty.
    T** operator&() noexcept
    {
        assert(m_p == nullptr);
        return &m_p;
    }

private:
    T* m_p = nullptr;
};
