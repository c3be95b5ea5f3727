/*
 * Lets a user add a widget: the name and code typed, pasted or filled in by a download are
 * checked, classified, stored in the library and put into the ticked groups. Pressing Add runs
 * from classification through a single begin/commit pair on the library; the owner gets the new
 * views only after the commit has succeeded. A download reply may fill the boxes first, and the
 * record it leaves in m_serverRecord then takes precedence over most settings in the code's
 * comment. The group list follows groups being added, removed and renamed while the window is
 * open, and a lone row is ticked and locked. However the window goes, the owner is told once.
 */
#include "manager/dialogs/qzAddWidgetWindow.h"
#include "manager/data/Utf8Text.h"
#include "manager/dialogs/DnDWidgetCode.h"
#include "manager/data/ManagerLog.h"
#include "manager/data/WebAddress.h"
#include "manager/data/WidgetCodeClassifier.h"
#include "manager/dialogs/qzAWWCategorySelectionList.h"
#include "manager/dialogs/qzCategoryItem.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/dialogs/qzIAddWidgetWindowOwner.h"
#include "manager/download/qzWidgetPackDownloadedEvent.h"
#include "share/CCfgFile.h"
#include "share/CShareInfo.h"
#include "share/qzEmbedWidget.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"
#include "share/qzLibrary.h"
#include "share/qzWebWidget.h"
#include "toolkit/qzBitmapLabelButton.h"
#include "toolkit/qzBusyWindow.h"
#include "toolkit/qzRenderer.h"
#include "toolkit/qzSkinImage.h"
#include "toolkit/qzStaticBitmap.h"
#include "toolkit/qzStaticText.h"
#include "toolkit/qzTextCtrl.h"
#include "toolkit/qzTransCheckBox.h"
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/icon.h>
#include <wx/log.h>
#include <wx/msw/wrapwin.h>
#include <vector>

namespace {

const wxSize WindowSize(315, 536);
const wxSize TitleStripSize(307, 29);
const wxString BackgroundSkin = wxT("addWidget_active.png");
const char CommentStart[] = "<!--QZ";
const wchar_t AddErrorCaption[] = L"添加错误";
const wchar_t NoNameText[] = L"添加widget错误，你需要输入姓名";
const wchar_t NoCodeText[] = L"添加widget错误，你需要输入代码";
const wchar_t UnrecognisedText[] = L"添加widget错误，你需要输入可识别的代码";
const wchar_t NotSavedText[] = L"添加widget错误，widget没有保存，请稍候再试。";
const wchar_t LinkFailedText[] = L"从服务器下载widget信息失败。\n请稍候再试。";
const wchar_t LinkFailedCaption[] = L"添加widget";

// Sets the size on a copy; wxFont copies share data only until one is changed, so the default font
// keeps its own size.
wxFont uiFont(int points)
{
    wxFont font = getDefaultFont();
    font.SetPointSize(points);
    return font;
}

// Builds three picture names from one skin name: "btnMinManager" loads btnMinManager_normal.png,
// btnMinManager_over.png and btnMinManager_down.png. The window is the wx parent, so it deletes
// the button.
qzBitmapButton* skinButton(qzAddWidgetWindow* window, const wxString& skin, const wxPoint& at)
{
    qzBitmapButton* button = new qzBitmapButton(window, true, window, wxID_ANY, loadSkinImage(skin + wxT("_normal.png")),
                                                at, wxSize(20, 17));
    button->SetBitmapCurrent(loadSkinImage(skin + wxT("_over.png")));
    button->SetBitmapPressed(loadSkinImage(skin + wxT("_down.png")));
    return button;
}

qzStaticText* whiteLabel(qzAddWidgetWindow* window, const wxString& text, const wxPoint& at, const wxSize& size,
                         int alignment)
{
    qzStaticText* label = new qzStaticText(window, true, window, wxID_ANY, text, at, size);
    label->SetForegroundColour(*wxWHITE);
    label->SetFont(uiFont(9));
    label->setAlignment(alignment);
    return label;
}

// A picture with nothing around or behind it: the window's background shows through.
void clearBackground(qzStaticBitmap* picture)
{
    picture->setBorderColour(wxColour(255, 255, 255, 0));
    picture->setBorderSize(wxSize(0, 0));
    picture->setBackgroundBrush(*wxTRANSPARENT_BRUSH);
}

wxString textOf(qzTextCtrl* box)
{
    return box->getTextCtrl()->GetValue();
}

// ChangeValue, unlike SetValue, sends no text event, so filling a box from code does not look like
// typing. Refresh the snapshot after each such change.
void setText(qzTextCtrl* box, const wxString& text)
{
    box->getTextCtrl()->ChangeValue(text);
    box->updateSnapshot();
}

// Trim changes the string it is called on, hence the copy. Text made only of spaces, tabs or line
// breaks counts as blank.
bool isBlank(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false).empty();
}

