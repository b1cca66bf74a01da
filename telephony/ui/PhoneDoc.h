#pragma once
// The call-log document (".phone"): the calls logged while the caller-ID
// monitor listened, newest first, with the log window's places and its
// options. The program registers no template for it, so nothing opens one;
// it is complete for when something does.

#include <list>

#include "platform/ui/Document.h"
#include "telephony/PhoneArchive.h"

namespace telephony::ui {

class CPhoneDoc : public platform::ui::Document {
  Q_OBJECT
 public:
  // A logged call, as a row of the view names it: stable while it is logged.
  using Position = const CallEntry*;

  CPhoneDoc();

  // A call at the head with the current time; the document is modified.
  Position AddCall(const std::string& number, const std::string& name, const std::string& book,
                   int status);
  // Forgets the call; the document is modified. An unknown position does
  // nothing.
  void RemoveCall(Position position);
  const std::list<CallEntry>& Calls() const { return m_calls; }

  // The window settings and options; the calls are kept apart.
  PhoneArchive& Settings() { return m_settings; }
  const PhoneArchive& Settings() const { return m_settings; }

  // "Error reading calls." when the file cannot be read or is not a call log.
  bool OnOpenDocument(const QString& path) override;
  // "Error writting calls archive." when it cannot be written; the file on
  // disk is then as it was.
  bool OnSaveDocument(const QString& path) override;

 private:
  PhoneArchive m_settings;
  std::list<CallEntry> m_calls;
};

}  // namespace telephony::ui
