#pragma once
// The server document (".Net"): the look of the server view and the accounts
// of the clients that have opened sessions, kept in a server file.

#include "network/ServerData.h"
#include "platform/ui/Document.h"

class CRPCView;

class CRPCDoc : public platform::ui::Document {
  Q_OBJECT
 public:
  CRPCDoc();
  ~CRPCDoc() override;

  network::ServerData& Data() { return data_; }
  const network::ServerData& Data() const { return data_; }
  CRPCView* GetServerView() const;

  // The defaults: an 11-pixel light "Arial", no frame placement, no accounts.
  bool OnNewDocument() override;
  // A file that cannot be read whole is reported ("Error opening file.") and
  // not opened, so no later save can write less over it.
  bool OnOpenDocument(const QString& path) override;
  // Takes the frame's place on the screen, then replaces the file whole; a
  // failure is reported and leaves the document modified.
  bool OnSaveDocument(const QString& path) override;

  // The accounts, as the server view's requests change them (each marks the
  // document modified); RegisterClient is -1 when a new user is refused an
  // account because the document holds the most it takes.
  int RegisterClient(std::string_view user);
  bool RecordsSent(int index, std::int32_t count);

 private:
  network::ServerData data_;
};