// The text on the clipboard, plain text first, else HTML; empty when there is none.
wxString clipboardText()
{
    wxLogNull quiet;  // another program may hold the clipboard
    // Opens the clipboard here and closes it on every return below. If it cannot be opened, the
    // caller gets the same empty text as for an empty clipboard.
    wxClipboardLocker locker;
    if (!locker)
        return wxString();
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT)) {
        wxTextDataObject text;
        if (wxTheClipboard->GetData(text))
            return text.GetText();
    }
    if (wxTheClipboard->IsSupported(wxDF_HTML)) {
        wxHTMLDataObject html;
        if (wxTheClipboard->GetData(html))
            return html.GetHTML();
    }
    return wxString();
}

// A web widget shows its address in the widget host: only a web address may become one. An address
// without a scheme is taken as a web address, as a browser's address bar does.
bool webAddressFor(const wxString& text, std::string& address)
{
    const std::string given = wxString(text).Trim(true).Trim(false).ToStdString(wxConvUTF8);
    if (WebAddress::isHttpOrHttps(given)) {
        address = given;
        return true;
    }
    const size_t colon = given.find(':');
    const size_t slash = given.find('/');
    const bool hasScheme =
        given.find("://") != std::string::npos ||
        (colon != std::string::npos && (slash == std::string::npos || colon < slash) &&
         (colon + 1 >= given.size() || !isdigit(static_cast<unsigned char>(given[colon + 1]))));
    if (hasScheme || given.empty())
        return false;
    // The address is written before the final check, so it can be filled even when the result is
    // false. Callers must go by the return value.
    address = "http://" + given;
    return WebAddress::isHttpOrHttps(address);
}

}  // namespace

// The order matters: the clipboard text and the group rows need the controls, and the one-row rule
// needs the rows because it counts them.
qzAddWidgetWindow::qzAddWidgetWindow(qzIAddWidgetWindowOwner& owner)
    : qzBmpBlendWindow(nullptr, wxID_ANY, wxString::FromUTF8("添加widget"), wxPoint(0, 0), WindowSize,
                       wxMINIMIZE_BOX | wxTAB_TRAVERSAL),
      m_owner(owner)
{
    {
        wxLogNull quiet;  // the icon is a resource of the program, absent from the tests
        wxIcon icon(wxT("AMAIN"));
        if (icon.IsOk())
            SetIcon(icon);
    }
    Bind(qzEVT_PAINT_ACTION, &qzAddWidgetWindow::onPaintAction, this);
    m_background = loadSkinImage(BackgroundSkin, wxBITMAP_TYPE_PNG);
    createControls();
    fillCodeFromClipboard();
    addGroupRows();
    applyOneRowRule();
    Bind(qzEVT_WIDGET_PACK_DOWNLOADED, &qzAddWidgetWindow::onPackDownloadedEvent, this);
    CentreOnScreen(wxBOTH);
    Raise();
}

// Also covers a window deleted without Destroy(); after Destroy() the second call to
// tellOwnerDestroyed does nothing. The owner is held by reference and must outlive the window.
qzAddWidgetWindow::~qzAddWidgetWindow()
{
    Unbind(qzEVT_WIDGET_PACK_DOWNLOADED, &qzAddWidgetWindow::onPackDownloadedEvent, this);
    tellOwnerDestroyed();
}

