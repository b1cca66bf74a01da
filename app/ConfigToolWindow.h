#pragma once
// What the main frame needs of the floating configuration window (the
// configuration sheet provides it). Pages: 0 search, 1 bulk change, 2 field
// formats, 3 index columns, 4 network import, 5 postal-codes verification.

class QWidget;

class ConfigToolWindow {
 public:
  virtual ~ConfigToolWindow() = default;
  virtual QWidget* Window() = 0;
  virtual void ShowPage(int page) = 0;
  // The keyboard focus goes to the first field of the page shown (once the
  // frame has activated the window).
  virtual void FocusFirstField() {}
};
