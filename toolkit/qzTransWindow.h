#pragma once
// Transparent object of a layered top-level window: owns the shared buffer and its regions,
// repaints system requests on a 10 ms tick and pushes the buffer to the screen.
#include <boost/scoped_ptr.hpp>

#include "toolkit/qzScreenPaintTimer.h"
#include "toolkit/qzScreenPainter.h"
#include "toolkit/qzTransCommonObject.h"

class wxWindow;

class qzTransWindow : public qzTransCommonObject
{
public:
    explicit qzTransWindow(wxWindow* window);
    qzTransWindow(wxWindow* window, int features);
    ~qzTransWindow() override;

    wxRegion getVisibleRegion() override;
    void refreshRegion(const wxRegion& region, bool immediate, bool keepValid) override;
    void refreshRect(const wxRect& rect, bool immediate, bool keepValid) override;
    void delayRefresh(const wxRegion& region) override;
    void flushDelayRefresh() override;
    void validateRegion(const wxRegion& region) override;
    void validateRect(const wxRect& rect) override;

    virtual void enableScreenPaintTimer(bool enable);
    virtual bool isScreenPaintTimerEnabled();
    virtual void setScreenPaintTimerEnabled(bool enabled);
    virtual void enableScreenPainter(bool enable);
    virtual void setShapeRegion(bool use, const wxRegion& shape);

    bool isShapeUsed() const { return m_useShape; }
    const wxRegion& getShapeRegion() const { return m_shapeRegion; }
    wxWindow* getTransWindow() const { return m_window; }

    // What the screen holds of the buffer: pushing only a changed part is right only while the
    // window stood at the same place and size at the last push and that push went through.
    struct ScreenState
    {
        bool current = false;
        wxRect windowRect;
    };
    ScreenState& screenState() { return m_screenState; }

private:
    void createSharedRecord();
    void enableFeatures(int features);

    wxWindow* m_window;
    qzScreenPaintTimer m_timer;
    bool m_timerEnabled;
    boost::scoped_ptr<qzScreenPainter> m_painter;
    bool m_useShape;
    wxRegion m_shapeRegion;
    ScreenState m_screenState;
};
