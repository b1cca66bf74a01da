/*
 * Builds the modeless options dialog from the document's settings and the view's state. The two
 * record options are written to the settings at each click, the port only through StoreOptions
 * when Start/Stop or OK is clicked. Starting, stopping and the debug window are left to the view,
 * called from zero timers, and ShowMonitorState reads the outcome back.
 */
#include "telephony/ui/CallerIDDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <list>

#include "books/ui/CorvellaDoc.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/WidgetText.h"
#include "telephony/ui/PhoneDoc.h"
#include "telephony/ui/PhoneView.h"

namespace telephony::ui {

CCallerIDDlg::CCallerIDDlg(CPhoneView& view, QWidget* parent) : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Caller ID"));
  setModal(false);
  CPhoneDoc* doc = view.GetDocument();
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Listen for calls on "), this), 0, 0);
  m_ports = new QComboBox(this);
  for (int i = 1; i <= kPortCount; ++i) m_ports->addItem(QStringLiteral("Com%1").arg(i));
  // Indexes are zero-based, so a stored 2 selects Com3; without a document Com1 is chosen.
  m_ports->setCurrentIndex(doc != nullptr ? doc->Settings().portIndex : 0);
  layout->addWidget(m_ports, 0, 1);

  m_books = new QTreeWidget(this);
  m_books->setRootIsDecorated(false);
  m_books->setHeaderLabels({QStringLiteral("Book"), QStringLiteral("Hits")});
  m_books->header()->resizeSection(0, 200);
  m_books->header()->resizeSection(1, 300);
  m_books->headerItem()->setTextAlignment(1, Qt::AlignRight);
  std::list<CCorvellaDoc*> open;
  GetOpenBooks(open);
  for (CCorvellaDoc* book : open) {
    std::string name = platform::ui::ToAnsi(book->Title());
    // Cuts the last three bytes of the title: ten become seven, and three or fewer leave an empty
    // name.
    name.resize(name.size() > 3 ? name.size() - 3 : 0);
    auto* row = new QTreeWidgetItem({platform::ui::FromAnsi(name), QStringLiteral("0")});
    row->setTextAlignment(1, Qt::AlignRight);
    m_books->addTopLevelItem(row);
  }
  layout->addWidget(m_books, 1, 0, 1, 2);

  // Each click changes the log's option at once, as the boxes show it.
  auto box = [&](const char* text, std::int32_t* option) {
    auto* check = new QCheckBox(QString::fromLatin1(text), this);
    check->setChecked(option != nullptr && *option != 0);
    // The handler keeps a raw pointer into the document's settings, so the document must outlive
    // this dialog.
    if (option != nullptr)
      connect(check, &QCheckBox::clicked, this, [option](bool on) { *option = on ? 1 : 0; });
    return check;
  };
  m_popup = box("Popup records for matched calls", doc ? &doc->Settings().popupMatched : nullptr);
  m_build =
      box("Build records for unmatched calls", doc ? &doc->Settings().buildUnmatched : nullptr);
  m_debug = box("Debug", nullptr);
  m_debug->setChecked(view.DebugWindow() != nullptr);
  // The timer lets the click finish before the view acts. The view is its context and the only
  // thing captured, so the call survives this dialog's closing and is dropped if the view is
  // destroyed first.
  connect(m_debug, &QCheckBox::clicked, this,
          [this] { QTimer::singleShot(0, &m_view, [view = &m_view] { view->OnDebugWindow(); }); });
  layout->addWidget(m_popup, 2, 0, 1, 2);
  layout->addWidget(m_build, 3, 0, 1, 2);
  layout->addWidget(m_debug, 4, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  m_start = new QPushButton(this);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* b : {m_start, m_ok, help}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons, 5, 0, 1, 2);
  connect(m_start, &QPushButton::clicked, this, [this] {
    // Stored before the timer fires, so the settings already hold the displayed port when
    // OnCallerID runs.
    StoreOptions();
    QTimer::singleShot(0, &m_view, [view = &m_view] { view->OnCallerID(); });
  });
  connect(m_ok, &QPushButton::clicked, this, [this] {
    StoreOptions();
    close();
  });
  connect(help, &QPushButton::clicked, this,
          [this] { platform::ui::ShowHelp(platform::ui::HelpContextOf(this), this); });
  // The dialog must be created with new, and pointers to it are invalid once it has closed and
  // been deleted.
  setAttribute(Qt::WA_DeleteOnClose);
  ShowMonitorState();
}

void CCallerIDDlg::ShowMonitorState() {
  m_start->setText(m_view.MonitorRunning() ? QStringLiteral("Stop") : QStringLiteral("Start"));
  // setChecked does not emit clicked, so this update cannot trigger OnDebugWindow again.
  m_debug->setChecked(m_view.DebugWindow() != nullptr);
}

void CCallerIDDlg::StoreOptions() {
  CPhoneDoc* doc = m_view.GetDocument();
  if (doc == nullptr) return;
  doc->Settings().portIndex = m_ports->currentIndex();
  doc->Settings().popupMatched = m_popup->isChecked() ? 1 : 0;
  doc->Settings().buildUnmatched = m_build->isChecked() ? 1 : 0;
}

}  // namespace telephony::ui
