/*
 * Plays an animation in a picture control: a hidden decoder control draws the frames and a timer
 * sets the pace. Loading stops playback and drops the cached frames, then hands an animation to
 * the decoder or a single picture to SetBitmap; play() must follow to start the timer. On a tick
 * while visible, the decoder draws its current frame, updateFrame copies or scales it into the
 * control, and the timer takes the next frame's delay. In scale mode the scaled frames are cached
 * for later rounds.
 */
#include "toolkit/qzAnimationBitmap.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "toolkit/qzToolkitLog.h"
#include "toolkit/wxAnimationCtrlWrapper.h"

// Carries the client rectangle up through the parents, cutting it to each one's client area, until
// nothing is left or a top-level window is reached. A child 50 pixels high at y = 150 in a parent
// 120 high is cut to nothing and gives false. Hidden windows are not noticed here; onTimer asks
// for that first.
bool isVisibleInParents(wxWindow* window)
{
    if (!window)
        return false;
    wxRect rect = window->GetClientRect();
    for (wxWindow* child = window; child->GetParent() && !child->IsTopLevel(); child = child->GetParent()) {
        rect.Offset(child->GetPosition());
        rect.Intersect(child->GetParent()->GetClientRect());
        if (rect.IsEmpty())
            return false;
    }
    return true;
}

qzAnimationBitmap::qzAnimationBitmap(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                     wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : qzStaticBitmap(parentObject, transparent, parent, id, wxNullBitmap, pos, size, style, name),
      m_decoder(new wxAnimationCtrlWrapper(parent, id, wxNullAnimation, pos, size, wxAC_NO_AUTORESIZE, name)),
      m_timer(this),
      m_scale(false),
      m_keepAspect(true)
{
    m_decoder->SetBackgroundColour(wxColour(0, 0, 0, 0));
    m_decoder->Hide();
    Bind(wxEVT_TIMER, &qzAnimationBitmap::onTimer, this, m_timer.GetId());
}

qzAnimationBitmap::~qzAnimationBitmap()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
    if (m_decoder)
        m_decoder->Destroy();
}

bool qzAnimationBitmap::Destroy()
{
    return qzStaticBitmap::Destroy();
}

bool qzAnimationBitmap::SetBackgroundColour(const wxColour& colour)
{
    return qzStaticBitmap::SetBackgroundColour(colour);
}

void qzAnimationBitmap::SetBitmap(const wxBitmapBundle& bitmap)
{
    // With an animation loaded the bitmap goes to the decoder and the control goes on showing
    // frames; without one it is shown at once.
    m_decoder->SetInactiveBitmap(bitmap);
    if (hasAnimation())
        updateFrame();
    else
        qzStaticBitmap::SetBitmap(bitmap);
}

bool qzAnimationBitmap::hasAnimation() const
{
    return m_decoder->animation().IsOk();
}

bool qzAnimationBitmap::loadFile(const wxString& path, bool detectByName)
{
    stop();
    m_cache.clear();
    // Image handlers report broken files through wx's log, which would show a box.
    wxLogNull quiet;
    // With detectByName only a name containing .gif goes to the animation decoder: photo.GIF does,
    // photo.png is read as a still. Without it every file goes there.
    const bool animated = !detectByName || path.Lower().Contains(wxT(".gif"));
    bool loaded = false;
    if (animated) {
        wxAnimation animation = m_decoder->CreateAnimation();
        loaded = animation.LoadFile(path) && setAnimation(animation, path);
    } else {
        loaded = setStillBitmap(wxBitmap(path, wxBITMAP_TYPE_ANY));
    }
    if (!loaded)
        QZ_TOOLKIT_LOG(L"Cannot load the picture " + path.ToStdWstring());
    return loaded;
}

namespace {

// A broken picture is no bitmap (wx asserts when one is made from an empty image).
wxBitmap stillFrom(wxInputStream& stream)
{
    const wxImage image(stream, wxBITMAP_TYPE_ANY);
    return image.IsOk() ? wxBitmap(image, 32) : wxBitmap();
}

}  // namespace

