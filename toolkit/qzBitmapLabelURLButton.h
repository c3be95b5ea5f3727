#pragma once
// Label button drawn as a link: underlined while the mouse is inside, opening its web address when clicked.
#include <functional>

#include "toolkit/qzBitmapLabelButton.h"

class qzBitmapLabelURLButton : public qzBitmapLabelButton
{
public:
    qzBitmapLabelURLButton(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                           const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = 0,
                           const wxValidator& validator = wxDefaultValidator,
                           const wxString& name = wxButtonNameStr);

    void setURL(const wxString& url) { m_url = url; }
    wxString getURL() const { return m_url; }

    // The text as a URI: its UTF-8 bytes, with every byte a URI may not hold written as %xx; escapes stay.
    static wxString escapeURI(const wxString& url);
    // Only web addresses are opened: the addresses come from server data, and anything else
    // (a file or a local path) would start a program.
    static bool isWebAddress(const wxString& uri);
    // Opens the address (escaped as escapeURI does) in the default browser when it is a web address;
    // anything else is logged and left. false when nothing was opened.
    static bool openWebAddress(const wxString& url);
    // How an address is opened; tests replace the default browser. An empty function restores it.
    static void setBrowserLauncher(std::function<void(const wxString&)> launcher);

private:
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onClicked(wxCommandEvent& event);
    void setUnderlined(bool underlined);

    wxString m_url;
    bool m_underline;
};
