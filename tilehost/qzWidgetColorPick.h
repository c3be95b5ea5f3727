#pragma once
// The colour picking window: it takes the exact place of the hidden widget window and shows the widget's
// picture at its own size, so that mouse positions are picture pixels. Moving shows the pixel under the
// cursor in the colour display at its top-left corner; a left click picks that pixel, Esc gives up. Either
// is reported as a colour-picker event the window processes itself (1 picked, 0 not), then it destroys
// itself and the display.
#include "toolkit/qzBmpDialog.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

class qzColorDisplayFrame;
class qzStaticBitmap;

class qzWidgetColorPick : public qzBmpDialog
{
public:
    explicit qzWidgetColorPick(wxWindow* parent);
    ~qzWidgetColorPick() override;

    // The picture shown and read from; an invalid one leaves every pixel unknown.
    void setSnapshot(wxBitmap snapshot);
    // The pixel read last; black while none was.
    wxColour getPickedColour() const;
    bool hasPickedColour() const { return m_picked.IsOk(); }
    void sendResult(bool picked);

    qzColorDisplayFrame* getDisplay() const { return m_display; }
    qzStaticBitmap* getPicture() const { return m_picture; }

    bool Show(bool show = true) override;
    bool Destroy() override;

protected:
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    // The pixel at a point of the picture; false outside it or without one.
    bool readPixel(const wxPoint& at, wxColour& colour);
    void onLeftDown(wxMouseEvent& event);
    void onMouseMove(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onCharHook(wxKeyEvent& event);
    void giveUp();

    qzStaticBitmap* m_picture = nullptr;
    qzColorDisplayFrame* m_display = nullptr;
    wxColour m_picked;
    // A copy of the picture for reading: the shown bitmap must stay free of any device context.
    wxBitmap m_source;
    wxMemoryDC m_reader;
    bool m_finished = false;
};
