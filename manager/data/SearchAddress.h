#pragma once
// The gallery web site's search page for a text typed by the user. The text is one query value: it is
// percent-encoded whole, so "&", "=", "#" or "/" in it cannot add fields or change the path.
#include <string>

namespace SearchAddress {

// What the text is searched as, in the order of the search bar's choice.
enum Kind
{
    KindKeyword = 0,
    KindTag = 1,
    KindAuthor = 2
};

// "keyword", "tag" or "author"; any other index searches as a tag, the choice's first selection.
const char* kindName(int kind);
// The search page on the configured server, or empty when no server is set.
std::string build(const std::string& utf8Text, int kind);

}
