// The document/view framework: templates, the document manager's file
// commands and save prompts, recent files, the active document and command
// routing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/ProfileFile.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/MainFrame.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/WidgetText.h"
#include "platform/ui/StandardCommands.h"
#include "platform/ui/View.h"

namespace platform::ui {
namespace {

class TestDocument : public Document {
 public:
  bool OnOpenDocument(const QString& path) override {
    opened = path;
    // Refusing here, before the base class is called, is what makes the manager return null for a
    // missing file.
    if (!QFile::exists(path)) return false;
    return Document::OnOpenDocument(path);
  }
  bool OnSaveDocument(const QString& path) override {
    // Recorded before the failure check, so a save that is made to fail still counts as an
    // attempt.
    saves.push_back(path);
    if (failSave) return false;
    return Document::OnSaveDocument(path);
  }
  QString opened;
  std::vector<QString> saves;
  bool failSave = false;
};

// Records how often it was initialized and each change of activation in order, true for activated
// and false for deactivated.
class TestView : public View {
 public:
  void OnInitialUpdate() override { ++initialUpdates; }
  void OnActivateView(bool activate) override { activations.push_back(activate); }
  int initialUpdates = 0;
  std::vector<bool> activations;
};

// Sets up a shown main window with its manager and two templates in a temporary current directory.
// Dialog requests collect in dialogs, and message boxes in boxes.
class DocViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir::setCurrent(dir.path());
    frame = std::make_unique<MainFrame>();
    frame->SetBaseTitle(QStringLiteral("Corvella"));
    manager = new DocManager(frame.get());
    // The text holds seven fields separated by line breaks, the first one empty here. The fourth
    // is the dialog filter and the fifth the extension, from which the save dialog gets its suffix
    // "ZQ". Being added first, this template also takes files whose extension no template knows.
    book = manager->AddTemplate(std::make_unique<DocTemplate>(
        129,
        "\nCorvella\nCorvella\nCorvella Files (*.zq)\n.ZQ\nCorvella.Document\nCorvella Document",
        [] { return std::make_unique<TestDocument>(); }, [] { return new TestView; }));
    links = manager->AddTemplate(std::make_unique<DocTemplate>(
        229, "\nOle\nOle\nCorvella Ole links (*.ole)\n.OLE\nOle.Document\nOle Document",
        [] { return std::make_unique<TestDocument>(); }, [] { return new TestView; }));
    // With two templates a new document needs a choice; this one always falls on book, so new
    // documents are named "Corvella1" and so on.
    manager->SetTemplateChooser([this](const std::vector<DocTemplate*>&) { return book; });
    frame->resize(800, 600);
    frame->show();
    // Keeps each request for the test to inspect and answers with saveAnswer; an empty answer
    // stands for a cancelled dialog.
    SetFileDialogResponderForTesting([this](const FileDialogRequest& request) {
      dialogs.push_back(request);
      return saveAnswer;
    });
  }
  // The responder refers to this fixture and is removed first. Objects given to deleteLater would
  // otherwise wait for an event loop that no longer runs, so their deletion is forced at the end.
  void TearDown() override {
    SetFileDialogResponderForTesting({});
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Gives back the full path; the file is closed when the local QFile goes, before anything opens
  // it.
  QString MakeFile(const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
  }
  // processEvents alone does not carry out deferred deletions when it is called outside an event
  // loop, hence the second call.
  static void Flush() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QTemporaryDir dir;
  // Declared before the scope that installs it and before the frame, so it is still there when
  // those two are destroyed.
  RecordingMessageBoxService boxes;
  ScopedMessageBoxService scopedBoxes{boxes};
  std::unique_ptr<MainFrame> frame;
  DocManager* manager = nullptr;
  DocTemplate* book = nullptr;
  DocTemplate* links = nullptr;
  std::vector<FileDialogRequest> dialogs;
  QString saveAnswer;
};

TEST_F(DocViewTest, TemplateIsChosenByExtensionIgnoringCase) {
  struct Case {
    const char* name;
    int resourceId;  // 0: no template matches
  };
  // The extension has to match whole and at the end: "x.zqs" is too long, "zq" has no dot, and in
  // ".zq.txt" the last extension is .txt. None of these files exists; the name alone decides.
  const Case cases[] = {{"home.zq", 129}, {"HOME.ZQ", 129}, {"a.Zq", 129}, {"links.ole", 229},
                        {"x.OLE", 229},   {"x.zqs", 0},     {"zq", 0},     {".zq.txt", 0}};
  for (const Case& c : cases) {
    DocTemplate* found = manager->TemplateForPath(dir.filePath(QString::fromLatin1(c.name)));
    EXPECT_EQ(found != nullptr ? found->ResourceId() : 0, c.resourceId) << c.name;
  }
  EXPECT_EQ(book->GetDocString(DocTemplate::DocString::DocName), QStringLiteral("Corvella"));
  EXPECT_EQ(book->GetDocString(DocTemplate::DocString::FilterName),
            QStringLiteral("Corvella Files (*.zq)"));
}

TEST_F(DocViewTest, OpenCreatesFrameAndViewAndCallsInitialUpdateOnce) {
  const QString path = MakeFile(QStringLiteral("home.ZQ"));
  Document* document = manager->OpenDocumentFile(path);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Template(), book);
  EXPECT_EQ(document->PathName(), path);
  // The title keeps the case of the file name, though the template was found regardless of it.
  EXPECT_EQ(document->Title(), QStringLiteral("home.ZQ"));
  ASSERT_EQ(document->Views().size(), 1u);
  auto* view = static_cast<TestView*>(document->FirstView());
  EXPECT_EQ(view->initialUpdates, 1);
  EXPECT_EQ(frame->ActiveDocument(), document);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvella - home.ZQ"));

