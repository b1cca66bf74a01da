#pragma once
// For tests that exercise real modal windows: while it lives, it watches for
// the active modal widget and answers it. A QMessageBox gets the button of the
// next answer (IDOK, IDYES, ...); any other dialog is accepted for IDOK/IDYES
// and rejected otherwise. With no answers left it rejects (Esc).

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <vector>

namespace platform::ui {

class ModalAnswerer : public QObject {
  Q_OBJECT
 public:
  struct Seen {
    QString className;
    QString caption;
    QString text;  // a message box's text, else empty
  };

  explicit ModalAnswerer(std::vector<int> answers = {});

  void AddAnswer(int answer) { answers_.push_back(answer); }
  const std::vector<Seen>& SeenWindows() const { return seen_; }

 private:
  void Poll();

  QTimer timer_;
  std::deque<int> answers_;
  std::vector<Seen> seen_;
};

}  // namespace platform::ui
