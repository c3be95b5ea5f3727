/*
 * Shows one view as a thumbnail with a check box, an optional name and a toolbar that follows the
 * mouse. Attaching a view does only quick work: it queues missing downloads and looks in the image
 * cache. A tile still pending after that is read from disk when its page calls loadThumbnail, and
 * a file that cannot be shown sends the widget's record back to the default thumbnail. The
 * selection belongs to the view, and the check box mirrors it. References to views are handed
 * over, so callers add one before attaching a view they also keep.
 */
#include "manager/gallery/qzSingleWidgetView.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/data/qzImageManager.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/data/ManagerLog.h"
#include "manager/download/qzDownloadPictureTask.h"
#include "manager/download/qzDownloadWidgetInfoTask.h"
#include "manager/gallery/qzWidgetViewToolbar.h"
#include "manager/data/Utf8Text.h"
#include "toolkit/qzCursorOver.h"
#include "share/CCfgFile.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzWidget.h"
#include "toolkit/qzAnimationBitmap.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTransCheckBox.h"
#include <wx/filename.h>
#include <wx/log.h>

namespace {

// The height is the 83 pixels of the thumbnail plus the 16 of the name label, which starts at y
// 83: 99 in all.
const wxSize kTileSize(84, 99);
const wxSize kThumbnailSize(83, 83);
const wxSize kLargestThumbnail(89, 89);
const wxString kDefaultName = wxString::FromUTF8("澄屿Widget");
const char* const kDefaultThumbnailName = "qzdefaultTumbnail.png";
// The layout's flags: horizontal and vertical centre.
const int kCentred = 0x04 | 0x20;

// Hands the task to the download manager unless an equal one waits; the reference goes either way.
void queueTask(qzIDownloadTask* task)
{
    GalleryApp* app = galleryApp();
    qzDownloadManager* downloads = app ? app->getDownloadManager() : nullptr;
    // With no application or no manager the task is dropped as well, so callers need not check for
    // either.
    if (!downloads || downloads->hasTask(task)) {
        task->release();
        return;
    }
    downloads->addTask(-1, task, false);
}

bool fileHasContent(const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path))
        return false;
    // GetSize reports failure with a nonzero value, which would pass the test for content, so it
    // is ruled out first. An empty file counts as no picture.
    wxULongLong size = wxFileName::GetSize(path);
    return size != wxInvalidSize && size > 0;
}

}  // namespace

namespace {

struct TileSkin
{
    wxBitmap defaultThumbnail;
    wxFont nameFont;
};

const TileSkin& tileSkin()
{
    // Never destroyed: static destructors run after wx has shut down its GDI objects.
    static const TileSkin* skin = [] {
        TileSkin* loaded = new TileSkin;
        loaded->defaultThumbnail =
            wxBitmap(getImagePath(false, wxString(kDefaultThumbnailName)), wxBITMAP_TYPE_ANY);
        loaded->nameFont = getDefaultFont();
        loaded->nameFont.SetPointSize(9);
        return loaded;
    }();
    return *skin;
}

}  // namespace

const wxBitmap& qzSingleWidgetView::defaultThumbnail()
{
    return tileSkin().defaultThumbnail;
}

const wxFont& qzSingleWidgetView::nameFont()
{
    return tileSkin().nameFont;
}

void qzSingleWidgetView::createNameFont()
{
    // Called for its side effect: the first call loads the bitmap and the font, later ones return
    // at once.
    tileSkin();
}

