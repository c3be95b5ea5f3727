/*
 * Leaves the window-related parts to derived classes: visible region, refreshing, delaying and
 * validating are pure virtual. Parents and children know each other by plain pointers, so an
 * object that ends must leave its parent's map and detach its children. The buffer record is
 * copied from parent to child, while the shared pointers inside it keep their contents common to
 * both.
 */
#pragma once
// Common implementation of the transparent objects: the object tree, the shared buffer record,
// the own-buffer modes and the on-demand scheduler and convertor.
#include <boost/scoped_ptr.hpp>
#include <map>
#include <vector>

#include "toolkit/qzITransObject.h"

class qzPaintScheduler;
class qzOnPaintEvtConvertor;

class qzTransCommonObject : public qzITransObject
{
public:
    qzTransCommonObject();
    qzTransCommonObject(const _paintBufferData& parentRecord, bool transparent);
    // Defined in the source file, where the scheduler and convertor types are complete, as
    // scoped_ptr needs for deletion.
    ~qzTransCommonObject() override;

    // Children, scheduler and convertor keep the address of this object, so a copy would not be
    // known to them.
    qzTransCommonObject(const qzTransCommonObject&) = delete;
    qzTransCommonObject& operator=(const qzTransCommonObject&) = delete;

    void enablePaint(bool enable) override;
    bool isPaintEnabled() override;
    wxRegion getVisibleRegion() override = 0;
    void addClipWindow(wxWindow* window) override;
    void removeClipWindow(wxWindow* window, bool recurse) override;
    _bufferPaintingData& getBufferPaintingData() override;
    void setBufferPaintingMode(int mode, qzIBufferObject* bufferObject) override;
    void setBufferOwner(qzITransObject* owner) override;
    bool getPaintBuffer(_paintBufferData& record) override;
    bool getPaintRegion(wxRegion*& region) override;
    bool isTransparent() override;
    bool isChildTransparent(wxWindow* child) override;
    void setFloating(bool floating) override;
    bool isFloating() override;
    void getFloatingChildren(std::vector<wxWindow*>& children) override;
    void detachParent() override;

    virtual _bufferPaintingData& bufferPaintingData();
    virtual _paintBufferData& paintBuffer();
    virtual const _paintBufferData& constPaintBuffer() const;
    virtual void setPaintBuffer(const _paintBufferData& record);
    // Changes the record of this object; copies that children took earlier keep the old pointer.
    virtual void setBufferBitmap(const boost::shared_ptr<wxBitmap>& bitmap);
    virtual void setCopyRegion(const boost::shared_ptr<wxRegion>& region);
    virtual void setTransparent(bool transparent);
    virtual void setPaintRegion(const wxRegion& region);
    virtual void unionPaintRegion(const wxRegion& region);
    virtual bool enablePaintScheduler(wxWindow* window, bool enable);
    virtual bool enablePaintConvertor(wxWindow* window, bool enable);
    virtual void setPaintSkipCount(int count);
    virtual int getPaintSkipCount();
    virtual void addChild(wxWindow* window, qzITransObject* child);
    virtual void removeChild(wxWindow* window);
    virtual void refreshRegion(const wxRegion& region, bool immediate, bool keepValid) = 0;
    virtual void refreshRect(const wxRect& rect, bool immediate, bool keepValid) = 0;
    virtual void delayRefresh(const wxRegion& region) = 0;
    virtual void flushDelayRefresh() = 0;
    virtual void validateRegion(const wxRegion& region) = 0;
    virtual void validateRect(const wxRect& rect) = 0;
    // region is changed in place on its way up: callers pass a copy.
    virtual void invalidateBuffer(wxRegion& region, wxWindow* window);
    // Returns the list itself, for changing; getFloatingChildren fills a copy.
    virtual std::vector<wxWindow*>& getFloatingChildrenList();

    // This pointer and the convertor below are null until first enabled.
    qzPaintScheduler* getPaintScheduler() { return m_scheduler.get(); }
    qzOnPaintEvtConvertor* getPaintConvertor() { return m_convertor.get(); }

protected:
    const std::map<wxWindow*, qzITransObject*>& children() const { return m_children; }

private:
    void switchToOwnBuffer(qzIBufferObject* bufferObject);
    void switchToParentBuffer();
    void giveChildrenOwner(qzITransObject* owner);

    // Not owned: addChild enters a child under its window, and removeChild takes it out without
    // deleting it.
    std::map<wxWindow*, qzITransObject*> m_children;
    std::vector<wxWindow*> m_floatingChildren;
    _paintBufferData m_paintBuffer;
    wxRegion m_paintRegion;
    // ownBuffer and validRegion are set together on entering own-buffer mode and cleared together
    // on leaving it.
    _bufferPaintingData m_paintingData;
    bool m_transparent;
    boost::scoped_ptr<qzPaintScheduler> m_scheduler;
    boost::scoped_ptr<qzOnPaintEvtConvertor> m_convertor;
};
