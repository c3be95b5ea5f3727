#pragma once
// The desktop search made on the strip rig's thread over a prepared desktop, with what its tests ask of it: typing
// a query, the list's rows and cells, a double click on a cell and the switches the strip was sent.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeskhubTestSupport.h"
#include "PreparedDesktop.h"
#include "StripRig.h"
#include "deskhub/DesktopSearchWnd.h"
#include "share/DeskMessages.h"
#include "tests/support/TestEnvironment.h"

namespace dhtest {

class DesktopSearch : public PreparedDesktopTest
{
protected:
    void TearDown() override { rig.call([this] { search.reset(); }); }

    void open()
    {
        bool created = false;
        rig.call([&] {
            search.reset(new CDesktopSearchWnd());
            created = search->LoadSkin(qztest::binDir() + L"\\Image\\") && search->CreateSearch();
        });
        ASSERT_TRUE(created);
    }
    void type(const std::wstring& text)
    {
        rig.call([&] { SetWindowTextW(search->Input().Edit(), text.c_str()); });
    }
    std::wstring cell(int row, int column)
    {
        wchar_t text[300] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 300;
        SendMessageW(search->List().Control().GetHwnd(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // The names the list shows, in order; with mine, only those this test made.
    std::vector<std::wstring> rows(const std::vector<std::wstring>* mine = nullptr)
    {
        std::vector<std::wstring> names;
        rig.call([&] {
            const int count = static_cast<int>(SendMessageW(search->List().Control().GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
            for (int row = 0; row < count; ++row) {
                const std::wstring name = cell(row, CDskSrchResListCtrl::NameColumn);
                if (!mine || std::find(mine->begin(), mine->end(), name) != mine->end())
                    names.push_back(name);
            }
        });
        return names;
    }
    int rowOf(const std::wstring& name)
    {
        const std::vector<std::wstring> all = rows();
        const auto at = std::find(all.begin(), all.end(), name);
        return at == all.end() ? -1 : static_cast<int>(at - all.begin());
    }
    void doubleClick(int row, int column)
    {
        rig.call([&] {
            NMITEMACTIVATE activate = {};
            activate.hdr.hwndFrom = search->List().Control().GetHwnd();
            activate.hdr.idFrom = 0;
            activate.hdr.code = NM_DBLCLK;
            activate.iItem = row;
            activate.iSubItem = column;
            SendMessageW(search->List().GetHwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&activate));
        });
    }
    std::vector<ReceivedMessage> switchesSeen()
    {
        settle();
        std::vector<ReceivedMessage> kept;
        for (const ReceivedMessage& m : rig.listViewMessages())
            if (m.message == WM_DESK_SWITCH_WORKSTATION)
                kept.push_back(m);
        return kept;
    }

    std::unique_ptr<CDesktopSearchWnd> search;
};

}  // namespace dhtest
