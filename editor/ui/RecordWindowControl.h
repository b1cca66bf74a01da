#pragma once
// The main frame's side of the record window: it makes the window (hidden,
// one second after start-up, or on first use), shows it at a record, places
// it beside a double-click, hides it, and passes the index views' events on.
// The frame owns one and forwards its operations of the same names.

#include <QObject>
#include <QPointer>

#include "books/StoredRecord.h"
#include "editor/RecordBook.h"

class QWidget;

namespace editor::ui {

class CRecordFrame;
class CRecordSheet;
class RecordWindowHost;

class CRecordWindowControl : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCreationDelayMs = 1000;

  CRecordWindowControl(RecordWindowHost& host, QWidget* mainWindow);

  // Makes the window one second from now (the frame's start-up timer).
  void StartCreationTimer();
  // Makes the window, hidden and centred over the main window, unless it
  // exists; returns it.
  CRecordFrame* CreateRecordWindow();
  CRecordFrame* Window() const { return m_window; }
  CRecordSheet* Sheet() const;

  // Shows the window and loads a record of the active book (-1: a new one).
  void ShowRecord(books::RecordId id);
  // Command 163: shows the window and, with a book, loads that book's record.
  void ShowRecordData(RecordBook* viewBook, books::RecordId id);
  // A double-click: while Tag Record View is on, the window moves beside the
  // point (x, y in screen coordinates), kept on the desktop.
  void ViewRecordAt(books::RecordId id, int x, int y);
  void HideRecordWindow();
  bool TagRecordView() const;

  // From the index views: the user selected another row of a book's index.
  // A pinned window that shows that book loads the row's record; a repaint is
  // no reason to reload, so unsaved typing survives it.
  void IndexSelectionChanged(RecordBook* book, books::RecordId id);
  // The book is closing.
  void BookClosing(RecordBook* book);

 private:
  void ShowWindow();

  RecordWindowHost& m_host;
  QWidget* m_mainWindow;
  QPointer<CRecordFrame> m_window;
};

}  // namespace editor::ui