  // Opening the same path again only activates the open document.
  EXPECT_EQ(manager->OpenDocumentFile(path), document);
  EXPECT_EQ(book->Documents().size(), 1u);
  EXPECT_EQ(view->initialUpdates, 1);
}

TEST_F(DocViewTest, RefusedOpenLeavesNothingBehind) {
  EXPECT_EQ(manager->OpenDocumentFile(dir.filePath(QStringLiteral("missing.zq"))), nullptr);
  // Whatever the refused open had begun to build may still await deletion, so the checks come
  // after this.
  Flush();
  EXPECT_TRUE(book->Documents().empty());
  EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(frame->ActiveDocument(), nullptr);
}

TEST_F(DocViewTest, UnknownExtensionOpensWithFirstTemplate) {
  Document* document = manager->OpenDocumentFile(MakeFile(QStringLiteral("notes.txt")));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Template(), book);
}

TEST_F(DocViewTest, FileNewNumbersUntitledDocuments) {
  Document* first = manager->OnFileNew();
  Document* second = manager->OnFileNew();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The number is added to the template's name and counts up with each new document; the path
  // stays empty until the first save.
  EXPECT_EQ(first->Title(), QStringLiteral("Corvella1"));
  EXPECT_EQ(second->Title(), QStringLiteral("Corvella2"));
  EXPECT_TRUE(first->PathName().isEmpty());
  EXPECT_FALSE(first->IsModified());
  EXPECT_EQ(frame->ActiveDocument(), second);
}

TEST_F(DocViewTest, SaveOfNewDocumentAsksForNameWithTemplateFilter) {
  Document* document = manager->OnFileNew();
  document->SetModified();
  // Has to be set before Save, because the dialog is answered during that call.
  saveAnswer = dir.filePath(QStringLiteral("new.zq"));
  ASSERT_TRUE(manager->Save(document));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  // The untitled name with the template's extension added, in the case in which the template
  // spells it.
  EXPECT_EQ(dialogs[0].suggestedName, QStringLiteral("Corvella1.ZQ"));
  EXPECT_EQ(dialogs[0].defaultSuffix, QStringLiteral("ZQ"));
  ASSERT_FALSE(dialogs[0].nameFilters.isEmpty());
  EXPECT_EQ(dialogs[0].nameFilters[0], QStringLiteral("Corvella Files (*.zq)"));
  EXPECT_EQ(document->PathName(), saveAnswer);
  EXPECT_EQ(document->Title(), QStringLiteral("new.zq"));
  EXPECT_FALSE(document->IsModified());
  QTest::qWait(400);  // the main window's title follows within an update pass
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvella - new.zq"));

  // A named document saves to its path without asking.
  document->SetModified();
  ASSERT_TRUE(manager->Save(document));
  // Still the one request from the first save.
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(static_cast<TestDocument*>(document)->saves.back(), saveAnswer);
}