void qzAddWidgetWindow::createControls()
{
    // The two styles let Tab and Enter reach the box instead of being used for dialog navigation;
    // onNameKeyDown depends on that.
    m_nameBox = new qzTextCtrl(this, this, wxID_ANY, wxPoint(10, 84), wxSize(290, 22), 0, wxString(),
                               wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER);
    m_codeBox = new qzTextCtrl(this, this, wxID_ANY, wxPoint(10, 132), wxSize(290, 70), 0, wxString(), wxTE_MULTILINE);
    for (qzTextCtrl* box : {m_nameBox, m_codeBox}) {
        box->getTextCtrl()->SetFont(uiFont(9));
        box->updateSnapshot();
    }
    m_nameBox->getTextCtrl()->Bind(wxEVT_KEY_DOWN, &qzAddWidgetWindow::onNameKeyDown, this);

    m_nameLabel = whiteLabel(this, wxString::FromUTF8("widget标题"), wxPoint(10, 66), wxSize(100, 17),
                             QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE);
    // wx takes ownership of the drop target and deletes it with the window.
    SetDropTarget(new DnDWidgetCode(this));
    m_codeLabel = new qzStaticBitmap(this, true, this, wxID_ANY, loadSkinImage(wxT("lblCodeInput.png"), wxBITMAP_TYPE_PNG),
                                     wxPoint(10, 114), wxSize(300, 17));
    m_codeLabel->setBitmapAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_TOP);
    m_codeLabel->setScaleBitmap(true);
    clearBackground(m_codeLabel);

    // Without the picture the button falls back to 40 by 22, so that it still has an area to
    // click.
    m_addButton = new qzBitmapLabelButton(this, true, this, wxID_ANY, btnAddNormal, wxPoint(264, 498),
                                          btnAddNormal.IsOk() ? btnAddNormal.GetSize() : wxSize(40, 22));
    m_addButton->SetBitmapCurrent(btnAddHover);
    m_addButton->SetBitmapPressed(btnAddDown);
    m_addButton->setLabelText(wxString());
    m_addButton->setTextColour(*wxWHITE);
    m_addButton->setTextFont(uiFont(8));
    m_addButton->Bind(wxEVT_BUTTON, &qzAddWidgetWindow::onAddClicked, this);

    m_minimizeButton = skinButton(this, wxT("btnMinManager"), wxPoint(262, 7));
    m_minimizeButton->Bind(wxEVT_BUTTON, &qzAddWidgetWindow::onMinimizeClicked, this);
    m_closeButton = skinButton(this, wxT("btnCloseManager"), wxPoint(283, 7));
    m_closeButton->Bind(wxEVT_BUTTON, &qzAddWidgetWindow::onCloseClicked, this);

    wxBitmap strip = loadSkinImage(wxT("addWidgetWindowTopBar.png"), wxBITMAP_TYPE_PNG);
    // The picture is stretched only when its width is not 307. IsOk comes first because a bitmap
    // that failed to load cannot be converted to an image.
    if (strip.IsOk() && strip.GetWidth() != TitleStripSize.x)
        strip = wxBitmap(strip.ConvertToImage().Rescale(TitleStripSize.x, TitleStripSize.y, wxIMAGE_QUALITY_HIGH));
    m_titleStrip = new qzStaticBitmap(this, true, this, wxID_ANY, strip, wxPoint(2, 26), TitleStripSize);
    clearBackground(m_titleStrip);
    m_titlePicture = new qzStaticBitmap(this, true, m_titleStrip, wxID_ANY, loadSkinImage(wxT("titleAddWidget.png")),
                                        wxPoint(5, 0), wxSize(100, 29));
    m_titlePicture->setBitmapAlignment(QZ_ALIGN_LEFT | QZ_ALIGN_VCENTRE);
    m_titlePicture->setScaleBitmap(true);
    clearBackground(m_titlePicture);

    m_favoritesBox = new qzTransCheckBox(this, true, this, wxID_ANY, wxString(), wxPoint(10, 214), wxSize(14, 14));
    // Must be ticked before the constructor reaches applyOneRowRule, which does nothing while the
    // box is unticked.
    m_favoritesBox->SetValue(true);
    m_favoritesBox->Bind(wxEVT_CHECKBOX, &qzAddWidgetWindow::onFavoritesChecked, this);
    m_favoritesText = whiteLabel(this, wxString::FromUTF8("同时添加到收藏夹"), wxPoint(25, 212), wxSize(163, 17),
                                 QZ_ALIGN_LEFT | QZ_ALIGN_TOP);
    m_favoritesText->setMargins(qzMargins(0, 2, 0, 0));

    m_groupList = new qzAWWCategorySelectionList(this, true, this, wxID_ANY, wxPoint(10, 231), wxSize(290, 260));
    m_groupList->SetBackgroundColour(*wxWHITE);
    m_groupList->setBackgroundBrush(*wxWHITE_BRUSH);
    m_groupList->setBorderPen(*wxBLACK_PEN);

    // The casts give the braced list one element type, as the pointers are of different classes.
    // The text boxes, buttons and check box are left out because they need mouse presses for
    // themselves.
    for (wxWindow* handle : {static_cast<wxWindow*>(m_titleStrip), static_cast<wxWindow*>(m_titlePicture),
                             static_cast<wxWindow*>(m_nameLabel), static_cast<wxWindow*>(m_codeLabel),
                             static_cast<wxWindow*>(m_favoritesText), static_cast<wxWindow*>(m_groupList)})
        enableDragBy(handle);
}

