#pragma once
// Where an edge-docked window was left: its id, the edge (0 none, 1 left, 2 top, 3 right, 4 bottom) and its place.
#include "share/qzRefCounted.h"
#include "share/Utf8StringRet.h"
#include <memory>
#include <string>

class qzLibraryCore;

class qzAttachedWindowData : public qzRefCounted<qzAttachedWindowData>
{
public:
    qzAttachedWindowData(const std::shared_ptr<qzLibraryCore>& core, const std::string& windowId, int edge, int x,
                         int y);

    Utf8StringRet getWindowID();
    int getEdge();
    void setEdge(int edge);
    int getX();
    void setX(int x);
    int getY();
    void setY(int y);
    bool save();

    // The row of that window, or null; create makes a new row (edge 0) when there is none.
    static qzAttachedWindowData* load(const std::shared_ptr<qzLibraryCore>& core, const std::string& windowId,
                                      bool create);

private:
    friend class qzRefCounted<qzAttachedWindowData>;
    ~qzAttachedWindowData() = default;

    std::shared_ptr<qzLibraryCore> m_core;
    std::string m_windowId;
    int m_edge, m_x, m_y;
};
