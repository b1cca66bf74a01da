#pragma once
// The thin bar across the top of a book's index list while a long operation
// runs (open, save, paste, search, change, verify, network import).
//
// Begin, Step, End and Redraw may be called from any thread: off the
// user-interface thread they are queued to it in call order, and runs of Step
// are folded into one repaint, so a worker never waits for the UI and never
// touches the widget itself. Workers must be stopped and joined before the
// strip is destroyed (a book closes its workers before its view).

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/Rect.h"
#include "platform/ui/CallQueue.h"

class CProgressStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr unsigned ID_PROGRESS_REDRAW = 168;
  static constexpr unsigned ID_PROGRESS_HIDE = 169;
  static constexpr QRgb kBarColor = qRgb(0, 128, 0);

  // Created hidden as a child of the owner view, over the index list whose
  // font gives the strip its height.
  CProgressStrip(QWidget* ownerView, QWidget* indexList);

  // Sizes the strip over the top of the view, less a scroll bar's width.
  // User-interface thread; call after the view has sized its list.
  void Place();

  // Shows the strip. With no run going, a non-zero n becomes the range;
  // during a run, n is drawn as a position.
  void Begin(std::uint32_t n);
  // Grows the bar to position / range of its width; the bar never shrinks.
  void Step(std::uint32_t position);
  // Ends the run and hides the strip; harmless when no run is going.
  void End();
  // Repaints the strip now, with an empty bar until the next Step.
  void Redraw();
  // ID_PROGRESS_REDRAW and ID_PROGRESS_HIDE; true when it was one of them.
  bool OnCommand(unsigned id);

  // State as the user-interface thread sees it.
  std::uint32_t Range() const { return m_range; }
  // Client coordinates (inside the one-pixel border).
  platform::Rect BarRect() const { return m_bar; }
  // Right edge of the painted bar; BarRect().left while it is empty.
  int BarEnd() const { return m_barEnd; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void RunOnUiThread(std::function<void()> call);
  void DoBegin(std::uint32_t n);
  void DoStep(std::uint32_t position);
  void DoEnd();
  void DoRedraw();
  platform::Rect ClientRect() const;
  void ResetBarRect();

  QWidget* m_ownerView;
  QWidget* m_indexList;
  // User-interface thread only.
  std::uint32_t m_range = 0;
  platform::Rect m_bar;
  int m_barEnd = 0;
  // Folding of Step calls from workers.
  std::atomic<std::uint32_t> m_pendingPosition{0};
  std::atomic<bool> m_stepQueued{false};
  // The workers' calls, carried to the user-interface thread in order.
  platform::ui::CallQueue m_calls{this};
};