// Only text the classifier recognises is taken, so an unrelated copied sentence does not land in
// the code box. The name is left for the user.
void qzAddWidgetWindow::fillCodeFromClipboard()
{
    const wxString text = clipboardText();
    if (!text.empty() && classifyWidgetCode(text, true) != EWCK_UNRECOGNISED)
        setCodeText(text);
}

void qzAddWidgetWindow::addGroupRows()
{
    qzLibrary& library = m_owner.getLibrary();
    if (qzIGroup* favourites = library.getSystemWidgetGroup(ESWGT_FAVORITES)) {
        // Fullness is read before the group is handed to the list, here and in the loop below, so
        // the group is not touched after the handover.
        const bool full = isRowFull(favourites);
        const int row = m_groupList->addGroupRow(favourites, -1);
        if (full)
            markRowFull(row);
    }
    std::vector<qzIGroup*> groups;
    groups.reserve(library.getWidgetGroupSize(false));
    library.getAllWidgetGrps(groups, false);
    for (qzIGroup* group : groups) {
        const bool full = isRowFull(group);
        const int row = m_groupList->addGroupRow(group, -1);
        if (full)
            markRowFull(row);
    }
}

// A limit of -1 means no limit. With a limit of 20, a group of 19 views still has room and one of
// 20 is full; a limit of 0 is full from the start.
bool qzAddWidgetWindow::isRowFull(qzIGroup* group)
{
    const int limit = group->getMaxViewCount();
    return limit != -1 && group->getViewCount() >= limit;
}

// Null when the item at the index is not a category row, so test the result before using it.
qzCategoryItem* qzAddWidgetWindow::rowAt(int index)
{
    return dynamic_cast<qzCategoryItem*>(m_groupList->itemAt(index));
}

// Disabling the row keeps the user from ticking it. The full flag is kept as well because
// applyOneRowRule and onGroupAdded read it, so that neither selects nor enables a full row later.
void qzAddWidgetWindow::markRowFull(int index)
{
    if (qzCategoryItem* row = rowAt(index)) {
        row->setFull(true);
        row->enableItem(false);
    }
}

// With exactly one group there is nothing to choose, so its row is ticked and locked. This only
// locks; onGroupAdded unlocks the row when a second group arrives.
void qzAddWidgetWindow::applyOneRowRule()
{
    // Only while the favourites box is ticked: unticked, the user chose no group at all.
    if (m_groupList->getItemCount() != 1 || !m_favoritesBox->GetValue())
        return;
    qzCategoryItem* row = rowAt(0);
    if (!row || row->isFull())
        return;
    row->setSelected(true);
    row->enableItem(false);
}

void qzAddWidgetWindow::setCodeText(const wxString& text)
{
    setText(m_codeBox, text);
}

void qzAddWidgetWindow::setNameText(const wxString& text)
{
    setText(m_nameBox, text);
}

