#pragma once
// Interface of the objects that paint a window tree into one shared off-screen buffer.
#include <boost/shared_ptr.hpp>
#include <wx/bitmap.h>
#include <wx/region.h>
#include <vector>

#include "toolkit/qzIBufferObject.h"

class wxWindow;
class qzITransObject;

enum EnumTransBufferPaintingMode
{
    ETBPM_OWN_BUFFER = 0,
    ETBPM_ALLOW_BUFFER_CHILDREN = 1,
    ETBPM_PARENT_BUFFER = 2
};

// Feature flags taken by the constructors of transparent children and windows.
enum EnumTransObjectFeature
{
    ETOF_PAINT_SCHEDULER = 1,
    ETOF_SCREEN_PAINT_TIMER = 2,
    ETOF_SCREEN_PAINTER = 4,
    ETOF_PAINT_CONVERTOR = 8
};

// The top-level window's buffer and its two regions (top-level client coordinates).
// Copies share the three objects, so a whole window tree paints into one buffer.
struct _paintBufferData
{
    boost::shared_ptr<wxBitmap> bufferBitmap;
    boost::shared_ptr<wxRegion> copyRegion;   // changed since the last push to the screen
    boost::shared_ptr<wxRegion> delayRegion;  // asked for by the system, waiting for the next tick
};

struct _bufferPaintingData
{
    bool paintEnabled = true;
    boost::shared_ptr<wxBitmap> ownBuffer;
    int mode = ETBPM_PARENT_BUFFER;
    boost::shared_ptr<wxRegion> validRegion;  // current parts of the own buffer, client coordinates
    qzIBufferObject* bufferObject = nullptr;
    qzITransObject* bufferOwner = nullptr;    // nearest ancestor with an own buffer
};

class qzITransObject
{
public:
    virtual ~qzITransObject() {}
    virtual void enablePaint(bool enable) = 0;
    virtual bool isPaintEnabled() = 0;
    virtual wxRegion getVisibleRegion() = 0;
    virtual void addClipWindow(wxWindow* window) = 0;
    virtual void removeClipWindow(wxWindow* window, bool recurse) = 0;
    virtual _bufferPaintingData& getBufferPaintingData() = 0;
    virtual void setBufferPaintingMode(int mode, qzIBufferObject* bufferObject) = 0;
    virtual void setBufferOwner(qzITransObject* owner) = 0;
    virtual bool getPaintBuffer(_paintBufferData& record) = 0;
    // Hands out the object's own paint region, not a copy.
    virtual bool getPaintRegion(wxRegion*& region) = 0;
    virtual bool isTransparent() = 0;
    virtual bool isChildTransparent(wxWindow* child) = 0;
    virtual void setFloating(bool floating) = 0;
    virtual bool isFloating() = 0;
    virtual void getFloatingChildren(std::vector<wxWindow*>& children) = 0;
    virtual void detachParent() = 0;
};
