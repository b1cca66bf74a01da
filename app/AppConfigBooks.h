#pragma once
// The open books as the configuration sheet sees them: the application's
// phone-book documents reached through their index views, the main frame's
// record window and the program's postal-codes database. A view's book is
// made on first use and dropped with the view. User-interface thread only.

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

#include "config/ui/ConfigBooks.h"

class CCorvellaFrame;
class CCorvellaView;
class CViewConfigBook;
class QWidget;

class CAppConfigBooks : public QObject, public config::ui::ConfigBooks {
  Q_OBJECT
 public:
  CAppConfigBooks(CCorvellaFrame& frame, postal::CPostalDatabase& database);
  ~CAppConfigBooks() override;

  // The window that owns the runs' message boxes (the configuration window).
  void SetBoxOwner(QWidget* owner) { m_boxOwner = owner; }
  // The book of a view that shows its book (nullptr otherwise).
  CViewConfigBook* BookOf(CCorvellaView* view);

  // config::ui::ConfigBooks
  config::ui::ConfigBookView* ActiveBook() override;
  std::vector<config::ui::ConfigBookView*> OpenBooks() override;
  void CreateRecordWindow() override;
  postal::CPostalDatabase& PostalDatabase() override { return m_database; }

 private:
  CCorvellaFrame& m_frame;
  postal::CPostalDatabase& m_database;
  QPointer<QWidget> m_boxOwner;
  std::map<CCorvellaView*, std::unique_ptr<CViewConfigBook>> m_books;
};
