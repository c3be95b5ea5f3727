#pragma once
// Views handed out with one reference each.
#include <vector>

class qzIView;

class qzIViewVector : public std::vector<qzIView*>
{
public:
    // A template so this header needs no full qzIView; it is instantiated where the caller knows the type.
    template <class V = qzIView>
    void releaseAll()
    {
        for (V* view : *this)
            if (view)
                view->Release();
        clear();
    }
};