bool qzAnimationBitmap::loadStream(wxInputStream& stream, bool animated)
{
    stop();
    m_cache.clear();
    wxLogNull quiet;
    bool loaded = false;
    if (animated) {
        // A one-frame animation is shown as a still, which needs the bytes once more.
        wxMemoryOutputStream bytes;
        bytes.Write(stream);
        wxMemoryInputStream first(bytes);
        wxAnimation animation = m_decoder->CreateAnimation();
        if (animation.Load(first) && animation.GetFrameCount() > 1) {
            m_decoder->SetAnimation(animation);
            loaded = true;
        } else if (animation.IsOk()) {
            wxMemoryInputStream again(bytes);
            loaded = setStillBitmap(stillFrom(again));
        }
    } else {
        loaded = setStillBitmap(stillFrom(stream));
    }
    if (!loaded)
        QZ_TOOLKIT_LOG(L"Cannot load a picture from a stream");
    return loaded;
}

bool qzAnimationBitmap::setAnimation(const wxAnimation& animation, const wxString& stillPath)
{
    // The single frame is read from the file again, so stillPath must name the file the animation
    // came from.
    if (animation.GetFrameCount() == 1)
        return setStillBitmap(wxBitmap(stillPath, wxBITMAP_TYPE_ANY));
    m_decoder->SetAnimation(animation);
    return true;
}

bool qzAnimationBitmap::setStillBitmap(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return false;
    if (m_scale)
        SetBitmap(scaleBitmap(bitmap, getContentRect(true).GetSize(), m_keepAspect));
    else
        SetBitmap(bitmap);
    return true;
}

void qzAnimationBitmap::play()
{
    if (!hasAnimation())
        return;
    restart(m_decoder->animation().GetDelay(m_decoder->currentFrame()));
}

void qzAnimationBitmap::restart(int delay)
{
    // -1 marks a frame that stays; wxTimer would take it as "the previous interval".
    if (delay < 0) {
        m_timer.Stop();
        return;
    }
    // A delay of 0 becomes 1 ms. The timer has to be continuous because onTimer may return early
    // without setting it again.
    m_timer.Start(std::max(delay, 1), wxTIMER_CONTINUOUS);
}

void qzAnimationBitmap::stop()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
}

bool qzAnimationBitmap::isPlaying() const
{
    return m_timer.IsRunning();
}

bool qzAnimationBitmap::setScaleMode(bool scale, bool keepAspect)
{
    // While scaling is off and stays off, another keepAspect is neither stored nor a reason to
    // drop the cache. Otherwise the cached frames were scaled under the old mode and must go.
    if (scale != m_scale || (scale && keepAspect != m_keepAspect)) {
        m_cache.clear();
        m_scale = scale;
        m_keepAspect = keepAspect;
    }
    return true;
}

void qzAnimationBitmap::onTimer(wxTimerEvent&)
{
    // An unseen control draws nothing and keeps its frame number, but the timer runs on, so
    // playback resumes at the same frame once it is visible.
    if (!IsShown() || !IsShownOnScreen() || !isVisibleInParents(this) || !hasAnimation())
        return;
    const unsigned int frames = m_decoder->animation().GetFrameCount();
    if (!(m_scale && m_cache.size() >= frames))
        m_decoder->drawCurrentFrame();
    updateFrame();
    // After the last frame comes the first: with 3 frames, index 2 gives 3 >= 3 and so 0.
    const unsigned int next = m_decoder->currentFrame() + 1 >= frames ? 0 : m_decoder->currentFrame() + 1;
    m_decoder->setCurrentFrame(next);
    restart(m_decoder->animation().GetDelay(next));
}

void qzAnimationBitmap::updateFrame()
{
    if (!hasAnimation())
        return;
    const unsigned int index = m_decoder->currentFrame();
    wxBitmap frame;
    if (m_scale) {
        if (index < m_cache.size() && m_cache[index].IsOk()) {
            frame = m_cache[index];
        } else {
            frame = scaleBitmap(m_decoder->backingStore(), getContentRect(true).GetSize(), m_keepAspect);
            if (index == m_cache.size())
                m_cache.push_back(frame);
            else {
                m_cache.resize(index + 1);
                m_cache[index] = frame;
            }
        }
    } else {
        // The decoder draws every frame into one bitmap: each shown frame must be a picture of its own.
        const wxBitmap& store = m_decoder->backingStore();
        if (store.IsOk())
            frame = store.GetSubBitmap(wxRect(store.GetSize()));
    }
    // IsSameAs compares the shared data, not the pixels, so a cached frame already on show is not
    // set again.
    if (!frame.IsOk() || frame.IsSameAs(m_currentFrame))
        return;
    m_currentFrame = frame;
    // This class's own SetBitmap would call updateFrame again, hence the base version.
    qzStaticBitmap::SetBitmap(frame);
}
