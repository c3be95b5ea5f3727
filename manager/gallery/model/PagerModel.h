#pragma once
// What the pager shows, without its buttons: the page count and current page it mirrors, the group of page
// numbers on view and the row of buttons laid out for them. Pages are 0-based; the buttons show page + 1.
#include <vector>

class PagerModel
{
public:
    enum Kind
    {
        FirstPage,
        PreviousPage,
        PreviousGroup,
        Number,
        NextGroup,
        NextPage,
        LastPage
    };
    struct Entry
    {
        Kind kind;
        int page;  // the page of a number button, -1 for the others
        bool operator==(const Entry& other) const { return kind == other.kind && page == other.page; }
    };

    // The six fixed buttons take a cell each; the rest hold numbers.
    static const int FixedButtons = 6;

    // cells: how many button cells the pager's row holds.
    void setCapacity(int cells);
    int numberCount() const { return m_numberCount; }

    void setPageCount(int count);
    void setCurrentPage(int page);
    // Lays the row out for the group of the current page.
    void update();

    // The clicks; the first five answer the page the browser is to turn to.
    int clickNumber(int page);
    int clickFirst();
    int clickPrevious();
    int clickNext();
    int clickLast();
    void clickPreviousGroup();
    void clickNextGroup();

    int pageCount() const { return m_count; }
    int currentPage() const { return m_current; }
    // The page of the first number button; its numbers run on for numberCount() pages.
    int firstNumberPage() const { return m_first; }
    int lastNumberPage() const { return m_first + m_numberCount - 1; }
    // The shown buttons, left to right.
    const std::vector<Entry>& row() const { return m_row; }
    // Goes up whenever the row is laid out again.
    int layoutCount() const { return m_layouts; }

private:
    void layoutRow(int first, int end);
    int shownNumbers() const;
    int lastPage() const { return m_count - 1; }

    int m_numberCount = 0;
    int m_count = 0;
    int m_current = 0;
    int m_first = 0;
    std::vector<Entry> m_row;
    int m_layouts = 0;
};
