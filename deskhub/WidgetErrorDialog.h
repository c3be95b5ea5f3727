#pragma once
// The dialog offered when a widget host ended or stopped answering: restart, close, or the widget is fine.
#include <windows.h>
#include <string>

class qzWidgetProcessControl;
class qzShowWidget;

class WidgetErrorDialog
{
public:
    static const int Restart = 1003;
    static const int CloseWidget = 1004;
    static const int WidgetFine = 1005;
    static const int CloseBox = IDCANCEL;

    // Its text for the control: widget name and what happened.
    static std::wstring textFor(qzWidgetProcessControl* control);
    // Creates the modeless dialog (no owner) with the control as its parameter; button 1005 shows for
    // state 2. A test answering through share's seam gets the command back instead (0 when none).
    static HWND create(qzWidgetProcessControl* control, int state, int& answeredCommand);

private:
    static INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR handleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    static void place(HWND dialog, qzWidgetProcessControl* control);
};
