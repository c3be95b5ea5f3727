/*
 * Holds the state that transparent objects have in common: the child map, a buffer record, the
 * paint region and the buffer mode. An object works either with its own buffer or with that of an
 * owner further up; a mode switch or a new owner is passed down the tree through setBufferOwner,
 * which stops at objects with their own buffer. Children are kept by plain pointer and are not
 * deleted here. The scheduler and convertor are created when first enabled.
 */
#include "toolkit/qzTransCommonObject.h"

#include <algorithm>

#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzOnPaintEvtConvertor.h"
#include "toolkit/qzPaintScheduler.h"
#include "toolkit/qzToolkitLog.h"

qzTransCommonObject::qzTransCommonObject() : m_transparent(false)
{
}

qzTransCommonObject::qzTransCommonObject(const _paintBufferData& parentRecord, bool transparent)
    : m_paintBuffer(parentRecord), m_transparent(transparent)
{
}

qzTransCommonObject::~qzTransCommonObject()
{
    // Children live on for a while (window children until the window's own end, others longer)
    // and must not keep this object as the owner of their buffer.
    if (m_paintingData.mode == ETBPM_OWN_BUFFER)
        giveChildrenOwner(m_paintingData.bufferOwner);
    // A detached qzTransChild no longer calls removeChild on this object when it ends.
    for (auto& entry : m_children)
        entry.second->detachParent();
    m_convertor.reset();
    m_scheduler.reset();
}

void qzTransCommonObject::enablePaint(bool enable)
{
    m_paintingData.paintEnabled = enable;
}

bool qzTransCommonObject::isPaintEnabled()
{
    return m_paintingData.paintEnabled;
}

void qzTransCommonObject::addClipWindow(wxWindow*)
{
}

void qzTransCommonObject::removeClipWindow(wxWindow*, bool)
{
}

_bufferPaintingData& qzTransCommonObject::getBufferPaintingData()
{
    return m_paintingData;
}

void qzTransCommonObject::setBufferPaintingMode(int mode, qzIBufferObject* bufferObject)
{
    switch (mode) {
    case ETBPM_OWN_BUFFER:
        switchToOwnBuffer(bufferObject);
        break;
    case ETBPM_ALLOW_BUFFER_CHILDREN:
        throw ToBeImplementedException(L"Need to Implement ETBPM_ALLOW_BUFFER_CHILDREN buffer painting mode",
                                       QZ_SOURCE_FILE, __LINE__);
    case ETBPM_PARENT_BUFFER:
        switchToParentBuffer();
        break;
    default:
        // An unknown mode is logged and the current one kept.
        QZ_TOOLKIT_LOG(L"It's invalid buffer painting option");
        break;
    }
}

void qzTransCommonObject::switchToOwnBuffer(qzIBufferObject* bufferObject)
{
    // Refused before anything changes, so the previous mode stays intact.
    if (!bufferObject)
        throw ToBeImplementedException(L"You can not enable a non qzIBufferObject's buffer painting",
                                       QZ_SOURCE_FILE, __LINE__);
    wxSize size = bufferObject->getSize();
    _bufferPaintingData& data = m_paintingData;
    if (data.ownBuffer) {
        // The same size keeps the pixels and the valid region; going from 100x50 to 100x60
        // rebuilds the bitmap and empties the valid region, so that nothing old counts as painted.
        if (data.ownBuffer->GetWidth() != size.GetWidth() || data.ownBuffer->GetHeight() != size.GetHeight()) {
            createAlphaBuffer(*data.ownBuffer, size);
            *data.validRegion = wxRegion();
        }
    } else {
        data.ownBuffer.reset(new wxBitmap());
        createAlphaBuffer(*data.ownBuffer, size);
        data.validRegion.reset(new wxRegion());
    }
    // Has to be tested before the mode is set below. In a repeated call the children already have
    // this object as owner.
    if (data.mode != ETBPM_OWN_BUFFER)
        giveChildrenOwner(this);
    data.bufferObject = bufferObject;
    data.mode = ETBPM_OWN_BUFFER;
}

void qzTransCommonObject::switchToParentBuffer()
{
    _bufferPaintingData& data = m_paintingData;
    if (data.mode == ETBPM_PARENT_BUFFER)
        return;
    // The children go back to the owner this object was given itself, which may be null.
    if (data.mode == ETBPM_OWN_BUFFER)
        giveChildrenOwner(data.bufferOwner);
    // Both go together: switchToOwnBuffer tests ownBuffer alone and then uses validRegion.
    data.ownBuffer.reset();
    data.validRegion.reset();
    data.bufferObject = nullptr;
    data.mode = ETBPM_PARENT_BUFFER;
}

void qzTransCommonObject::giveChildrenOwner(qzITransObject* owner)
{
    for (auto& entry : m_children)
        entry.second->setBufferOwner(owner);
}