// Stops at the first failed check, in the order name, code, kind, and puts the focus in the box to
// correct. The window closes only when addWidget succeeds; after a failure the typed text stays.
void qzAddWidgetWindow::onAddClicked(wxCommandEvent&)
{
    const wxString name = textOf(m_nameBox);
    const wxString code = textOf(m_codeBox);
    if (isBlank(name)) {
        showAddError(NoNameText, m_nameBox);
        return;
    }
    if (isBlank(code)) {
        showAddError(NoCodeText, m_codeBox);
        return;
    }
    const int kind = classifyWidgetCode(code, false);
    if (kind == EWCK_UNRECOGNISED) {
        showAddError(UnrecognisedText, m_codeBox);
        return;
    }
    if (addWidget(name, code, kind))
        clearAfterAdd();
}

// All checks of the input come before beginDatabase, so refused text opens no transaction. Returns
// true only once the widget is stored; each failure has already shown its message.
bool qzAddWidgetWindow::addWidget(const wxString& name, const wxString& code, int kind)
{
    std::string address;
    _qzWebClipData clip;
    if (kind == EWCK_EMBED_CODE && isBlank(embedCodeWithoutComment(code))) {
        // Only the settings comment: there is nothing to show.
        showAddError(NoCodeText, m_codeBox);
        return false;
    }
    // A clip must parse before its url is read, hence the order of the two calls. The url inside a
    // clip passes the same test as a pasted address, and address then serves both kinds.
    if ((kind == EWCK_WEB_ADDRESS && !webAddressFor(code, address)) ||
        (kind == EWCK_WEB_CLIP && !(parseWebClip(code, clip) && webAddressFor(fromUtf8(clip.url), address)))) {
        showAddError(UnrecognisedText, m_codeBox);
        return false;
    }
    qzLibrary& library = m_owner.getLibrary();
    std::vector<AutoCleanComInterface<qzIView>> views;
    library.beginDatabase();
    AutoCleanComInterface<qzWidget> widget;
    if (kind == EWCK_EMBED_CODE)
        widget.attach(createEmbedWidget(name, code));
    else
        widget.attach(createWebWidget(name, address, kind == EWCK_WEB_CLIP ? &clip : nullptr));
    // The groups are tried only if the widget was created and saved. A failure in either step
    // abandons the whole change, so a widget is not kept with only some of its ticked groups.
    if (!widget || !putIntoCheckedGroups(widget.get(), views))
        library.abandonDatabase();
    // The commit is called after an abandon too, closing what beginDatabase opened. When only the
    // grouping failed, widget is still set, so the error message depends on commitDatabase
    // returning false.
    if (!library.commitDatabase() || !widget) {
        // Nothing of it was stored: the window keeps what the user typed for another try.
        showAddError(NotSavedText, m_codeBox);
        return false;
    }
    // Only views that reached the file go to the main window.
    for (AutoCleanComInterface<qzIView>& view : views)
        m_owner.onViewAdded(view.detach());
    // Runs after the commit, so the task gets the id of a widget that was really stored. With a
    // server record the description is not asked for again, and a qzid of 0 means the code named
    // no server widget.
    if (kind == EWCK_EMBED_CODE && !m_serverRecord) {
        _qzEmbedCommentData keys;
        parseEmbedComment(keys, code);
        if (keys.qzid != 0)
            queueDescriptionDownload(widget->getDatabaseID(), keys.qzid);
    }
    widget->show(nullptr, true);
    return true;
}