TEST_F(DocViewTest, CancelledSaveNameKeepsDocumentModified) {
  Document* document = manager->OnFileNew();
  document->SetModified();
  // The empty answer cancels the dialog, so Save reports false and never gets as far as
  // OnSaveDocument.
  saveAnswer.clear();
  EXPECT_FALSE(manager->Save(document));
  EXPECT_TRUE(document->IsModified());
  EXPECT_TRUE(static_cast<TestDocument*>(document)->saves.empty());
}

TEST_F(DocViewTest, ClosePromptYesSavesNoDiscardsCancelKeeps) {
  const QString path = MakeFile(QStringLiteral("home.zq"));
  struct Case {
    int answer;
    bool closed;
    size_t saves;
  };
  // All three cases open the same path, so each must leave the document closed; otherwise the next
  // open would only activate it, with its old record of saves.
  for (const Case c : {Case{IDYES, true, 1}, Case{IDNO, true, 0}, Case{IDCANCEL, false, 0}}) {
    boxes.Clear();
    auto* document = static_cast<TestDocument*>(manager->OpenDocumentFile(path));
    ASSERT_NE(document, nullptr);
    document->SetModified();
    // Queued ahead, since the prompt comes up and is answered inside Close.
    boxes.QueueAnswer(c.answer);
    EXPECT_EQ(manager->Close(document), c.closed) << c.answer;
    // Stops the test if no box came up, as the next line dereferences the last one.
    ASSERT_EQ(boxes.Count(), 1u);
    const MessageBoxRequest box = *boxes.Last();
    EXPECT_EQ(box.text, "Save changes to " + QFile::encodeName(path).toStdString() + "?");
    EXPECT_EQ(box.caption, "Corvella");
    EXPECT_EQ(box.buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(box.icon, MessageIcon::Question);
    // Read before Flush, which carries out pending deletions and may take the closed document with
    // it.
    EXPECT_EQ(document->saves.size(), c.saves);
    Flush();
    EXPECT_EQ(book->Documents().size(), c.closed ? 0u : 1u) << c.answer;
    // After Cancel the document is still open; with the flag cleared it closes without another
    // prompt.
    if (!c.closed) {
      document->SetModified(false);
      manager->Close(document);
      Flush();
    }
  }
}

TEST_F(DocViewTest, FailedSaveOnCloseKeepsDocumentOpen) {
  auto* document = static_cast<TestDocument*>(manager->OpenDocumentFile(MakeFile("a.zq")));
  document->SetModified();
  // The answer Yes leads to a save that fails. Closing then would lose the changes, so Close
  // returns false and the document stays open and modified.
  document->failSave = true;
  boxes.QueueAnswer(IDYES);
  EXPECT_FALSE(manager->Close(document));
  Flush();
  EXPECT_EQ(book->Documents().size(), 1u);
  EXPECT_TRUE(document->IsModified());
}

TEST_F(DocViewTest, UnmodifiedDocumentClosesWithoutPrompt) {
  Document* document = manager->OpenDocumentFile(MakeFile("a.zq"));
  EXPECT_TRUE(manager->Close(document));
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DocViewTest, ClosingMainFrameAsksForEachModifiedDocument) {
  Document* a = manager->OpenDocumentFile(MakeFile("a.zq"));
  Document* b = manager->OpenDocumentFile(MakeFile("b.zq"));
  a->SetModified();
  b->SetModified();
  // Answers are used up in order: the first document gets No, the second Cancel.
  boxes.QueueAnswer(IDNO);
  boxes.QueueAnswer(IDCANCEL);
  EXPECT_FALSE(frame->close());
  EXPECT_EQ(boxes.Count(), 2u);
  // Cancel stops the whole closing: the document already answered with No stays open as well.
  EXPECT_EQ(manager->Documents().size(), 2u);

  // Resets the count, so the 2 below belongs to the second attempt alone; both documents are asked
  // about again.
  boxes.Clear();
  boxes.SetDefaultAnswer(IDNO);
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(boxes.Count(), 2u);
  Flush();
  EXPECT_TRUE(manager->Documents().empty());
}

TEST_F(DocViewTest, ClosingChildFrameClosesItsDocument) {
  Document* document = manager->OpenDocumentFile(MakeFile("a.zq"));
  ChildFrame* child = document->Frames().front();
  document->SetModified();
  boxes.QueueAnswer(IDCANCEL);
  // Closing the only frame means closing the document, so the prompt appears and Cancel keeps
  // both.
  EXPECT_FALSE(child->close());
  Flush();
  EXPECT_EQ(book->Documents().size(), 1u);

  boxes.QueueAnswer(IDNO);
  child->close();
  Flush();
  EXPECT_TRUE(book->Documents().empty());
  EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
}

TEST_F(DocViewTest, SecondFrameOnDocumentClosesWithoutPrompt) {
  Document* document = manager->OpenDocumentFile(MakeFile("a.zq"));
  // The frame comes from the other template but shows the same document, so the document now has
  // two frames and two views.
  ChildFrame* second = links->CreateNewFrame(document);
  links->InitialUpdateFrame(second, document);
  ASSERT_EQ(document->Frames().size(), 2u);
  // The numbers appear only while a document has more than one frame; after the second is closed,
  // the title is "a.zq" again.
  EXPECT_EQ(document->Frames()[0]->windowTitle(), QStringLiteral("a.zq:1"));
  EXPECT_EQ(second->windowTitle(), QStringLiteral("a.zq:2"));
  EXPECT_EQ(frame->ActiveChild(), second);
  EXPECT_EQ(frame->ActiveDocument(), document);
  // Set so that a prompt would show up if closing one of two frames asked for it. The other frame
  // keeps the document open, so nothing can be lost.
  document->SetModified();

  EXPECT_TRUE(second->close());
  Flush();
  EXPECT_EQ(boxes.Count(), 0u);
  EXPECT_EQ(document->Views().size(), 1u);
  EXPECT_EQ(document->Frames()[0]->windowTitle(), QStringLiteral("a.zq"));
  EXPECT_EQ(frame->ActiveDocument(), document);
}

TEST_F(DocViewTest, SaveAllSavesOnlyModifiedDocuments) {
  auto* a = static_cast<TestDocument*>(manager->OpenDocumentFile(MakeFile("a.zq")));
  auto* b = static_cast<TestDocument*>(manager->OpenDocumentFile(MakeFile("b.zq")));
  b->SetModified();
  EXPECT_TRUE(manager->SaveAll());
  EXPECT_TRUE(a->saves.empty());
  ASSERT_EQ(b->saves.size(), 1u);
  EXPECT_FALSE(b->IsModified());
  // SaveAll writes named documents to their paths without asking first.
  EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DocViewTest, ModifiedFlagSignalsChangesOnly) {
  Document* document = manager->OnFileNew();
  std::vector<bool> changes;
  QObject::connect(document, &Document::modifiedChanged, [&](bool m) { changes.push_back(m); });
  document->SetModified();
  document->SetModified();
  document->SetModified(false);
  // Three calls give two signals: the second call sets a value that is already there.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(DocViewTest, RecentFilesKeepSixNewestInTheirFile) {
  const std::string profile = dir.filePath(QStringLiteral("Corvella.ini")).toStdString();
  manager->SetRecentFiles(std::make_unique<RecentFileList>(profile, 6));
  std::vector<QString> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(MakeFile(QStringLiteral("b%1.zq").arg(i)));
  for (const QString& path : paths) {
    Document* document = manager->OpenDocumentFile(path);
    ASSERT_NE(document, nullptr);
    // Closed each time, so that opening the fifth file again below really opens it and does not
    // just activate a window.
    manager->Close(document);
    Flush();
  }
  // Reopening an entry moves it to the top.
  manager->Close(manager->OpenDocumentFile(paths[4]));
  Flush();

  // After the loop the list runs from b7 down to b2, with b0 and b1 pushed out by the limit of
  // six. Opening b4 again moves it to the front and leaves the others in order: 4, 7, 6, 5, 3, 2.
  const std::vector<QString> expected = {paths[4], paths[7], paths[6],
                                         paths[5], paths[3], paths[2]};
  EXPECT_EQ(manager->RecentFiles()->Entries(), expected);
  for (size_t i = 0; i < expected.size(); ++i) {
    // Keys in the file count from 1, entries in memory from 0.
    EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File" + std::to_string(i + 1), ""),
              expected[i].toStdString());
  }
  // The default comes back, so no seventh key was written.
  EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File7", "none"), "none");

  // A second list on the same file shows that the order survives through the file and not only in
  // memory.
  RecentFileList reloaded(profile, 6);
  reloaded.Load();
  EXPECT_EQ(reloaded.Entries(), expected);
  EXPECT_EQ(reloaded.MenuText(0), QStringLiteral("&1 b4.zq"));

  // The recent-file commands show the entries; a vanished file leaves the list.
  CommandRouter& router = frame->Router();
  QAction* first = router.AddCommand(kIdFileRecent1);
  // The commands have consecutive ids, so this one is the seventh; with six entries it has nothing
  // to show and is hidden.
  QAction* seventh = router.AddCommand(kIdFileRecent1 + 6);
  router.UpdateAll();
  EXPECT_EQ(first->text(), QStringLiteral("&1 b4.zq"));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(seventh->isVisible());
  QFile::remove(paths[7]);
  // Entry 1 is b7, whose file was just removed. The failed open drops it from the list, so five
  // remain and b6 moves up to its place.
  EXPECT_EQ(manager->OpenRecentFile(1), nullptr);
  EXPECT_EQ(manager->RecentFiles()->Entries().size(), 5u);
  EXPECT_EQ(manager->RecentFiles()->Entries()[1], paths[6]);
}