void qzTransCommonObject::setBufferOwner(qzITransObject* owner)
{
    // Remembered even with an own buffer, because switchToParentBuffer hands it to the children
    // later. Until then they keep this object as their owner.
    m_paintingData.bufferOwner = owner;
    if (m_paintingData.mode == ETBPM_OWN_BUFFER)
        return;
    giveChildrenOwner(owner);
}

bool qzTransCommonObject::getPaintBuffer(_paintBufferData& record)
{
    record = m_paintBuffer;
    return true;
}

bool qzTransCommonObject::getPaintRegion(wxRegion*& region)
{
    // Hands out the member itself, so the pointer is good as long as this object lives and shows
    // later changes.
    region = &m_paintRegion;
    return true;
}

bool qzTransCommonObject::isTransparent()
{
    return m_transparent;
}

bool qzTransCommonObject::isChildTransparent(wxWindow* child)
{
    auto found = m_children.find(child);
    // A window that is not registered counts as not transparent.
    return found != m_children.end() && found->second->isTransparent();
}

void qzTransCommonObject::setFloating(bool)
{
}

bool qzTransCommonObject::isFloating()
{
    return false;
}

void qzTransCommonObject::getFloatingChildren(std::vector<wxWindow*>& children)
{
    children = m_floatingChildren;
}

void qzTransCommonObject::detachParent()
{
}

_bufferPaintingData& qzTransCommonObject::bufferPaintingData()
{
    return m_paintingData;
}

_paintBufferData& qzTransCommonObject::paintBuffer()
{
    return m_paintBuffer;
}

const _paintBufferData& qzTransCommonObject::constPaintBuffer() const
{
    return m_paintBuffer;
}

void qzTransCommonObject::setPaintBuffer(const _paintBufferData& record)
{
    m_paintBuffer = record;
}

void qzTransCommonObject::setBufferBitmap(const boost::shared_ptr<wxBitmap>& bitmap)
{
    m_paintBuffer.bufferBitmap = bitmap;
}

void qzTransCommonObject::setCopyRegion(const boost::shared_ptr<wxRegion>& region)
{
    m_paintBuffer.copyRegion = region;
}

void qzTransCommonObject::setTransparent(bool transparent)
{
    m_transparent = transparent;
}

void qzTransCommonObject::setPaintRegion(const wxRegion& region)
{
    m_paintRegion = region;
}

void qzTransCommonObject::unionPaintRegion(const wxRegion& region)
{
    m_paintRegion.Union(region);
}

bool qzTransCommonObject::enablePaintScheduler(wxWindow* window, bool enable)
{
    if (enable) {
        // A scheduler is tied to one window, so another window gets a new one; disabling keeps the
        // object for the next enabling.
        if (!m_scheduler || m_scheduler->getWindow() != window)
            m_scheduler.reset(new qzPaintScheduler(this, window));
        m_scheduler->enable(true);
    } else if (m_scheduler) {
        m_scheduler->enable(false);
    }
    return true;
}

bool qzTransCommonObject::enablePaintConvertor(wxWindow* window, bool enable)
{
    if (enable) {
        if (!m_convertor || m_convertor->getWindow() != window)
            m_convertor.reset(new qzOnPaintEvtConvertor(window, this));
        m_convertor->enable(true);
    } else if (m_convertor) {
        m_convertor->enable(false);
    }
    return true;
}

void qzTransCommonObject::setPaintSkipCount(int count)
{
    // Without a convertor the count is dropped, not kept for a later one.
    if (m_convertor)
        m_convertor->setSkipCount(count);
}

int qzTransCommonObject::getPaintSkipCount()
{
    return m_convertor ? m_convertor->getSkipCount() : 0;
}

void qzTransCommonObject::addChild(wxWindow* window, qzITransObject* child)
{
    if (!child)
        return;
    // Registering a window again replaces its earlier entry.
    m_children[window] = child;
    // A child added under an object in own-buffer mode gets that object as owner; otherwise it
    // gets the owner from further up, if there is one.
    qzITransObject* owner = m_paintingData.mode == ETBPM_OWN_BUFFER ? this : m_paintingData.bufferOwner;
    if (owner)
        child->setBufferOwner(owner);
}

void qzTransCommonObject::removeChild(wxWindow* window)
{
    m_children.erase(window);
    // std::remove shifts the kept windows forward and erase cuts off the rest; a window that is
    // not floating leaves the list as it was.
    m_floatingChildren.erase(std::remove(m_floatingChildren.begin(), m_floatingChildren.end(), window),
                             m_floatingChildren.end());
}

// An object that does not override this ends the climb.
void qzTransCommonObject::invalidateBuffer(wxRegion&, wxWindow*)
{
}

std::vector<wxWindow*>& qzTransCommonObject::getFloatingChildrenList()
{
    return m_floatingChildren;
}
