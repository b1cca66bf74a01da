/*
 * Builds the page for an event's title and description and converts both between widget text and
 * byte strings. Setters fill the widgets, getters read them back and cut the result to
 * kEventTextMax bytes.
 */
#include "scheduler/ui/ScheduleDescriptionPage.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/ui/WidgetText.h"
#include "scheduler/ScheduleEvent.h"

CScheduleDescriptionPage::CScheduleDescriptionPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* titleBox = new QGroupBox(QStringLiteral("Event title"), this);
  auto* titleLayout = new QVBoxLayout(titleBox);
  title_ = new QLineEdit(titleBox);
  title_->setObjectName(QStringLiteral("title"));
  title_->setMaxLength(static_cast<int>(scheduler::kEventTextMax));
  titleLayout->addWidget(title_);
  auto* descriptionBox = new QGroupBox(QStringLiteral("Event description"), this);
  auto* descriptionLayout = new QVBoxLayout(descriptionBox);
  description_ = new QPlainTextEdit(descriptionBox);
  description_->setObjectName(QStringLiteral("description"));
  // Without this, Tab would insert a tab character and keep keyboard users inside the description.
  description_->setTabChangesFocus(true);
  descriptionLayout->addWidget(description_);
  layout->addWidget(titleBox);
  // The stretch factor gives spare height to the description; the title box keeps its natural
  // height.
  layout->addWidget(descriptionBox, 1);
  setFocusProxy(title_);
}

std::string CScheduleDescriptionPage::Title() const {
  return platform::ui::ToAnsi(title_->text()).substr(0, scheduler::kEventTextMax);
}

std::string CScheduleDescriptionPage::Description() const {
  // QPlainTextEdit has no maximum length set, so this cut is the description's only limit:
  // whatever lies beyond it is dropped without notice.
  return platform::ui::ToAnsi(description_->toPlainText()).substr(0, scheduler::kEventTextMax);
}

void CScheduleDescriptionPage::SetTitle(const std::string& title) {
  title_->setText(platform::ui::FromAnsi(title));
}

void CScheduleDescriptionPage::SetDescription(const std::string& description) {
  description_->setPlainText(platform::ui::FromAnsi(description));
}
