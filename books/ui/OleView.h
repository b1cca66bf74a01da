#pragma once
// The linked-files window of a book: one linked file, drawn scaled to fit
// and centred. A double-click opens the file with its handler (Ctrl held:
// the open verb, else the primary one). An empty window waits for the Links
// page to give it a file.

#include <QPointer>

#include "platform/ui/View.h"

class CCorvellaContainer;

class COleView : public platform::ui::View {
  Q_OBJECT
 public:
  explicit COleView(QWidget* parent = nullptr);
  ~COleView() override;

  // The item shown, null until the book gives the window one. The book owns
  // it; a closed book's item simply leaves the window empty.
  CCorvellaContainer* Item() const;
  void SetItem(CCorvellaContainer* item);

  // Where the item is drawn now (empty without an item).
  QRect ItemRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QPointer<CCorvellaContainer> m_pItem;
};
