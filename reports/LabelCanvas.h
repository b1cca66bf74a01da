#pragma once
// The surface label pages are printed on: the Qt layer paints it on a
// printer, tests record what reaches it. Rectangles are printer pixels of the
// printable area.

#include <string>

#include "platform/Rect.h"

namespace reports {

class LabelCanvas {
 public:
  virtual ~LabelCanvas() = default;

  // The standard header line of a page.
  virtual void PrintHeaders(int page) = 0;
  // Ends the page and starts the next; false when the new page failed.
  virtual bool NewPage() = 0;
  // One item's text or picture in its rectangle, already moved to the label.
  virtual void PrintItemText(int slot, const platform::Rect& rect, const std::string& text) = 0;
  virtual void PrintItemPicture(int slot, const platform::Rect& rect) = 0;
  // Called after each label: lets waiting events run, and says whether the
  // user cancelled.
  virtual bool Aborted() = 0;
};

}  // namespace reports
