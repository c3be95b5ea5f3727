// The bare wx program of the widget host benchmark: creates and shows its frame, signals the named event,
// then idles until it is ended, so that its memory can be read beside an idle host's.
#include <windows.h>
#include <wx/app.h>
#include <wx/frame.h>

class BareFrameApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"bench", wxPoint(40, 40), wxSize(320, 240));
        frame->Show();
        if (argc < 2)
            return false;
        HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1].wc_str());
        if (!event)
            return false;
        SetEvent(event);
        CloseHandle(event);
        return true;
    }
};

wxIMPLEMENT_APP(BareFrameApp);