// Null when the widget cannot be created or saved; otherwise the caller takes over the reference.
qzWidget* qzAddWidgetWindow::createEmbedWidget(const wxString& name, const wxString& code)
{
    AutoCleanComInterface<qzEmbedWidget> widget(m_owner.getLibrary().createNewEmbedWidget());
    if (!widget)
        return nullptr;
    nameNewWidget(widget.get(), name);
    // The UTF-8 string is a temporary, so the pointer passed is good only during this call.
    widget->setEmbedCode(embedCodeWithoutComment(code).ToStdString(wxConvUTF8).c_str());
    _qzEmbedCommentData keys;
    parseEmbedComment(keys, code);
    // A server record, already applied by nameNewWidget, wins over the comment's id and size.
    // Without one, a 0 in the comment means the value was not given: qzw 300 with qzh 0 sets the
    // width and leaves the height alone.
    if (!m_serverRecord) {
        if (keys.qzid != 0)
            widget->setServerWidgetID(keys.qzid);
        if (keys.qzw != 0)
            widget->setWidth(static_cast<int>(keys.qzw));
        if (keys.qzh != 0)
            widget->setHeight(static_cast<int>(keys.qzh));
    }
    // Outside the test above: a colour filter in the comment is used even with a server record,
    // and is set after that record has been applied.
    if (keys.qzcolorfilterstatus != 0) {
        widget->setColorFilterStatus(static_cast<int>(keys.qzcolorfilterstatus));
        widget->setFilterColor(keys.qzfiltercolor);
    }
    return saved(widget.get()) ? widget.detach() : nullptr;
}

// clip is null for a plain address; view size, offsets and colour filter are then left as the
// library created them. The result is owned as in createEmbedWidget.
qzWidget* qzAddWidgetWindow::createWebWidget(const wxString& name, const std::string& address,
                                             const _qzWebClipData* clip)
{
    AutoCleanComInterface<qzWebWidget> widget(m_owner.getLibrary().createNewWebWidget());
    if (!widget)
        return nullptr;
    nameNewWidget(widget.get(), name);
    widget->setURL(address.c_str());
    if (clip) {
        widget->setViewWidth(clip->viewWidth);
        widget->setViewHeight(clip->viewHeight);
        widget->setOffsetX(clip->offsetX);
        widget->setOffsetY(clip->offsetY);
        widget->setColorFilterStatus(clip->colorFilterStatus);
        widget->setFilterColor(static_cast<COLORREF>(clip->filterColor));
        widget->setReducedWidth(clip->reducedWidth);
        widget->setReducedHeight(clip->reducedHeight);
    }
    return saved(widget.get()) ? widget.detach() : nullptr;
}

void qzAddWidgetWindow::nameNewWidget(qzWidget* widget, const wxString& name)
{
    // The server's record first: what the user typed wins over it.
    if (m_serverRecord)
        m_serverRecord->applyToWidget(widget, true, true, true);
    widget->setName(name.ToStdString(wxConvUTF8).c_str());
}

// A successful save must also have given a non-zero database id, as the description download
// refers to the widget by that id.
bool qzAddWidgetWindow::saved(qzWidget* widget)
{
    AutoCleanComInterface<qzIWidget> previous;
    if (widget->save(previous, false) && widget->getDatabaseID() != 0)
        return true;
    QZ_MANAGER_LOG("a new widget could not be saved");
    return false;
}

// With no row ticked this returns true, and the widget is stored without a group. After a failure
// the loop goes on, but the false result makes addWidget abandon everything, including the views
// collected so far.
bool qzAddWidgetWindow::putIntoCheckedGroups(qzWidget* widget, std::vector<AutoCleanComInterface<qzIView>>& views)
{
    std::vector<qzCategoryItem*> rows;
    m_groupList->getCheckedGroups(&rows, nullptr);
    bool filed = true;
    for (qzCategoryItem* row : rows) {
        qzIGroup* group = row->getGroup();
        if (!group)
            continue;
        AutoCleanComInterface<qzIView> view;
        // An append that reports success but yields no view counts as a failure, since the owner
        // would have nothing to receive.
        if (group->appendWidget(view, widget) && view)
            views.push_back(view);
        else
            filed = false;
        // save stands to the left of && so that it runs even when filed is already false.
        filed = group->save(false) && filed;
    }
    return filed;
}

