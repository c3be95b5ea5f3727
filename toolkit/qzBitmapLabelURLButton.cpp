/*
 * Makes a label button act as a link. Entering and leaving with the mouse switch the underline of
 * the label font, and a click sends the stored address through openWebAddress. There it is
 * escaped, checked to be a web address, and passed to the replaceable launcher or else the default
 * browser.
 */
#include "toolkit/qzBitmapLabelURLButton.h"

#include <cstring>
#include <wx/utils.h>

#include "share/qzWebAddress.h"
#include "toolkit/qzToolkitLog.h"

namespace {

// One launcher shared by all buttons, created on first use; while it is empty the default browser
// is used.
std::function<void(const wxString&)>& browserLauncher()
{
    static std::function<void(const wxString&)> launcher;
    return launcher;
}

bool isAllowedInURI(unsigned char c)
{
    static const char* const allowed = "-._~:/?#[]@!$&'()*+,;=%";
    // strchr also finds the terminating zero, so without the test for 0 that byte would count as
    // allowed.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr(allowed, c) != nullptr);
}

bool isHexDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

qzBitmapLabelURLButton::qzBitmapLabelURLButton(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                               wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                                               const wxSize& size, long style, const wxValidator& validator,
                                               const wxString& name)
    : qzBitmapLabelButton(parentObject, transparent, parent, id, bitmap, pos, size, style, validator, name),
      m_underline(false)
{
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_ENTER_WINDOW, &qzBitmapLabelURLButton::onEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &qzBitmapLabelURLButton::onLeave, this);
    Bind(wxEVT_BUTTON, &qzBitmapLabelURLButton::onClicked, this, GetId());
}

void qzBitmapLabelURLButton::setBrowserLauncher(std::function<void(const wxString&)> launcher)
{
    browserLauncher() = std::move(launcher);
}

// Works byte by byte on the UTF-8 text: "a b%20%zz" becomes "a%20b%20%25zz", since %20 is already
// an escape and %zz is not. Every % in the result starts a valid escape, so escaping twice changes
// nothing.
wxString qzBitmapLabelURLButton::escapeURI(const wxString& url)
{
    const wxScopedCharBuffer bytes = url.utf8_str();
    const size_t length = bytes.length();
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes.data());
    wxString uri;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        const bool existingEscape = c == '%' && i + 2 < length && isHexDigit(text[i + 1]) && isHexDigit(text[i + 2]);
        if (c != '%' && isAllowedInURI(c))
            uri += static_cast<wxChar>(c);
        else if (existingEscape)
            uri += wxT('%');
        else
            uri += wxString::Format(wxT("%%%02x"), c);
    }
    return uri;
}

bool qzBitmapLabelURLButton::isWebAddress(const wxString& uri)
{
    return qzWebAddress::isWebAddress(uri.ToStdWstring());
}

void qzBitmapLabelURLButton::setUnderlined(bool underlined)
{
    m_underline = underlined;
    wxFont font = getTextFont();
    font.SetUnderlined(underlined);
    setTextFont(font);
}

void qzBitmapLabelURLButton::onEnter(wxMouseEvent& event)
{
    setUnderlined(true);
    // Handlers bound later run first: skipping lets the one of qzBitmapButton run next and keep
    // its hover flag right.
    event.Skip();
}

void qzBitmapLabelURLButton::onLeave(wxMouseEvent& event)
{
    setUnderlined(false);
    event.Skip();
}

// The event is not skipped, so the click reaches neither handlers bound earlier nor the parent
// window.
void qzBitmapLabelURLButton::onClicked(wxCommandEvent&)
{
    openWebAddress(m_url);
}

bool qzBitmapLabelURLButton::openWebAddress(const wxString& url)
{
    if (url.empty())
        return false;
    const wxString uri = escapeURI(url);
    // The check sees the escaped text, exactly the string that is opened below.
    if (!isWebAddress(uri)) {
        QZ_TOOLKIT_LOG(L"A link that is not a web address was not opened: " + uri.ToStdWstring());
        return false;
    }
    if (browserLauncher())
        browserLauncher()(uri);
    else
        wxLaunchDefaultBrowser(uri);
    // Means the address was handed over; whether a browser started is not looked at.
    return true;
}
