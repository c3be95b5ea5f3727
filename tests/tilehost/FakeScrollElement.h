#pragma once
// A page element that scrolls, for the scroll rules of a widget window without an HTML engine: it answers
// the scroll and client sizes and keeps the scroll offsets within its page. It is an IHTMLElement2 by its
// table of methods; a method the rules do not use ends the test program, so an unexpected call is seen.
#include <mshtml.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

class FakeScrollElement
{
    void** m_vtable;  // first, where a COM object keeps its table

public:
    long clientWidth = 0, clientHeight = 0;
    long scrollWidth = 0, scrollHeight = 0;
    long scrollLeft = 0, scrollTop = 0;

    FakeScrollElement()
    {
        m_table.assign(kSlots, reinterpret_cast<void*>(&unexpectedCall));
        set(0, &queryInterface);
        set(1, &addRef);
        set(2, &release);
        set(slotOf(&IHTMLElement2::get_scrollLeft), &getLong<&FakeScrollElement::scrollLeft>);
        set(slotOf(&IHTMLElement2::get_scrollTop), &getLong<&FakeScrollElement::scrollTop>);
        set(slotOf(&IHTMLElement2::get_clientWidth), &getLong<&FakeScrollElement::clientWidth>);
        set(slotOf(&IHTMLElement2::get_clientHeight), &getLong<&FakeScrollElement::clientHeight>);
        set(slotOf(&IHTMLElement2::get_scrollWidth), &getLong<&FakeScrollElement::scrollWidth>);
        set(slotOf(&IHTMLElement2::get_scrollHeight), &getLong<&FakeScrollElement::scrollHeight>);
        set(slotOf(&IHTMLElement2::put_scrollLeft), &putScrollLeft);
        set(slotOf(&IHTMLElement2::put_scrollTop), &putScrollTop);
        m_vtable = m_table.data();
    }
    FakeScrollElement(const FakeScrollElement&) = delete;
    FakeScrollElement& operator=(const FakeScrollElement&) = delete;

    // The element as the window reads it, with a reference for the caller.
    IHTMLElement2* element()
    {
        ++m_refs;
        return reinterpret_cast<IHTMLElement2*>(this);
    }
    int references() const { return m_refs; }

private:
    static const size_t kSlots = 256;  // more than the interface has

    // The place of a virtual method in the table: the compiler keeps it in the pointer to the member.
    template <class M>
    static size_t slotOf(M method)
    {
        struct
        {
            uintptr_t offsetPlusOne;
            ptrdiff_t adjustment;
        } raw;
        static_assert(sizeof(method) == sizeof(raw), "a pointer to a virtual member");
        std::memcpy(&raw, &method, sizeof(raw));
        return (raw.offsetPlusOne - 1) / sizeof(void*);
    }
    template <class F>
    void set(size_t slot, F function)
    {
        m_table[slot] = reinterpret_cast<void*>(function);
    }

    static void STDMETHODCALLTYPE unexpectedCall() { std::abort(); }
    static HRESULT STDMETHODCALLTYPE queryInterface(FakeScrollElement* self, REFIID riid, void** object)
    {
        if (riid != IID_IUnknown && riid != IID_IHTMLElement2) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = self->element();
        return S_OK;
    }
    static ULONG STDMETHODCALLTYPE addRef(FakeScrollElement* self) { return static_cast<ULONG>(++self->m_refs); }
    static ULONG STDMETHODCALLTYPE release(FakeScrollElement* self) { return static_cast<ULONG>(--self->m_refs); }
    template <long FakeScrollElement::*Field>
    static HRESULT STDMETHODCALLTYPE getLong(FakeScrollElement* self, long* value)
    {
        *value = self->*Field;
        return S_OK;
    }
    static long within(long value, long limit) { return value < 0 ? 0 : (value > limit ? limit : value); }
    static HRESULT STDMETHODCALLTYPE putScrollLeft(FakeScrollElement* self, long value)
    {
        self->scrollLeft = within(value, self->scrollWidth - self->clientWidth);
        return S_OK;
    }
    static HRESULT STDMETHODCALLTYPE putScrollTop(FakeScrollElement* self, long value)
    {
        self->scrollTop = within(value, self->scrollHeight - self->clientHeight);
        return S_OK;
    }

    std::vector<void*> m_table;
    int m_refs = 0;
};
