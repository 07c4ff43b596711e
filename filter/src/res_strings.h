// CVnResStrings: the texts of a translation file, by section and string id.
//
// The file is 8-bit text in the ANSI code page, one definition per line:
//     section-id "text"
// with decimal section and id numbers (0 to 2147483647, digits only), blanks allowed before
// the section, around the minus sign and before the opening quote; the text is what stands
// between the first two double quotes (it holds no quote and may be empty; whatever
// follows the closing quote is ignored). A line whose first non-blank character is ";" is
// a comment; blank lines and malformed lines are ignored. A line holds at most 255
// characters (its line end not counted); a longer line ends the reading there. The first
// definition of a (section, id) pair holds.
#pragma once

#include <map>

#include "platform/atl/atlstr.h"
#include "platform/types.h"

class CVnResStrings {
public:
    static constexpr std::size_t kMaxLine = 255;

    virtual ~CVnResStrings() = default;

    // Reads the whole file; FALSE only when it cannot be opened.
    BOOL Load(LPCSTR path);
    // The text of (section, id); FALSE, leaving text untouched, when there is none.
    BOOL Get(LONG section, LONG id, CStringA& text) const;
    // One line of the file, into the texts (used by Load).
    void ParseLine(LPCSTR line);
    // A section or id number: digits only, at most 2147483647.
    static BOOL ParseUInt(LPCSTR text, LONG& value);

private:
    std::map<LONG, std::map<LONG, CStringA>> sections_;
};
