#pragma once
// Runs a cleanup on a value when the scope ends, unless dismissed.

struct setBoolFalseCleanup
{
    static void cleanup(bool* flag) noexcept
    {
        if (flag)
            *flag = false;
    }
};

template <class V, class C>
class ScopeAutoCleanup
{
public:
    explicit ScopeAutoCleanup(V value) noexcept : m_value(value) {}
    ScopeAutoCleanup(const ScopeAutoCleanup&) = delete;
    ScopeAutoCleanup& operator=(const ScopeAutoCleanup&) = delete;
    ~ScopeAutoCleanup()
    {
        if (m_armed) {
            try {
                C::cleanup(m_value);
            } catch (...) {
            }
        }
    }

    void dismiss() noexcept { m_armed = false; }
    V get() const noexcept { return m_value; }

private:
    V m_value;
    bool m_armed = true;
};

// A plain pointer of one word that never counts references.
template <class T>
class RawPtr
{
public:
    RawPtr(T* p = nullptr) noexcept : m_p(p) {}
    T* get() const noexcept { return m_p; }
    T* operator->() const noexcept { return m_p; }
    operator T*() const noexcept { return m_p; }

private:
    T* m_p;
};