// Best effort: the widget is already stored, so without a download manager or server address this
// returns silently. Server widget 42 is asked for under "/wid/42".
void qzAddWidgetWindow::queueDescriptionDownload(int widgetDatabaseId, unsigned serverWidgetId)
{
    qzDownloadManager* downloads = m_owner.getDownloadManager();
    const std::string url = CCfgFile::serverUrl(("/wid/" + std::to_string(serverWidgetId)).c_str());
    if (!downloads || url.empty())
        return;
    AutoCleanComInterface<qzDownloadWidgetInfoTask> task(new qzDownloadWidgetInfoTask(widgetDatabaseId));
    task->setURL(url);
    task->setRequestType(qzCommonDownloadTask::GET);
    if (downloads->hasTask(task.get()))
        return;
    // detach hands the reference to the download manager. On the early return above, the task is
    // still held here and is released.
    downloads->addTask(-1, task.detach(), false);
}

// Destroy comes last. wx deletes a top-level window later, not inside the call, so the Add
// button's handler that led here can still return through it.
void qzAddWidgetWindow::clearAfterAdd()
{
    for (int i = 0; i < m_groupList->getItemCount(); ++i) {
        qzCategoryItem* row = rowAt(i);
        // Rows of read-only groups keep their tick.
        if (row && row->getGroup() && !row->getGroup()->isReadOnly())
            row->setSelected(false);
    }
    setText(m_nameBox, wxString());
    setText(m_codeBox, wxString());
    Destroy();
}

// The message box is modal, so the focus moves to the box at fault only after the user has
// dismissed it.
void qzAddWidgetWindow::showAddError(const wchar_t* text, qzTextCtrl* focus)
{
    CShareInfo::MessageText(text, AddErrorCaption, MB_OK);
    focus->SetFocus();
}

// A second call while the busy window is up only replaces the task waited for; the reply to the
// earlier one is then ignored. The boxes are emptied on the first call, ready for the reply.
void qzAddWidgetWindow::waitForTask(qzDownloadWidgetInfoTask* task)
{
    m_waitedTask.attach(task, true);
    if (m_busyWindow)
        return;
    m_busyWindow = new qzBusyWindow(this, this, wxID_ANY, wxDefaultPosition, wxFRAME_FLOAT_ON_PARENT);
    m_busyWindow->CentreOnParent(wxBOTH);
    m_busyWindow->setDragLocked(true);
    setText(m_nameBox, wxString());
    setText(m_codeBox, wxString());
    m_busyWindow->Show();
}

// The cast is unchecked: whoever sends qzEVT_WIDGET_PACK_DOWNLOADED must send a
// qzWidgetPackDownloadedEvent.
void qzAddWidgetWindow::onPackDownloadedEvent(wxCommandEvent& event)
{
    onWidgetPackDownloaded(static_cast<qzWidgetPackDownloadedEvent&>(event));
}

void qzAddWidgetWindow::onWidgetPackDownloaded(qzWidgetPackDownloadedEvent& event)
{
    // Replies are matched by task pointer, so those for other downloads, or arriving after a
    // cancel, change nothing.
    if (!m_waitedTask || event.getTask().get() != m_waitedTask.get())
        return;
    const qzRecommandWidgetDataPtr record = event.getWidgetData();
    destroyBusyWindow();
    // A reply without a widget in it has nothing to fill the window with: a failure too.
    if (event.isSuccess() && record) {
        // Kept until Add is pressed: nameNewWidget applies it to the new widget, and addWidget
        // then skips the description download. The title only prefills the name box, and what
        // stands there at Add is the name used.
        m_serverRecord = record;
        setText(m_codeBox, record->embedCode);
        setText(m_nameBox, record->title);
        return;
    }
    m_waitedTask.reset();
    int answer = IDOK;
    // A test can supply the answer; the real message box opens only when none was given.
    if (!CShareInfo::AnswerForTest(L"MessageBox", 0, 0, LinkFailedText, answer))
        MessageBoxW(GetHWND(), LinkFailedText, LinkFailedCaption, MB_OK | MB_ICONWARNING);
}

void qzAddWidgetWindow::cancelBusyAction()
{
    // The busy window destroyed itself.
    m_busyWindow = nullptr;
    // With no task to wait for, a reply that still arrives is ignored by onWidgetPackDownloaded.
    m_waitedTask.reset();
}

void qzAddWidgetWindow::destroyBusyWindow()
{
    // The member is cleared before Destroy, so code that runs while the busy window goes does not
    // find a pointer to it.
    qzBusyWindow* busy = m_busyWindow;
    m_busyWindow = nullptr;
    if (busy)
        busy->Destroy();
}