qzSingleWidgetView::qzSingleWidgetView(qzITransObject* parentObject, bool transparent, wxWindow* parent,
                                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name, int features, bool withNameLabel)
    : qzTransPanel(parentObject, transparent, parent, id, pos, size, style, name, features)
{
    // A virtual call in a constructor stops at this class, so an override in a derived class does
    // not run here. The same holds for createNameLabel below.
    createNameFont();
    SetBackgroundColour(wxColour(0, 0, 0, 0));
    setBackgroundBrush(wxBrush(wxColour(0, 0, 0, 0), wxBRUSHSTYLE_SOLID));
    setBorderPen(wxPen(wxColour(153, 153, 153, 76), 1, wxPENSTYLE_SHORT_DASH));
    enablePaint(false);
    m_pending = true;

    m_thumbnail = new qzAnimationBitmap(static_cast<qzTransChild*>(this), true, this, wxID_ANY, wxPoint(0, 0),
                                        kThumbnailSize, 0, wxT("qzAnimationBitmap"));
    const wxColour white(255, 255, 255, 255);
    m_thumbnail->setNormalBorderColour(white);
    m_thumbnail->setHoverBorderColour(white);
    m_thumbnail->setPressedBorderColour(white);
    m_thumbnail->setFocusBorderColour(white);
    m_thumbnail->setBorderSize(wxSize(1, 1));
    m_thumbnail->setMargins(qzMargins(3));
    m_thumbnail->setScaleMode(true, true);
    m_thumbnail->setScaleBitmap(true);
    m_thumbnail->SetBitmap(defaultThumbnail());
    m_thumbnail->Bind(wxEVT_ENTER_WINDOW, &qzSingleWidgetView::onThumbnailEnter, this);
    m_thumbnail->Bind(wxEVT_LEAVE_WINDOW, &qzSingleWidgetView::onThumbnailLeave, this);

    m_checkBox = new qzTransCheckBox(static_cast<qzTransChild*>(m_thumbnail), false, m_thumbnail, wxID_ANY,
                                     wxT("qzCheckBox"), wxPoint(4, 5), wxSize(14, 14), 0, wxDefaultValidator,
                                     wxT("qzTransPanel"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR);
    if (withNameLabel)
        m_nameLabel = createNameLabel();

    m_thumbnail->Bind(wxEVT_LEFT_DOWN, &qzSingleWidgetView::onLeftDown, this);
    m_checkBox->Bind(wxEVT_LEFT_DOWN, &qzSingleWidgetView::onLeftDown, this);
    // The box lies on the thumbnail, so the pointer can leave the tile straight from it. Its leave
    // event goes to the same handler, which decides by where the cursor is and not by the sender.
    m_checkBox->Bind(wxEVT_LEAVE_WINDOW, &qzSingleWidgetView::onThumbnailLeave, this);
}

qzSingleWidgetView::~qzSingleWidgetView()
{
    if (m_toolbar) {
        m_toolbar->Destroy();
        m_toolbar = nullptr;
    }
}

qzStaticText* qzSingleWidgetView::createNameLabel()
{
    auto* label = new qzStaticText(static_cast<qzTransChild*>(this), true, this, wxID_ANY, kDefaultName,
                                   wxPoint(0, 83), wxSize(84, 16), 0, wxT("staticText"));
    label->SetFont(nameFont());
    label->SetForegroundColour(wxColour(255, 255, 255, 255));
    label->SetToolTip(label->GetLabel());
    label->setMargins(qzMargins(0));
    label->setAlignment(kCentred);
    label->SetSize(wxSize(84, 16));
    static_cast<qzTransChild*>(label)->addClipWindow(this);
    return label;
}

wxPoint qzSingleWidgetView::getPosition()
{
    return GetPosition();
}

wxSize qzSingleWidgetView::getSize()
{
    return GetSize();
}

// Tiles move one by one: a batch is not used.
bool qzSingleWidgetView::moveTo(const wxPoint& position, HDWP)
{
    return qzMoveWindowTo(this, position, nullptr);
}

qzITransObject* qzSingleWidgetView::getTransObject()
{
    return static_cast<qzTransChild*>(this);
}

void qzSingleWidgetView::enableItem(bool)
{
}

void qzSingleWidgetView::destroyItem()
{
    // Marks the tile's place for repainting while its windows still exist.
    delayRefresh(wxRegion(m_thumbnail->GetRect()));
    if (m_toolbar) {
        m_toolbar->Destroy();
        // Cleared so that the destructor, which runs later, does not destroy the toolbar a second
        // time.
        m_toolbar = nullptr;
    }
    Destroy();
}

void qzSingleWidgetView::setSelected(bool selected)
{
    if (m_checkBox)
        m_checkBox->SetValue(selected);
    if (m_view)
        m_view->setSelected(selected);
}

bool qzSingleWidgetView::isSelected()
{
    // The view's flag wins over the box; the box answers only for a tile without a view.
    if (m_view)
        return m_view->isSelected();
    return m_checkBox && m_checkBox->GetValue();
}

void qzSingleWidgetView::onSelectionChanged()
{
    // Copies from the view to the box and not back, for selections that were changed elsewhere.
    if (m_checkBox && m_view && m_checkBox->GetValue() != m_view->isSelected())
        m_checkBox->SetValue(m_view->isSelected());
}

// Needs a name label, which a tile can be made without; callers test for it.
void qzSingleWidgetView::setNameText(const wxString& name)
{
    m_nameLabel->SetLabel(name);
    m_nameLabel->SetToolTip(name);
}

void qzSingleWidgetView::setView(AutoCleanComInterface<qzIView> view)
{
    // A new view starts out waiting again; updateThumbnail below clears this if the picture is
    // cached or its download was queued.
    m_pending = true;
    // Tests the old view, so it has to come before the assignment. A tile that had none still
    // shows the default picture from the constructor.
    if (m_view) {
        m_thumbnail->SetBitmap(defaultThumbnail());
        m_thumbnail->delayRefresh(wxRegion(m_thumbnail->getContentRect(false)));
    }
    m_view = std::move(view);
    if (m_nameLabel && m_view && m_view->getWidget())
        setNameText(fromUtf8(m_view->getWidget()->getName()));
    // The first try leaves the disk alone, which keeps filling a page quick.
    updateThumbnail(true);
    if (m_toolbar)
        m_toolbar->setItemView(this);
}

qzIView* qzSingleWidgetView::getView()
{
    return m_view.get();
}

void qzSingleWidgetView::attachView(qzIView* view)
{
    setView(AutoCleanComInterface<qzIView>(view));
    // The raw pointer is still good because m_view now holds its reference. A null view clears the
    // box.
    setSelected(view && view->isSelected());
}

// Needs a view with a widget. The two downloads exclude each other: a widget with server id 42 and
// no thumbnail address asks for /wid/42 to learn more, while one that has an address can go
// straight to its picture.
void qzSingleWidgetView::queueMissingDownloads(bool* pictureQueued)
{
    qzWidget* widget = m_view->getWidget();
    const bool noThumbnailAddress = widget->getThumbnailURL().empty();
    if (widget->getServerWidgetID() != 0 && noThumbnailAddress) {
        const std::string url = CCfgFile::serverUrl(("/wid/" + std::to_string(widget->getServerWidgetID())).c_str());
        if (!url.empty()) {
            auto* task = new qzDownloadWidgetInfoTask(widget->getDatabaseID());
            task->setURL(url);
            task->setRequestType(qzCommonDownloadTask::GET);
            queueTask(task);
        }
    }
    *pictureQueued = false;
    if (widget->isDefaultThumbnail() && noThumbnailAddress)
        return;
    if (widget->needsThumbnailDownload() && !noThumbnailAddress) {
        auto* task = new qzDownloadPictureTask();
        // The download can outlast the tile, so the task gets a reference of its own.
        widget->AddRef();
        task->setWidget(widget);
        queueTask(task);
        *pictureQueued = true;
    }
}

// Tries the cheapest source first. Downloads are queued before any early return, so even a widget
// on its default thumbnail can get a better one later.
void qzSingleWidgetView::updateThumbnail(bool firstTry)
{
    qzWidget* widget = m_view ? m_view->getWidget() : nullptr;
    if (!widget)
        return;
    bool pictureQueued = false;
    queueMissingDownloads(&pictureQueued);
    // The picture is on its way, so the page need not come back to read the disk for it.
    if (pictureQueued)
        m_pending = false;
    // There is no file to read. The pending flag stays as it was, and loadThumbnail clears it.
    if (widget->isDefaultThumbnail())
        return;
    GalleryApp* app = galleryApp();
    if (app) {
        wxBitmap cached = app->getImageManager().findThumbnail(widget->getDatabaseID());
        if (cached.IsOk()) {
            m_thumbnail->SetBitmap(cached);
            m_thumbnail->Refresh();
            m_pending = false;
            return;
        }
    }
    // Unless a picture download was queued, the tile is still pending here, and that is how the
    // page finds it for the read from disk.
    if (firstTry)
        return;
    m_pending = false;
    // Lower case first, so that a name such as Cat.GIF also takes the animated path.
    const wxString name = fromUtf8(widget->getThumbnail()).Lower();
    const bool shown = name.Contains(wxT(".gif")) ? showAnimatedThumbnail() : showStillThumbnail();
    if (shown)
        m_thumbnail->Refresh();
}

bool qzSingleWidgetView::showAnimatedThumbnail()
{
    qzWidget* widget = m_view->getWidget();
    const wxString path = fromUtf8(widget->getThumbnailPath());
    if (!fileHasContent(path)) {
        // Paired with the commit in resetToDefaultThumbnail, so the changed record is saved
        // between the two.
        if (qzLibrary* library = galleryLibrary())
            library->beginDatabase();
        resetToDefaultThumbnail();
        return false;
    }
    // Keeps wx from reporting a file it cannot decode. A failed load starts no animation, but the
    // method still returns true and the thumbnail is redrawn.
    wxLogNull quiet;
    if (m_thumbnail->loadFile(path, false))
        m_thumbnail->play();
    return true;
}

bool qzSingleWidgetView::showStillThumbnail()
{
    qzWidget* widget = m_view->getWidget();
    GalleryApp* app = galleryApp();
    wxBitmap bitmap;
    {
        // The inner block limits the silence to this one read; logging works again for the code
        // after it.
        wxLogNull quiet;
        if (app)
            bitmap = app->getImageManager().getThumbnail(widget->getDatabaseID(), widget, false, true,
                                                          kLargestThumbnail, true);
    }
    if (bitmap.IsOk()) {
        m_thumbnail->SetBitmap(bitmap);
        return true;
    }
    m_thumbnail->SetBitmap(defaultThumbnail());
    // Noted before the reload, because the reload can change the path. A file that was there and
    // gave no bitmap is unusable, so the tile is reset whatever the record says afterwards. If it
    // was missing, the reset is spared only when the reloaded record names a file that exists.
    const bool existed = wxFileName::FileExists(fromUtf8(widget->getThumbnailPath()));
    qzLibrary* library = galleryLibrary();
    if (library)
        library->beginDatabase();
    widget->reload();
    if (!wxFileName::FileExists(fromUtf8(widget->getThumbnailPath())) || existed) {
        resetToDefaultThumbnail();
        return false;
    }
    // The record now names a file that appeared meanwhile: it is read at the next update.
    if (library)
        library->commitDatabase();
    return true;
}

// Expects the caller to have begun the database work that is committed here. The record is changed
// and saved before updateThumbnail runs again, as that call reads the widget to choose what to do.
// It returns ahead of the disk for a widget on its default thumbnail, which ends the circle
// between the two methods.
void qzSingleWidgetView::resetToDefaultThumbnail()
{
    qzWidget* widget = m_view->getWidget();
    widget->setThumbnail(kDefaultThumbnailName);
    widget->setDownloadedThumbnail(false);
    widget->save(false);
    if (qzLibrary* library = galleryLibrary())
        library->commitDatabase();
    QZ_MANAGER_LOG("The thumbnail image is not found, we have to reGenerate it or to download from server");
    m_thumbnail->SetBitmap(defaultThumbnail());
    updateThumbnail(false);
    m_thumbnail->Refresh();
}

void qzSingleWidgetView::updateWidget(qzIWidget* previous)
{
    qzWidget* widget = m_view ? m_view->getWidget() : nullptr;
    if (!widget || !previous)
        return;
    // The previous state is compared with the view's current widget. A new path or address is a
    // reason to go to the disk at once, without waiting for the page's idle loading.
    if (previous->getThumbnailPath().str() != widget->getThumbnailPath().str() ||
        previous->getThumbnailURL().str() != widget->getThumbnailURL().str())
        updateThumbnail(false);
    const std::string name = widget->getName().str();
    if (previous->getName().str() != name && m_nameLabel)
        setNameText(fromUtf8(name));
}

qzIPageItemView* qzSingleWidgetView::clone(qzITransObject* parentObject, wxWindow* parent)
{
    auto* copy = new qzSingleWidgetView(parentObject, isTransparent(), parent, wxID_ANY, wxPoint(300, 300), kTileSize,
                                        0, wxT("qzSingleWidgetView"), ETOF_PAINT_SCHEDULER | ETOF_PAINT_CONVERTOR,
                                        true);
    // attachView takes over a reference, so one is added for the copy; a tile without a view gives
    // a copy without one.
    if (m_view)
        m_view->AddRef();
    copy->attachView(m_view.get());
    copy->Show(IsShown());
    copy->addClipWindow(parent);
    return copy;
}

// Gives the strip below the thumbnail in screen coordinates, not the thumbnail itself. For a
// thumbnail at y 200 that is 83 high, the strip starts at 200 + 83 - 1 = 282. Its height is 0
// until a toolbar has been made.
wxRect qzSingleWidgetView::getThumbnailRect()
{
    const wxRect screen = m_thumbnail->GetScreenRect();
    return wxRect(screen.x, screen.y + screen.height - 1, screen.width,
                  m_toolbar ? qzWidgetViewToolbar::kHeight : 0);
}

qzStaticBitmap* qzSingleWidgetView::getThumbnailControl()
{
    return m_thumbnail;
}

bool qzSingleWidgetView::isThumbnailPending()
{
    return m_pending;
}

void qzSingleWidgetView::loadThumbnail()
{
    updateThumbnail(false);
    // One read per tile: a tile whose widget waits for nothing must not keep its page loading.
    m_pending = false;
}

void qzSingleWidgetView::showToolbar(bool show)
{
    if (!m_toolbar) {
        m_toolbar = new qzWidgetViewToolbar(this, wxID_ANY, wxT("qzWidgetViewToolbar"), wxDefaultPosition,
                                            wxSize(qzWidgetViewToolbar::kWidth, qzWidgetViewToolbar::kHeight), 0);
        m_toolbar->setItemView(this);
        m_toolbar->setEnlargeControl(m_thumbnail);
        m_toolbar->Show(false);
    }
    if (!show) {
        m_toolbar->Show(false);
        return;
    }
    // The toolbar is as wide as the enlarged picture and overlaps its last pixel row, so the
    // cursor meets no gap between them. A picture at y 100 that is 89 high puts it at 188.
    const wxRect enlarged = m_thumbnail->getDisplayRect(true);
    m_toolbar->SetSize(enlarged.x, enlarged.y + enlarged.height - 1, enlarged.width, m_toolbar->GetSize().y);
    m_toolbar->Show(true);
}

void qzSingleWidgetView::onThumbnailEnter(wxMouseEvent& event)
{
    // While the cursor is on the thumbnail, the thumbnail's own leave event decides when the
    // toolbar goes.
    if (m_toolbar)
        m_toolbar->setLeaveWatch(false);
    showToolbar(true);
    event.Skip();
}

void qzSingleWidgetView::onThumbnailLeave(wxMouseEvent& event)
{
    // Moving onto the toolbar keeps it open, and the toolbar now has to watch for the cursor
    // leaving. If the cursor is still over the thumbnail, for example on the check box, nothing
    // changes.
    if (m_toolbar && qzIsCursorOver(m_toolbar)) {
        m_toolbar->setLeaveWatch(true);
        showToolbar(true);
    } else if (!qzIsCursorOver(m_thumbnail)) {
        showToolbar(false);
    }
    event.Skip();
}

void qzSingleWidgetView::onLeftDown(wxMouseEvent& event)
{
    // For a click on the box only the view is written here; the mark is left to the box, which
    // still gets the click through Skip. A click elsewhere on the thumbnail sets both through
    // setSelected.
    if (event.GetId() == m_checkBox->GetId() && event.GetEventObject() == m_checkBox) {
        if (m_view)
            m_view->setSelected(!isSelected());
    } else {
        setSelected(!isSelected());
    }
    event.Skip();
}