// The list's file holds code-page text: a name beyond ASCII is stored in it
// and opens again; one the code page cannot hold is not listed at all.
TEST_F(DocViewTest, RecentFilesNamedBeyondAsciiAreStoredAsCodePageText) {
  const std::string profile = dir.filePath(QStringLiteral("Corvella.ini")).toStdString();
  manager->SetRecentFiles(std::make_unique<RecentFileList>(profile, 6));
  const QString german = MakeFile(QStringLiteral("größe.zq"));
  const QString japanese = MakeFile(QStringLiteral("日本.zq"));
  for (const QString& path : {german, japanese}) {
    Document* document = manager->OpenDocumentFile(path);
    ASSERT_NE(document, nullptr);
    manager->Close(document);
    Flush();
  }
  // The Japanese name opened without trouble above; it is only left out of the list.
  EXPECT_EQ(manager->RecentFiles()->Entries(), std::vector<QString>{german});
  EXPECT_EQ(ReadProfileString(profile, "Recent File List", "File1", ""),
            platform::ui::ToAnsi(german));
  RecentFileList reloaded(profile, 6);
  reloaded.Load();
  EXPECT_EQ(reloaded.Entries(), std::vector<QString>{german});
  // The file is found again only if the stored text turns back into the same name.
  EXPECT_NE(manager->OpenRecentFile(0), nullptr);
}

