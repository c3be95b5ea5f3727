#pragma once
// A pointer member to a child window. It owns nothing: the parent window destroys its children.

template <class T>
class WindowPtr
{
public:
    WindowPtr() : m_window(nullptr) {}
    WindowPtr& operator=(T* window)
    {
        m_window = window;
        return *this;
    }
    T* get() const { return m_window; }
    T* operator->() const { return m_window; }
    explicit operator bool() const { return m_window != nullptr; }

private:
    T* m_window;
};
