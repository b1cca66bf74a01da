#pragma once
// The configuration sheet: six pages in tab order (search, bulk change,
// field names and formats, index columns, network import, postal codes).
// Made once with its window and afterwards only shown and hidden, so the
// pages keep their texts and options for the whole run.

#include "config/ui/ConfigBooks.h"
#include "platform/ui/PropertySheet.h"

namespace postal::ui {
class CConfigVerifyPage;
}

namespace config::ui {

class CConfigChangePage;
class CConfigFieldsPage;
class CConfigImportPage;
class CConfigIndexPage;
class CConfigMaskPage;

class CConfigSheet : public platform::ui::PropertySheet {
  Q_OBJECT
 public:
  enum Page { kSearchPage, kChangePage, kFieldsPage, kIndexPage, kImportPage, kVerifyPage };

  CConfigSheet(ConfigBooks& books, QWidget* parent = nullptr);

  // Brings the sheet to a page with the field lists of the active book;
  // nothing at all without an active book.
  void ShowPage(int page);

  CConfigMaskPage* MaskPage() const { return m_mask; }
  CConfigChangePage* ChangePage() const { return m_change; }
  CConfigFieldsPage* FieldsPage() const { return m_fields; }
  CConfigIndexPage* IndexPage() const { return m_index; }
  CConfigImportPage* ImportPage() const { return m_import; }
  postal::ui::CConfigVerifyPage* VerifyPage() const { return m_verify; }

 private:
  ConfigBooks& m_books;
  CConfigMaskPage* m_mask;
  CConfigChangePage* m_change;
  CConfigFieldsPage* m_fields;
  CConfigIndexPage* m_index;
  CConfigImportPage* m_import;
  postal::ui::CConfigVerifyPage* m_verify;
};

}  // namespace config::ui