TEST_F(DocViewTest, ActiveDocumentStaysWhileToolWindowHasFocus) {
  Document* a = manager->OpenDocumentFile(MakeFile("a.zq"));
  Document* b = manager->OpenDocumentFile(MakeFile("b.zq"));
  ASSERT_EQ(frame->ActiveDocument(), b);
  frame->ActivateChild(a->Frames().front());
  ASSERT_EQ(frame->ActiveDocument(), a);
  auto* viewA = static_cast<TestView*>(a->FirstView());
  auto* viewB = static_cast<TestView*>(b->FirstView());
  // Activated when it was opened, deactivated when the first document came to the front, and
  // nothing more.
  EXPECT_EQ(viewB->activations, (std::vector<bool>{true, false}));
  EXPECT_EQ(viewA->activations.back(), true);

  QWidget tool;
  frame->AdoptToolWindow(&tool);
  EXPECT_EQ(tool.parentWidget(), frame.get());
  EXPECT_TRUE(tool.windowFlags().testFlag(Qt::Tool));
  tool.show();
  tool.activateWindow();
  // Sets the active window within Qt directly, since the request above depends on the window
  // system.
  QApplication::setActiveWindow(&tool);
  QCoreApplication::processEvents();
  // Makes sure that the tool really is active; otherwise the next two checks would prove nothing.
  EXPECT_EQ(QApplication::activeWindow(), &tool);
  EXPECT_EQ(frame->ActiveDocument(), a);
  EXPECT_EQ(frame->ActiveChild(), a->Frames().front());

  // Closing the active document makes the other one active.
  manager->Close(a);
  Flush();
  EXPECT_EQ(frame->ActiveDocument(), b);
  // The tool lives on the stack, while a parent deletes its children, so it leaves the frame
  // before the test ends.
  tool.setParent(nullptr);
}

