#pragma once
// Picture control painted into the buffer: a bitmap inside a frame whose colour follows the state.
// It can enlarge by its margins while hovered or held, rising above its siblings.
#include <wx/brush.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include "toolkit/qzIEnlargeControl.h"
#include "toolkit/qzMargins.h"
#include "toolkit/qzPaintActionEvent.h"
#include "toolkit/qzTransChild.h"

// The bitmap scaled with high quality to size, or fitted into it keeping its aspect ratio.
wxBitmap scaleBitmap(const wxBitmap& bitmap, const wxSize& size, bool keepAspect);
// image scaled so that it fits size with its aspect ratio kept; small images grow.
wxImage fitImage(const wxImage& image, const wxSize& size);

extern const wxColour qzDefaultFrameColour;
extern const wxSize qzDefaultFrameSize;

class qzStaticBitmap : public wxStaticBitmap, public qzTransChild, public qzIEnlargeControl
{
public:
    qzStaticBitmap(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                   const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxString& name = wxStaticBitmapNameStr);

    bool Destroy() override;
    bool Show(bool show = true) override;
    void SetBitmap(const wxBitmapBundle& bitmap) override;
    wxBitmap GetBitmap() const override;

    bool isEnlarged() override { return m_enlarged; }
    bool isMouseOver() override;
    bool setEnlarged(bool on) override;

    void setHoverBorderColour(const wxColour& colour) { m_hoverColour = colour; }
    void setPressedBorderColour(const wxColour& colour) { m_pressedColour = colour; }
    void setFocusBorderColour(const wxColour& colour) { m_focusColour = colour; }
    void setNormalBorderColour(const wxColour& colour) { m_normalColour = colour; }
    void setBorderColour(const wxColour& colour);
    const wxColour& getHoverBorderColour() const { return m_hoverColour; }
    const wxColour& getPressedBorderColour() const { return m_pressedColour; }
    const wxColour& getFocusBorderColour() const { return m_focusColour; }
    const wxColour& getNormalBorderColour() const { return m_normalColour; }
    void setBorderSize(const wxSize& size) { m_frameSize = size; }
    wxSize getBorderSize() const { return m_frameSize; }
    void setBitmapAlignment(int alignment) { m_alignment = alignment; }
    int getBitmapAlignment() const { return m_alignment; }
    void setScaleBitmap(bool scale) { m_scale = scale; }
    bool getScaleBitmap() const { return m_scale; }
    void setBackgroundBrush(const wxBrush& brush) { m_backgroundBrush = brush; }
    const wxBrush& getBackgroundBrush() const { return m_backgroundBrush; }
    void setRoundCorner(bool on, int radius);
    bool isRoundCorner() const { return m_roundCorner; }
    int getCornerRadius() const { return m_cornerRadius; }
    void setMargins(const qzMargins& margins);
    const qzMargins& getMargins() const { return m_margins; }

    // Client coordinates, except the saved rectangle (asked for false while enlarged), in the parent's.
    wxRect getContentRect(bool enlarged);
    // Screen coordinates of the picture at the asked size.
    wxRect getDisplayRect(bool enlarged);

    bool isPressed() const { return m_pressed; }
    bool isMouseOutside() const { return m_mouseOutside; }

protected:
    virtual void onPaintAction(qzPaintActionEvent& event);
    wxRect contentRect() const;

private:
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onFocus(wxFocusEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void enlarge();
    void shrink();
    wxRect clientRect() const;
    wxRegion frameRing() const;
    void repaint(const wxRegion& region, bool immediate);
    wxColour frameColour();

    wxBitmap m_display;
    wxBitmap m_alternate;
    wxColour m_hoverColour, m_pressedColour, m_focusColour, m_normalColour;
    wxSize m_frameSize;
    int m_alignment;
    bool m_scale;
    qzMargins m_margins;
    wxRect m_savedRect;
    bool m_enlarged;
    bool m_locked;
    bool m_roundCorner;
    int m_cornerRadius;
    wxBrush m_backgroundBrush;
    bool m_pressed;
    bool m_mouseOutside;
};
