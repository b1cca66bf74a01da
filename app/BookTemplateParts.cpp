#include "app/BookTemplateParts.h"

#include "platform/ui/Document.h"
#include "platform/ui/View.h"

BookTemplateParts PlaceholderBookParts() {
  BookTemplateParts parts;
  parts.makeBookDocument = [] { return std::make_unique<platform::ui::Document>(); };
  parts.makeBookView = [] { return new platform::ui::View; };
  parts.makeLinksView = [] { return new platform::ui::View; };
  parts.isBook = [](const platform::ui::Document&) { return true; };
  parts.recordCount = [](platform::ui::Document&) { return std::optional<std::uint32_t>(); };
  parts.firstSelectedRecord = [](platform::ui::Document&) { return books::RecordId{0}; };
  return parts;
}
