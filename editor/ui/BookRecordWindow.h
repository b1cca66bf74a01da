#pragma once
// The record window as the application's main frame has it: the frame's
// factory makes one (MakeBookRecordWindow), adopts its window as a tool
// window and drives it through RecordToolWindow. It reaches the books
// through their index views and the frame through the books' frame
// operations. It lives as long as its window.

#include <QObject>
#include <map>
#include <memory>

#include "common/ui/RecordToolWindow.h"
#include "editor/ui/RecordWindowHost.h"

class CCorvellaView;

namespace editor::ui {

class CRecordFrame;
class CViewRecordBook;

class CBookRecordWindow : public QObject, public RecordToolWindow, public RecordWindowHost {
  Q_OBJECT
 public:
  CBookRecordWindow(QWidget* owner, postal::CPostalDatabase* database);
  ~CBookRecordWindow() override;

  CRecordFrame* Frame() const { return m_frame; }
  // The book of a view (made on first use, dropped with the view).
  CViewRecordBook* BookOf(CCorvellaView* view);

  // RecordToolWindow
  QWidget* Window() override;
  void RefreshFields() override;
  void LoadRecord(books::RecordId recordId) override;
  void FollowRecord(books::RecordId recordId) override;
  void LoadViewRecord(platform::WindowHandle view, books::RecordId recordId) override;
  bool TagRecordView() const override;
  bool NotesEditorOpen() const override;
  void PrepareHide() override;
  void FocusFirstField() override;

  // RecordWindowHost
  RecordBook* ActiveBook() override;
  std::vector<RecordBook*> OpenBooks() override;
  void HideRecordWindow() override;
  void HidePopups() override;
  void UpdateRecordCount() override;
  bool ShowConfigPage(int page) override;
  postal::CPostalDatabase* PostalDatabase() override { return m_database; }

 private:
  postal::CPostalDatabase* m_database;
  std::map<CCorvellaView*, std::unique_ptr<CViewRecordBook>> m_books;
  CRecordFrame* m_frame;
};

// The record window for the main frame's factory; owner is the main frame.
RecordToolWindow* MakeBookRecordWindow(QWidget* owner, postal::CPostalDatabase* database);

}  // namespace editor::ui