// Unticking stores each row's tick and clears them all, so putIntoCheckedGroups finds none;
// ticking again restores them. The ticks are keyed by group id, not row index, because rows can
// come and go in between. If groups 3 and 5 were ticked and 7 was not, 3 and 5 return ticked,
// while a group added meanwhile starts unticked.
void qzAddWidgetWindow::onFavoritesChecked(wxCommandEvent&)
{
    const bool ticked = m_favoritesBox->GetValue();
    m_groupList->Enable(ticked);
    if (!ticked) {
        m_rememberedTicks.clear();
        for (int i = 0; i < m_groupList->getItemCount(); ++i)
            if (qzCategoryItem* row = rowAt(i)) {
                if (row->getGroup())
                    m_rememberedTicks[row->getGroup()->getDatabaseID()] = row->isSelected();
                row->setSelected(false);
            }
    } else {
        for (int i = 0; i < m_groupList->getItemCount(); ++i) {
            qzCategoryItem* row = rowAt(i);
            if (!row || !row->getGroup())
                continue;
            const auto remembered = m_rememberedTicks.find(row->getGroup()->getDatabaseID());
            row->setSelected(remembered != m_rememberedTicks.end() && remembered->second);
        }
        // Needed after the restore: if removals left one row while the box was unticked, the rule
        // was held back until now.
        applyOneRowRule();
    }
    m_groupList->Refresh();
}

// Takes over the caller's reference, held by added until the list receives it. A lone row may have
// been locked by applyOneRowRule, so it is enabled before the second row arrives, unless its group
// is full. Its tick stays as it was.
void qzAddWidgetWindow::onGroupAdded(qzIGroup* group)
{
    AutoCleanComInterface<qzIGroup> added(group);
    if (!group)
        return;
    if (m_groupList->getItemCount() == 1)
        if (qzCategoryItem* lone = rowAt(0))
            lone->enableItem(!lone->isFull());
    m_groupList->addGroupRowInOrder(added.detach());
}

// NoRow means the group was not listed and nothing changed. Otherwise the list may have shrunk to
// a single row, which must then be ticked and locked.
void qzAddWidgetWindow::onGroupRemoved(qzIGroup* group)
{
    if (m_groupList->removeGroupRow(group) != qzAWWCategorySelectionList::NoRow)
        applyOneRowRule();
}

void qzAddWidgetWindow::onGroupRenamed(qzIGroup* group)
{
    m_groupList->relabelGroupRow(group);
}

// Tab and Enter are used up here, with or without modifiers, so Shift+Tab goes to the code box
// too. Other keys need Skip, or typing in the name box would stop working.
void qzAddWidgetWindow::onNameKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB || event.GetKeyCode() == WXK_RETURN) {
        m_codeBox->SetFocus();
        return;
    }
    event.Skip();
}

void qzAddWidgetWindow::onMinimizeClicked(wxCommandEvent&)
{
    minimize();
}

void qzAddWidgetWindow::onRestore(bool)
{
    m_minimizeButton->Refresh(true);
}

void qzAddWidgetWindow::onCloseClicked(wxCommandEvent& event)
{
    event.StopPropagation();
    Destroy();
}

// The busy window goes first, being a child of this one. The owner is told before the base call
// because the actual deletion comes later.
bool qzAddWidgetWindow::Destroy()
{
    destroyBusyWindow();
    tellOwnerDestroyed();
    return qzBmpBlendWindow::Destroy();
}

void qzAddWidgetWindow::tellOwnerDestroyed()
{
    // Once, as soon as the window goes: the owner must not hand it anything while wx deletes it later.
    if (m_ownerTold)
        return;
    // Set before the call, so an owner that destroys the window in response is not told a second
    // time.
    m_ownerTold = true;
    m_owner.onAddWidgetWindowDestroyed();
}

void qzAddWidgetWindow::onPaintAction(qzPaintActionEvent&)
{
    // The brush is black with alpha 204 of 255, that is 80 percent opaque.
    paintWindowBackground(this, this, m_background, wxBrush(wxColour(0, 0, 0, 204)));
}
