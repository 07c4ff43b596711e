// The import filter's setup page as a host's property sheet shows it: the page class the
// filter names (ISpecifyPropertyPages), created by its class identifier, given the filter as
// its one object and activated in a frame dialog of the sheet's own. The page's dialog is
// read back through the dialog model's windows; a person's changes go to its controls, and
// Apply hands them to the filter.
#pragma once

#include <string>

#include "failure.h"
#include "page_picture.h"
#include "platform/atl/atlbase.h"

namespace dgnhost {

// The translation file of the page's texts, which the module reads from beside itself.
inline constexpr const char* kPageTextsFile = "VnFilter_DGN.txt";

class HostedPage {
public:
    HostedPage() = default;
    ~HostedPage(); // deactivates the page, releases it and destroys the frame
    HostedPage(const HostedPage&) = delete;
    HostedPage& operator=(const HostedPage&) = delete;

    // False with the reason when the filter has no page or the page cannot be activated.
    bool Open(IUnknown* filter, Failure* failure);

    // The page's dialog as it shows now.
    PageLayout Layout() const;

    // What a person does to show `value` for `setting` on the page: a click on its check
    // box when the box does not show the state already ("1" or "0"), or the text typed into
    // its edit control. False (a usage failure) for a setting the page has no control for,
    // or a value its check box cannot show.
    bool Change(const std::string& setting, const std::string& value, Failure* failure);

    // The sheet's Apply. False with the page's message when it refuses a field.
    bool Apply(Failure* failure);

private:
    CComPtr<IPropertyPage> page_;
    PageLayout layout_; // title and size
    HWND frame_ = nullptr;
    HWND dialog_ = nullptr;
};

} // namespace dgnhost
