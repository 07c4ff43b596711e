// A setup page as the dialog model lays it out, and the two ways dgnhost shows it: one line of
// text per control, or an SVG picture drawn at the controls' places (group boxes, check boxes
// with their state, edits with their text, buttons and labels, mnemonics underlined).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ocidl.h"

namespace dgnhost {

enum class ControlKind { kGroupBox, kCheckBox, kPushButton, kEdit, kLabel, kComboBox };

struct PageControl {
    ControlKind kind = ControlKind::kLabel;
    int id = 0;
    RECT place{};        // in the page's client coordinates, pixels
    std::u16string text; // as the control holds it, mnemonic ampersands included
    UINT check = 0;      // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE (check boxes)
};

struct PageLayout {
    std::u16string title;
    SIZE size{};                       // pixels
    std::vector<PageControl> controls; // in the dialog's order
};

// 'page "Microstation": 405 x 302 pixels', then one line per control:
// 'check 202 at 15,29 size 300x16 checked "&Use Microstation Fonts"'.
std::string PageText(const PageLayout& page);

// The picture at twice the page's pixel size. False when writing fails.
bool WritePageSvg(const PageLayout& page, std::FILE* out);

} // namespace dgnhost
