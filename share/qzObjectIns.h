#pragma once
// One instance of a widget on a workstation (its window's place, size and filter); one object per row and process.
// Closing a window never deletes the row: only removing its desktop view does.
#include "share/AutoCleanComInterface.h"
#include "share/qzLibraryRow.h"
#include "share/qzRefCounted.h"
#include "share/qzShareConstants.h"
#include <windows.h>
#include <functional>
#include <memory>

class qzLibraryCore;
class qzWidget;
class qzIView;

struct _qzObjectInsRecord
{
    int id = 0;
    int widgetId = 0;
    int desktopNo = 0, x = 0, y = 0, width = 0, height = 0, offsetX = 0, offsetY = 0, reducedW = 0, reducedH = 0;
    int filterStatus = 0;
    COLORREF filterColor = 0;
    bool shown = true;
    bool positionLocked = false;
};

class qzObjectIns : public qzRefCounted<qzObjectIns>, public qzLibraryRow<_qzObjectInsRecord>
{
public:
    int getDatabaseID();
    int getDesktopNo();
    void setDesktopNo(int number);
    // Relative to its own workstation.
    int getX();
    void setX(int x);
    int getY();
    void setY(int y);
    int getWidth();
    void setWidth(int width);
    int getHeight();
    void setHeight(int height);
    int getOffsetX();
    void setOffsetX(int x);
    int getOffsetY();
    void setOffsetY(int y);
    int getReducedWidth();
    void setReducedWidth(int width);
    int getReducedHeight();
    void setReducedHeight(int height);
    int getColorFilterStatus();
    void setColorFilterStatus(int status);
    COLORREF getFilterColor();
    void setFilterColor(COLORREF color);
    bool isPositionLocked();
    bool isShown();

    // One reference each, or null.
    qzWidget* getWidget();
    // Its view in the desktop group, kept while the instance is hidden.
    qzIView* getView();

    AutoCleanComInterface<qzObjectIns> reload();
    AutoCleanComInterface<qzObjectIns> save(bool notify);
    // (true, n): shown again. (false, true): the user hid it: stored hidden, row and view kept.
    // (false, false): only the window closes (exit, restart); what is stored stays.
    bool setShown(bool shown, bool keepInDatabase);

    // Library side.
    qzObjectIns(const std::shared_ptr<qzLibraryCore>& core, const _qzObjectInsRecord& row);
    static bool readRow(qzLibraryCore& core, int id, _qzObjectInsRecord& row);
    // As readRow, and whileRead runs while the row is still held, so what it reads shares one read
    // transaction (one round of file locks) with the instance.
    static bool readRow(qzLibraryCore& core, int id, _qzObjectInsRecord& row,
                        const std::function<void(const _qzObjectInsRecord&)>& whileRead);
    bool writeRow();

private:
    friend class qzRefCounted<qzObjectIns>;
    ~qzObjectIns();
    qzObjectIns* snapshot();
    bool storeShown(bool shown);

};