TEST_F(DocViewTest, CommandsRouteFromViewToFrameAndUpdateEnabling) {
  CommandRouter& router = frame->Router();
  QAction* save =
      router.AddCommand(kIdFileSave, QStringLiteral("&Save"), {QKeySequence(Qt::CTRL | Qt::Key_S)});
  QAction* viewOnly = router.AddCommand(32774, QStringLiteral("Delete"));
  QAction* unhandled = router.AddCommand(32816, QStringLiteral("Verify"));
  EXPECT_EQ(CommandRouter::CommandIdOf(save), kIdFileSave);
  EXPECT_EQ(save->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));

  int frameRuns = 0;
  // The frame handles the same id as the view will below, to show which of the two gets the
  // command.
  frame->Commands().On(32774, [&] { ++frameRuns; });
  router.UpdateAll();
  // No document: Save has no handler; the frame handles 32774.
  EXPECT_FALSE(save->isEnabled());
  EXPECT_TRUE(viewOnly->isEnabled());
  EXPECT_FALSE(unhandled->isEnabled());

  Document* document = manager->OpenDocumentFile(MakeFile("a.zq"));
  int viewRuns = 0;
  bool selection = false;
  // The view comes before the frame in the route. While it reports the command as disabled,
  // Execute returns false and does not fall back to the frame's handler.
  document->FirstView()->Commands().On(
      32774, [&] { ++viewRuns; }, [&](CommandState& state) { state.enabled = selection; });
  document->Commands().OnUpdate(
      kIdFileSave, [document](CommandState& s) { s.enabled = document->IsModified(); });
  router.UpdateAll();
  EXPECT_FALSE(save->isEnabled());
  EXPECT_FALSE(viewOnly->isEnabled());
  EXPECT_FALSE(router.Execute(32774));

  selection = true;
  document->SetModified();
  // A changed state reaches the actions only with an update pass; without this call both would
  // still be disabled.
  router.UpdateAll();
  EXPECT_TRUE(save->isEnabled());
  EXPECT_TRUE(viewOnly->isEnabled());
  viewOnly->trigger();
  EXPECT_EQ(viewRuns, 1);
  EXPECT_EQ(frameRuns, 0);
  // Neither the view, the document nor the frame has a handler for this id, so there is nothing to
  // run.
  EXPECT_FALSE(router.Execute(32816));
}

TEST_F(DocViewTest, WindowMenuListsChildFramesAndActivatesThem) {
  QMenu menu;
  frame->SetWindowMenu(&menu);
  EXPECT_FALSE(frame->Router().Action(kIdWindowCascade)->isEnabled());
  Document* a = manager->OpenDocumentFile(MakeFile("a.zq"));
  manager->OpenDocumentFile(MakeFile("b.zq"));
  // Sent by hand in place of opening the menu; the list of windows is checked as it stands after
  // this signal.
  emit menu.aboutToShow();
  QStringList entries;
  QAction* first = nullptr;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    entries.append(action->text());
    if (action->text() == QStringLiteral("&1 a.zq")) first = action;
  }
  EXPECT_EQ(entries, (QStringList{"&Cascade", "&Tile", "&Arrange Icons", "&1 a.zq", "&2 b.zq"}));
  EXPECT_TRUE(frame->Router().Action(kIdWindowCascade)->isEnabled());
  ASSERT_NE(first, nullptr);
  // The second document was opened last and is the active one, so the entry of the first has no
  // check mark.
  EXPECT_FALSE(first->isChecked());
  first->trigger();
  EXPECT_EQ(frame->ActiveDocument(), a);
}

TEST_F(DocViewTest, UpdatePassRunsBeforeMenuOpens) {
  CommandRouter& router = frame->Router();
  QAction* action = router.AddCommand(32805, QStringLiteral("Search"));
  bool enabled = false;
  frame->Commands().On(
      32805, [] {},
      [&](CommandState& s) {
        s.enabled = enabled;
        s.checked = true;
      });
  QMenu menu;
  menu.addAction(action);
  // Ties an update pass to the opening of this menu.
  router.WatchMenu(&menu);
  router.UpdateAll();
  EXPECT_FALSE(action->isEnabled());
  // No UpdateAll follows this change, so the action can become enabled only through the signal of
  // the menu.
  enabled = true;
  emit menu.aboutToShow();
  EXPECT_TRUE(action->isEnabled());
  EXPECT_TRUE(action->isChecked());
}

}  // namespace
}  // namespace platform::ui
