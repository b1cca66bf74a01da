/*
 * Builds the page's widgets and moves text between its fields and the std::string values the rest
 * of the editor works with. The fields themselves are the only state. Both Browse slots go through
 * ChooseFile, which ties the file dialog to a folder kept in the settings, and put the result in a
 * field with the same setters that load an event. The getters turn a field into ANSI bytes, so a
 * caller first runs UnstorableName to learn whether a typed name survives that conversion.
 */
#include "scheduler/ui/ScheduleActionPage.h"

#include <QCheckBox>
#include <optional>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Settings.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileNameText.h"
#include "platform/ui/WidgetText.h"
#include "resources/StringTable.h"
#include "scheduler/ScheduleEvent.h"

namespace {

// Makes one titled row and adds it to the layout. The edit is returned and the button comes back
// through the out parameter, so that the constructor can connect it; Qt's parent chain owns both.
QLineEdit* FileRow(QWidget* parent, const char* title, const char* name, const char* buttonName,
                   QVBoxLayout* layout, QPushButton** button) {
  auto* box = new QGroupBox(QString::fromLatin1(title), parent);
  auto* row = new QHBoxLayout(box);
  auto* edit = new QLineEdit(box);
  edit->setObjectName(QString::fromLatin1(name));
  // The field counts characters, while Sound() and Command() cut again after the conversion to
  // bytes, with the same constant.
  edit->setMaxLength(static_cast<int>(scheduler::kEventTextMax));
  *button = new QPushButton(QStringLiteral("Browse"), box);
  (*button)->setObjectName(QString::fromLatin1(buttonName));
  row->addWidget(edit, 1);
  row->addWidget(*button);
  layout->addWidget(box);
  return edit;
}

// A file chosen from the folder kept under the setting; the chosen file's
// folder is kept there in turn. Empty when cancelled, or when the chosen
// name cannot be stored (the user is told).
std::string ChooseFile(QWidget* owner, unsigned folderKey, const char* filter,
                       const char* defaultSuffix) {
  platform::ui::FileDialogRequest request;
  request.title = QStringLiteral("Open");
  request.nameFilters = platform::ui::NameFiltersFromFilterText(filter);
  request.directory = platform::ui::PathOfStoredText(
      CSettings().GetText(StringId::kSettingsSection, folderKey));
  request.defaultSuffix = QString::fromLatin1(defaultSuffix);
  const QString path = platform::ui::GetOpenFileName(owner, request);
  if (path.isEmpty()) return {};
  const std::optional<std::string> stored = platform::ui::StoredTextOfChosenPath(owner, path);
  if (!stored) return {};
  // Reached only with a storable name, so a cancelled or refused choice leaves the kept folder as
  // it was.
  std::string folder = QFile::encodeName(path).toStdString();
  CSettings().SetDirectoryFromPath(folderKey, folder);
  return *stored;
}

}  // namespace

CScheduleActionPage::CScheduleActionPage(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  QPushButton* soundBrowse = nullptr;
  QPushButton* commandBrowse = nullptr;
  sound_ = FileRow(this, "Sound to play", "sound", "soundBrowse", layout, &soundBrowse);
  command_ =
      FileRow(this, "Command to execute", "command", "commandBrowse", layout, &commandBrowse);
  auto* bottom = new QHBoxLayout;
  message_ = new QCheckBox(QStringLiteral("Display notification Message"), this);
  message_->setObjectName(QStringLiteral("message"));
  auto* test = new QPushButton(QStringLiteral("Test"), this);
  test->setObjectName(QStringLiteral("test"));
  bottom->addWidget(message_);
  bottom->addStretch();
  bottom->addWidget(test);
  layout->addLayout(bottom);
  layout->addStretch();
  connect(soundBrowse, &QPushButton::clicked, this, &CScheduleActionPage::BrowseSound);
  connect(commandBrowse, &QPushButton::clicked, this, &CScheduleActionPage::BrowseCommand);
  // The click is passed on as the page's own signal, since the message to try is made of texts
  // this page does not have.
  connect(test, &QPushButton::clicked, this, &CScheduleActionPage::testRequested);
  setFocusProxy(sound_);
}

std::string CScheduleActionPage::Sound() const {
  return platform::ui::ToAnsi(sound_->text()).substr(0, scheduler::kEventTextMax);
}

std::string CScheduleActionPage::Command() const {
  return platform::ui::ToAnsi(command_->text()).substr(0, scheduler::kEventTextMax);
}

bool CScheduleActionPage::Message() const {
  return message_->isChecked();
}

void CScheduleActionPage::SetSound(const std::string& path) {
  sound_->setText(platform::ui::FromAnsi(path));
}

void CScheduleActionPage::SetCommand(const std::string& commandLine) {
  command_->setText(platform::ui::FromAnsi(commandLine));
}

void CScheduleActionPage::SetMessage(bool on) {
  message_->setChecked(on);
}

// Sound is checked before command and the first refusal ends the loop, so with two bad names the
// user is told of one at a time. An empty field means no action and passes.
QLineEdit* CScheduleActionPage::UnstorableName() {
  for (QLineEdit* edit : {sound_, command_}) {
    if (!edit->text().isEmpty() && !platform::ui::StoredTextOfChosenPath(this, edit->text()))
      return edit;
  }
  return nullptr;
}

void CScheduleActionPage::BrowseSound() {
  const std::string path = ChooseFile(this, StringId::kSoundsFolder, "Wave (*.wav)|*.wav|", "wav");
  if (!path.empty()) SetSound(path);
}

// A choice replaces the whole field, arguments typed after the old program included. The path
// /opt/my tools/run goes in with quotes around it and stays one argument; /opt/run goes in bare.
void CScheduleActionPage::BrowseCommand() {
  // Programs here seldom have an extension: every file is offered too, and a
  // name typed without one is not given one.
  const std::string path = ChooseFile(this, StringId::kCommandsFolder,
                                      "Exec (*.exe)|*.exe|Bat (*.bat)|*.bat|All (*)|*|", "");
  if (path.empty()) return;
  // The command line is split at blanks: a path with blanks is quoted.
  SetCommand(path.find_first_of(" \t") != std::string::npos ? "\"" + path + "\"" : path);
}
