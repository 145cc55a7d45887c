// What a Chromium page offers beside itself, as CEF hands it to its
// handlers: editing, finding, PDF, file inputs, context menus, downloads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "HttpTestServer.h"
#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "windowless_cef.h"

namespace {

using ondrel::testing::HttpTestServer;
using ondrel::testing::pumpUntil;
using ondrel::testing::readFile;
using ondrel::testing::RecordingRenderHandler;
using ondrel::testing::TempDir;

// One object stands as the client and, through getters that return this, as the handlers it
// implements; only the render handler is separate. Callbacks append to |events| in the order they
// come, and a test either compares that list whole or looks one entry up with heard(). Where a
// test has set a std::function hook, the hook's answer becomes the handler's answer; with no hook
// the handler returns false and leaves the matter to CEF.
class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefLoadHandler,
               public CefDialogHandler,
               public CefContextMenuHandler,
               public CefFindHandler,
               public CefDownloadHandler,
               public CefDisplayHandler,
               public CefJSDialogHandler {
 public:
  explicit Client(CefRefPtr<RecordingRenderHandler> render) : render(render) {}
  CefRefPtr<RecordingRenderHandler> render;
  // Set by OnAfterCreated and dropped by OnBeforeClose, so a null here is what tests wait for to
  // know that a close has run to its end. It holds one browser at a time.
  CefRefPtr<CefBrowser> browser;
  // Counts finished main-frame loads. It is not reset by a navigation, so a waiter notes the value
  // before it starts one and waits for a greater one.
  int loads = 0;
  // Read at each call of GetDownloadHandler, so a test can take the download handler away while
  // its browser is open; CanDownload and the others below it are then not reached.
  bool downloads = true;
  bool can_download = true;  // CanDownload's answer.

  // What each handler does, set by a test.
  std::function<bool(FileDialogMode,
                     const std::vector<CefString>&,
                     const std::vector<CefString>&,
                     const std::vector<CefString>&,
                     const CefString&,
                     CefRefPtr<CefFileDialogCallback>)>
      onFileDialog;
  // A hook that returns true has taken the menu over and answers the callback with Continue or
  // Cancel. Returning false leaves the menu to CEF.
  std::function<bool(CefRefPtr<CefContextMenuParams>,
                     CefRefPtr<CefMenuModel>,
                     CefRefPtr<CefRunContextMenuCallback>)>
      runContextMenu;
  std::function<
      bool(CefRefPtr<CefDownloadItem>, const CefString&, CefRefPtr<CefBeforeDownloadCallback>)>
      onBeforeDownload;
  // Runs at the end of OnDownloadUpdated, once the event is recorded and |last_received| is set,
  // so a hook and the waits that follow it see the same update.
  std::function<void(CefRefPtr<CefDownloadItem>, CefRefPtr<CefDownloadItemCallback>)>
      onDownloadUpdated;
  // Grows until a test clears it. Tests that compare the whole list clear it just before the part
  // they examine; load() does not do it for them.
  std::vector<std::string> events;

  // CefClient methods:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return render; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefFindHandler> GetFindHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return downloads ? this : nullptr; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return jsDialogs ? this : nullptr; }
  // Off unless a test turns it on: GetJSDialogHandler then gives null, and a before-unload prompt
  // never reaches OnBeforeUnloadDialog.
  bool jsDialogs = false;

  // CefLifeSpanHandler methods:
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  // False lets CEF go on with the close, which ends in OnBeforeClose. True would leave the closing
  // to this client, and whoever waits for |browser| to become null would wait in vain.
  bool DoClose(CefRefPtr<CefBrowser>) override {
    events.push_back("DoClose");
    return false;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    events.push_back("OnBeforeClose");
    // CEF wants its browser references released by the time of this callback, so the client's own
    // goes here. A test that still needs the object afterwards holds a reference itself.
    browser = nullptr;
  }

  // CefJSDialogHandler methods: a before-unload dialog waits in |leaving|.
  bool OnJSDialog(CefRefPtr<CefBrowser>,
                  const CefString&,
                  JSDialogType,
                  const CefString&,
                  const CefString&,
                  CefRefPtr<CefJSDialogCallback>,
                  bool&) override {
    // False hands alert, confirm and prompt dialogs back to CEF; only the before-unload dialog is
    // taken over.
    return false;
  }
  // Returns true without answering, which leaves the page hanging in its prompt until a test takes
  // |leaving| and calls Continue on it: true leaves the page, false stays.
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>,
                            const CefString& text,
                            bool is_reload,
                            CefRefPtr<CefJSDialogCallback> callback) override {
    events.push_back("OnBeforeUnloadDialog");
    leaving_asked.push_back({text.ToString(), is_reload});
    leaving = callback;
    return true;
  }
  // Tests take this with std::exchange, which puts null in its place. Were the answered callback
  // left here, the next wait for a non-null |leaving| would end at once on the old one.
  CefRefPtr<CefJSDialogCallback> leaving;
  std::vector<std::pair<std::string, bool>> leaving_asked;  // Text, is_reload.

  // CefDisplayHandler methods:
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& changed) override {
    title = changed.ToString();
  }
  // The way page scripts report back: they set document.title and titled() waits for it here. The
  // value stays through a navigation until another title comes, so a test that expects the same
  // title twice has to change or clear it in between.
  std::string title;

  // CefLoadHandler methods:
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override {
    // Subframes are left out, or a frame's load could end a wait meant for the whole page.
    if (frame->IsMain())
      ++loads;
  }
  void OnLoadError(CefRefPtr<CefBrowser>,
                   CefRefPtr<CefFrame>,
                   ErrorCode code,
                   const CefString&,
                   const CefString& url) override {
    // Errors of any frame come through here unfiltered; the hook decides by code and address which
    // one it is after.
    if (onLoadError)
      onLoadError(code, url.ToString());
  }
  std::function<void(ErrorCode, const std::string&)> onLoadError;

  // CefDialogHandler methods:
  bool OnFileDialog(CefRefPtr<CefBrowser>,
                    FileDialogMode mode,
                    const CefString&,
                    const CefString& default_file_path,
                    const std::vector<CefString>& filters,
                    const std::vector<CefString>& extensions,
                    const std::vector<CefString>& descriptions,
                    CefRefPtr<CefFileDialogCallback> callback) override {
    // Recorded before the hook is asked, so a declined request is in the list too. The mode is
    // written as its number: an open dialog is 0, one for several files 1, a save dialog 3.
    events.push_back("OnFileDialog " + std::to_string(mode));
    // The hook is tested first because calling an empty std::function throws. With none set the
    // answer is false, and CEF goes on towards its own dialog.
    return onFileDialog &&
           onFileDialog(mode, filters, extensions, descriptions, default_file_path, callback);
  }

  // CefContextMenuHandler methods:
  bool RunContextMenu(CefRefPtr<CefBrowser>,
                      CefRefPtr<CefFrame>,
                      CefRefPtr<CefContextMenuParams> params,
                      CefRefPtr<CefMenuModel> model,
                      CefRefPtr<CefRunContextMenuCallback> callback) override {
    events.push_back("RunContextMenu");
    return runContextMenu && runContextMenu(params, model, callback);
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser>,
                            CefRefPtr<CefFrame>,
                            CefRefPtr<CefContextMenuParams>,
                            int command_id,
                            EventFlags) override {
    events.push_back("OnContextMenuCommand " + std::to_string(command_id));
    // False lets CEF carry out the chosen command itself; the context menu test depends on this
    // for Select All to change the field.
    return false;
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override {
    // The context menu test waits for this entry after a choice as well as after a cancel, and
    // expects the entry of a chosen command to be in the list by then.
    events.push_back("OnContextMenuDismissed");
  }

  // CefFindHandler methods:
  void OnFindResult(CefRefPtr<CefBrowser>,
                    int identifier,
                    int count,
                    const CefRect& rect,
                    int active,
                    bool final_update) override {
    // CEF passes the rectangle before the active match, while Found holds its three ints first.
    // The braces fill by position, so this order follows the struct and not the parameters.
    found.push_back({identifier, count, active, rect, final_update});
  }
  // |identifier| is the number of the Find request being answered, counted from 1 in a browser.
  // |active| is the place of the selected match, also from 1, and 0 when nothing matches.
  struct Found {
    int identifier, count, active;
    CefRect rect;
    bool final_update;
  };
  std::vector<Found> found;

  // CefDownloadHandler methods:
  bool CanDownload(CefRefPtr<CefBrowser>,
                   const CefString& url,
                   const CefString& request_method) override {
    events.push_back("CanDownload " + request_method.ToString() + " " + url.ToString());
    // False ends the matter here: OnBeforeDownload is not asked and no update follows.
    return can_download;
  }
  // True means that the hook took the download and will give it a path through the callback, at
  // once or later; until then the download has no file chosen. False leaves it to CEF's default
  // handling.
  bool OnBeforeDownload(CefRefPtr<CefBrowser>,
                        CefRefPtr<CefDownloadItem> item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    events.push_back("OnBeforeDownload " + suggested_name.ToString());
    return onBeforeDownload && onBeforeDownload(item, suggested_name, callback);
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser>,
                         CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override {
    // Each update adds exactly one entry. Complete, canceled and interrupted are picked out first,
    // and what is left counts as progress, so a download usually adds several progress entries
    // before its last one. How many depends on timing, which is why the tests with larger files
    // look up the final entry instead of comparing the list.
    if (item->IsComplete())
      events.push_back("complete " + item->GetFullPath().ToString());
    else if (item->IsCanceled())
      events.push_back("canceled");
    else if (item->IsInterrupted())
      events.push_back("interrupted " + std::to_string(item->GetInterruptReason()));
    else
      events.push_back("progress " + item->GetFullPath().ToString());
    last_received = item->GetReceivedBytes();
    if (onDownloadUpdated)
      onDownloadUpdated(item, callback);
  }
  // Keeps the count of the last download told of, even once another has begun. A wait for the
  // first bytes of a new download therefore also checks a callback variable that was null before
  // it.
  int64_t last_received = 0;

  // Compares whole entries, not beginnings: a search for a completed download has to carry the
  // full path it was saved at.
  bool heard(const std::string& event) const {
    return std::find(events.begin(), events.end(), event) != events.end();
  }

 private:
  // Gives the class the one reference count that all its handler bases share, so any CefRefPtr to
  // any of them keeps the whole client alive.
  IMPLEMENT_REFCOUNTING(Client);
};

// CEF is started and shut down around every test, with one windowless browser open when the body
// begins. A body may close that browser and open another with the same client; TearDown copes with
// either state.
class ToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_test::StartWindowlessCef(dir));
    client = new Client(new RecordingRenderHandler());
    ASSERT_TRUE(standin_test::OpenWindowless(client, "about:blank"));
    // Waits for the first page's load as well as for the browser. If about:blank were still
    // loading, its end could be counted as the end of the test's first load().
    ASSERT_TRUE(pumpUntil([&] { return client->browser && client->loads > 0; }));
  }
  // The order matters. The close is forced so that a page's before-unload handler can't hold it
  // up; pumping lets OnBeforeClose drop the browser; then the client goes, and only then may
  // CefShutdown run, which needs every browser closed and its references released.
  void TearDown() override {
    if (client->browser)
      client->browser->GetHost()->CloseBrowser(true);
    pumpUntil([&] { return !client->browser; });
    client = nullptr;
    CefShutdown();
  }

  void load(const std::string& url) {
    // Taken before the navigation starts, so that a quick load isn't missed. Addresses that turn
    // into downloads are given to LoadURL directly instead, as those are waited for by their
    // events.
    const int before = client->loads;
    client->browser->GetMainFrame()->LoadURL(url);
    ASSERT_TRUE(pumpUntil([&] { return client->loads > before; }));
  }
  // Sends a press and then a release at the same point, the third argument of SendMouseClickEvent
  // being whether the button goes up. To the page this is a real user's gesture, which file
  // choosers, pickers and before-unload prompts require and which a script's own click() would not
  // provide.
  void click(int x, int y, cef_mouse_button_type_t button = MBT_LEFT) {
    CefMouseEvent event;
    event.x = x;
    event.y = y;
    event.modifiers =
        button == MBT_RIGHT ? EVENTFLAG_RIGHT_MOUSE_BUTTON : EVENTFLAG_LEFT_MOUSE_BUTTON;
    client->browser->GetHost()->SendMouseClickEvent(event, button, false, 1);
    client->browser->GetHost()->SendMouseClickEvent(event, button, true, 1);
  }
  // Whether the page comes to be titled |wanted|.
  bool titled(const std::string& wanted) {
    // The whole title has to match, and one that is already there passes at once. The result is
    // returned so that a caller can stop on it with ASSERT_TRUE or go on with EXPECT_TRUE; the
    // failure added here shows the title that was found instead.
    const bool came = pumpUntil([&] { return client->title == wanted; });
    if (!came)
      ADD_FAILURE() << "the title is \"" << client->title << "\", not \"" << wanted << "\"";
    return came;
  }

  // Given to CEF at its start, and the place where tests find its debug.log beside the files they
  // make.
  TempDir dir;
  CefRefPtr<Client> client;
};

TEST_F(ToolsTest, FindCountsStepsAndWrapsThroughTheMatches) {
  load("data:text/html,<p>one Fox</p><p>two fox</p><p>three FOX</p><p>four</p>");
  CefRefPtr<CefBrowserHost> host = client->browser->GetHost();
  // One Find request and what its result has to say: the first four fields are the arguments, the
  // last two the expected numbers.
  struct Step {
    const char* text;
    bool forward, match_case, find_next;
    int count, active;
  };
  // Without regard to case "fox" matches three times. The first request selects match 1, the next
  // two go to 2 and 3, and the fourth goes past the end back to 1. With case regarded only "two
  // fox" is left, so it is match 1 of 1, and a text that isn't there gives 0 and 0.
  const Step steps[] = {{"fox", true, false, false, 3, 1}, {"fox", true, false, true, 3, 2},
                        {"fox", true, false, true, 3, 3},  {"fox", true, false, true, 3, 1},
                        {"fox", false, true, false, 1, 1}, {"nothing", true, false, false, 0, 0}};
  for (const Step& step : steps) {
    // Serves twice: the wait is for one result more than this, and as each request here gets one
    // result, it also gives the expected identifier. The first step has 0 results before it and
    // expects identifier 1.
    const size_t before = client->found.size();
    host->Find(step.text, step.forward, step.match_case, step.find_next);
    ASSERT_TRUE(pumpUntil([&] { return client->found.size() == before + 1; })) << step.text;
    EXPECT_EQ(client->found.back().count, step.count) << before;
    EXPECT_EQ(client->found.back().active, step.active) << before;
    EXPECT_EQ(client->found.back().identifier, static_cast<int>(before) + 1);
    EXPECT_TRUE(client->found.back().final_update);
  }
  // These two results are the first "Fox" and the second one, a paragraph lower, so the rectangles
  // must have a size and follow each other down the page.
  EXPECT_GT(client->found[0].rect.width, 0);
  EXPECT_LT(client->found[0].rect.y, client->found[1].rect.y);  // Further down the page.

  // As Chromium: a find overtaken by the next is not told; after a stop,
  // the next find is.
  host->Find("one", true, false, false);
  host->Find("two", true, false, false);
  // The six steps above used identifiers 1 to 6. "one" takes 7 and is overtaken, so the seventh
  // result to arrive is that of "two" and carries 8.
  ASSERT_TRUE(pumpUntil([&] { return client->found.size() == 7; }));
  EXPECT_EQ(client->found.back().identifier, 8);
  host->Find("three", true, false, false);
  host->StopFinding(false);
  host->Find("four", true, false, false);
  // "three" took identifier 9 and was stopped before its result, so the eighth result belongs to
  // "four", with 10.
  ASSERT_TRUE(pumpUntil([&] { return client->found.size() == 8; }));
  EXPECT_EQ(client->found.back().identifier, 10);
  EXPECT_EQ(client->found.back().count, 1);

  // The same search again finds nothing new, and no find is made of it: the
  // next match is the next request.
  host->Find("four", true, false, false);
  host->Find("four", true, false, true);
  ASSERT_TRUE(pumpUntil([&] { return client->found.size() == 9; }));
  // Had the repeated search been given a number, this would be 12. It gets none, so the step to
  // the next match follows 10 directly.
  EXPECT_EQ(client->found.back().identifier, 11);
}

TEST_F(ToolsTest, EditingCommandsSelectCopyAndPasteThroughTheClipboard) {
  load(
      "data:text/html,<input id=a value=copied><textarea id=b></textarea>"
      "<script>b.onpaste = e => document.title = 'pasted ' + e.clipboardData.getData('text')"
      "</script>");
  // The browser's focus reaches the page on a way of its own: the field is
  // focused once the page has it.
  client->browser->GetHost()->SetFocus(true);
  CefRefPtr<CefFrame> frame = client->browser->GetMainFrame();
  frame->ExecuteJavaScript(
      "const go = () => { a.focus(); document.title = 'focused'; };"
      "document.hasFocus() ? go() : addEventListener('focus', go, {once: true})",
      "", 0);
  ASSERT_TRUE(titled("focused"));
  // Editing commands act on whatever has the focus. That is the field |a|, so its whole value,
  // "copied", goes to the clipboard.
  frame->SelectAll();
  frame->Copy();
  frame->ExecuteJavaScript("b.focus()", "", 0);
  // No wait is needed after the script that moves the focus: the frame's scripts and commands are
  // carried out in the order they were sent, so the paste finds |b| focused.
  frame->Paste();
  EXPECT_TRUE(titled("pasted copied"));
  // The paste event comes before the text is put in, so the title it set proves only what the
  // clipboard held. Reading the value afterwards proves that the text arrived.
  frame->ExecuteJavaScript("document.title = b.value", "", 0);
  EXPECT_TRUE(titled("copied"));
  // Takes the paste back. The field is empty again, so the title is the bare prefix with nothing
  // behind it.
  frame->Undo();
  frame->ExecuteJavaScript("document.title = 'undone:' + b.value", "", 0);
  EXPECT_TRUE(titled("undone:"));
}

TEST_F(ToolsTest, APageAsPdfIsWrittenAndTold) {
  load("data:text/html,<h1>Printed</h1>");
  // Keeps the outcome for the test to look at. |done| is apart from |ok| because a failed print
  // must end the wait too.
  struct Callback : CefPdfPrintCallback {
    std::string path;
    bool ok = false;
    bool done = false;
    void OnPdfPrintFinished(const CefString& p, bool o) override {
      path = p.ToString();
      ok = o;
      done = true;
    }
    IMPLEMENT_REFCOUNTING(Callback);
  };
  CefRefPtr<Callback> printed = new Callback();
  CefPdfPrintSettings settings;
  settings.landscape = true;
  client->browser->GetHost()->PrintToPDF(dir.file("page.pdf"), settings, printed);
  ASSERT_TRUE(pumpUntil([&] { return printed->done; }, std::chrono::seconds(20)));
  EXPECT_TRUE(printed->ok);
  EXPECT_EQ(printed->path, dir.file("page.pdf"));
  // A PDF file begins with these five characters, so this tells a real document from an empty or
  // foreign file.
  EXPECT_EQ(readFile(dir.file("page.pdf")).substr(0, 5), "%PDF-");

  // Pages that are not there fail, with no path, as CEF's do.
  CefRefPtr<Callback> refused = new Callback();
  // The CefString made from the address of the field writes into the settings struct itself. The
  // page is short enough to print on one sheet, so a range from 5 to 9 selects none.
  CefString(&settings.page_ranges) = "5-9";
  client->browser->GetHost()->PrintToPDF(dir.file("none.pdf"), settings, refused);
  ASSERT_TRUE(pumpUntil([&] { return refused->done; }, std::chrono::seconds(20)));
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->path, "");
}

TEST_F(ToolsTest, FileInputsAskTheDialogHandlerInTheirModeAndTheDocumentGetsTheFiles) {
  ondrel::testing::writeFile(dir.file("a.txt"), "one");
  ondrel::testing::writeFile(dir.file("b.txt"), "two");
  load(
      "data:text/html,<body style=margin:0>"
      "<input id=one type=file accept='.txt,image/*,image/png' "
      "style='position:absolute;left:0;top:0'>"
      "<input id=many type=file multiple style='position:absolute;left:0;top:40px'>"
      "<script>for (const i of document.querySelectorAll('input')) {"
      "i.onchange = () => document.title = i.id + ' ' + [...i.files].map(f => f.name).join();"
      "i.oncancel = () => document.title = i.id + ' cancelled'; }</script>");
  // Filled by the hook for the test to compare after the click. The three lists of a request
  // belong together entry by entry.
  std::vector<std::string> filters, extensions, descriptions;
  client->onFileDialog = [&](auto mode, const auto& f, const auto& e, const auto& d, const auto&,
                             CefRefPtr<CefFileDialogCallback> callback) {
    for (const CefString& text : f)
      filters.push_back(text.ToString());
    for (const CefString& text : e)
      extensions.push_back(text.ToString());
    for (const CefString& text : d)
      descriptions.push_back(text.ToString());
    // The mode tells the two inputs apart: the plain one gets one file, the one marked multiple
    // gets two. Each answer is given before the hook returns true, so the page is not left
    // waiting.
    if (mode == FILE_DIALOG_OPEN)
      callback->Continue({dir.file("a.txt")});
    else
      callback->Continue({dir.file("a.txt"), dir.file("b.txt")});
    return true;
  };
  // The inputs lie at the left edge, 40 pixels apart, so clicks at heights 10 and 50 hit the first
  // and the second.
  click(10, 10);
  ASSERT_TRUE(pumpUntil([&] { return client->heard("OnFileDialog 0"); }));
  // Asked before the MIME types are known, as CEF asks (dialog_unittest.cc).
  EXPECT_EQ(filters, (std::vector<std::string>{".txt", "image/*", "image/png"}));
  // The wildcard has an empty entry of its own, which keeps this list in step with the filters:
  // the second extension entry belongs to the second filter.
  EXPECT_EQ(extensions, (std::vector<std::string>{".txt", "", "image/png"}));
  EXPECT_EQ(descriptions, (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(titled("one a.txt"));
  click(10, 50);
  ASSERT_TRUE(pumpUntil([&] { return client->heard("OnFileDialog 1"); }));
  EXPECT_TRUE(titled("many a.txt,b.txt"));

  // Declined, it is asked again with the types' extensions, as CEF's own
  // dialog would show them; cancelled, the input keeps its files and hears of it.
  int asked = 0;
  // Still holds the lists of the requests above, and the new hook appends to it.
  extensions.clear();
  client->onFileDialog = [&](auto, const auto&, const auto& e, const auto&, const auto&,
                             CefRefPtr<CefFileDialogCallback> callback) {
    // The first request is declined and not recorded, which makes CEF come again with the MIME
    // types resolved. That second request is the one noted and cancelled, hence the count of 2
    // below.
    if (++asked == 1)
      return false;
    for (const CefString& text : e)
      extensions.push_back(text.ToString());
    callback->Cancel();
    return true;
  };
  click(10, 10);
  // The title comes from the input's cancel event. A change event would have put file names there
  // instead.
  EXPECT_TRUE(titled("one cancelled"));
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(extensions.size(), 3u);
  EXPECT_EQ(extensions[0], ".txt");
  // The entry for the wildcard joins many extensions with semicolons. Only a piece of it is looked
  // for, so the rest of the list may differ, while the exact type beside it must give one
  // extension.
  EXPECT_NE(extensions[1].find(".png;.jpg"), std::string::npos);
  EXPECT_EQ(extensions[2], ".png");
}

TEST_F(ToolsTest, UnansweredCefsOwnFileDialogKeepsThePageWaitingAndRefusesASecond) {
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    // One address is the page with the file input; any other is answered as an attachment, which
    // turns a navigation to it into a download.
    if (path == "/page") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body =
          "<body style=margin:0><input id=one type=file style='position:absolute;top:0'>"
          "<script>one.onchange = () => document.title = 'changed';"
          "one.oncancel = () => document.title = 'cancelled';"
          "document.title = 'ready'</script>";
      return response;
    }
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"data.bin\""}};
    response.body = "data";
    return response;
  });
  load(server.url("/page"));
  ASSERT_TRUE(titled("ready"));
  // No handler answers: CEF's own dialog opens and nobody chooses.
  click(10, 10);
  // The log is the only sign of this dialog, as no handler took part in opening it. Exactly one
  // line is expected: one click, one dialog.
  ASSERT_TRUE(pumpUntil([&] {
    return ondrel::testing::linesWith(readFile(dir.file("debug.log")),
                                      "CEF's own file dialog would open here")
               .size() == 1;
  }));
  // One click gives two entries. With no hook the client declines the first request, is asked
  // again with the resolved extensions and declines that too; only then does CEF's own dialog
  // open.
  EXPECT_EQ(client->events, (std::vector<std::string>{"OnFileDialog 0", "OnFileDialog 0"}));
  // Blink keeps the page's next chooser behind the open one: nobody is asked.
  click(10, 10);
  // A download's "Save as" meanwhile is refused, as CEF refuses a second dialog.
  client->onBeforeDownload = [&](CefRefPtr<CefDownloadItem>, const CefString&,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    // True asks for a "Save as" dialog, with the path as its proposal. That request goes through
    // OnFileDialog like an input's, which is the entry with mode 3 below.
    callback->Continue(dir.file("saved.bin"), true);
    return true;
  };
  client->browser->GetMainFrame()->LoadURL(server.url("/file"));
  ASSERT_TRUE(pumpUntil([&] { return client->heard("canceled"); }));
  // The whole course in order: the input's two requests, then the download is allowed, named, asks
  // for its save dialog and is cancelled. Mode 3 is there once, not twice, and the click just
  // before left no entry at all.
  EXPECT_EQ(client->events,
            (std::vector<std::string>{"OnFileDialog 0", "OnFileDialog 0",
                                      "CanDownload GET " + server.url("/file"),
                                      "OnBeforeDownload data.bin", "OnFileDialog 3", "canceled"}));
  EXPECT_EQ(ondrel::testing::linesWith(
                readFile(dir.file("debug.log")),
                "Multiple simultaneous dialogs are not supported; canceling the file dialog")
                .size(),
            1u);
  EXPECT_EQ(client->title, "ready");  // Neither cancelled nor changed.

  // The dialog goes with its document: the next page's input asks again.
  client->events.clear();
  load(server.url("/page"));
  ASSERT_TRUE(titled("ready"));
  // Set only now, because it was the lack of a hook that kept the first dialog open above.
  client->onFileDialog = [&](auto, const auto&, const auto&, const auto&, const auto&,
                             CefRefPtr<CefFileDialogCallback> callback) {
    callback->Cancel();
    return true;
  };
  click(10, 10);
  EXPECT_TRUE(titled("cancelled"));
  EXPECT_EQ(client->events, (std::vector<std::string>{"OnFileDialog 0"}));
}

TEST_F(ToolsTest, FileSystemPickersAskTheDialogHandlerAsCefsSelectFileDialogDoes) {
  // Every address gives the same page. The pickers exist only in a secure context, and a page from
  // a data: URL, as used by other tests here, is not one.
  HttpTestServer server([&](const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body =
        "<script>let n = 0; const pickers = ["
        "() => showOpenFilePicker({types: [{description: 'Text', accept: {'text/plain': "
        "['.txt']}}, {description: 'Pictures', accept: {'image/png': ['.png']}}]}),"
        "() => showOpenFilePicker({multiple: true}),"
        "() => showSaveFilePicker({suggestedName: 'report.csv'}),"
        "() => showDirectoryPicker()];"
        "onclick = () => { const i = n++; pickers[i]().then(() => document.title = i + ' got',"
        "e => document.title = i + ' ' + e.name); };"
        "document.title = 'ready'</script>";
    return response;
  });
  load(server.url("/page"));
  ASSERT_TRUE(titled("ready"));
  // Without a user's gesture Chromium refuses it itself: nobody is asked.
  client->browser->GetMainFrame()->ExecuteJavaScript(
      "showOpenFilePicker().catch(e => document.title = 'refused ' + e.name)", "", 0);
  ASSERT_TRUE(titled("refused SecurityError"));
  EXPECT_TRUE(client->events.empty());

  // A dialog request written down in plain values. The defaulted comparison lets the list of
  // requests be checked against the expected one in a single EXPECT_EQ.
  struct Asked {
    int mode;
    std::string path;
    std::vector<std::string> filters, extensions, descriptions;
    bool operator==(const Asked&) const = default;
  };
  std::vector<Asked> asked;
  const auto texts = [](const std::vector<CefString>& list) {
    std::vector<std::string> out;
    for (const CefString& text : list)
      out.push_back(text.ToString());
    return out;
  };
  client->onFileDialog = [&](auto mode, const auto& f, const auto& e, const auto& d,
                             const CefString& path, CefRefPtr<CefFileDialogCallback> callback) {
    // Added before the size is tested, so requests 1 and 3 are answered with a file and 2 and 4
    // are cancelled. The page sees an AbortError for all four.
    asked.push_back({mode, path.ToString(), texts(f), texts(e), texts(d)});
    // Chosen or not, headless Chromium can hand the page no file: a cancel.
    if (asked.size() % 2)
      callback->Continue({dir.file("a.txt")});
    else
      callback->Cancel();
    return true;
  };
  // Each click is a fresh gesture and starts the next picker, as the page's own counter goes up
  // with it. That number leads the title, so the AbortError of one round can't satisfy the wait of
  // the next: round 0 waits for "0 AbortError", round 1 for "1 AbortError".
  for (int i = 0; i < 4; ++i) {
    click(10, 10);
    ASSERT_TRUE(titled(std::to_string(i) + " AbortError"));
  }
  // A folder's SELECT_FOLDER is not a type CEF maps: an open dialog, nothing else.
  EXPECT_EQ(asked,
            (std::vector<Asked>{
                {FILE_DIALOG_OPEN, "", {".txt", ".png"}, {".txt", ".png"}, {"Text", "Pictures"}},
                {FILE_DIALOG_OPEN_MULTIPLE, "", {}, {}, {}},
                {FILE_DIALOG_SAVE, "report.csv", {}, {}, {}},
                {FILE_DIALOG_OPEN, "", {}, {}, {}},
            }));
}

TEST_F(ToolsTest, AClosePutsThePagesBeforeUnloadHandlerFirstAndAForcedOneEndsAnyway) {
  const std::string page =
      "data:text/html,<script>onbeforeunload = e => { e.preventDefault(); "
      "e.returnValue = 'unsaved'; }; onclick = () => document.title = 'touched';</script>";
  // A leave prompt needs the page's user to have done something.
  const auto touch = [&] {
    load(page);
    // The second use of touch() would otherwise find "touched" still here from the first and go on
    // before the new click had reached the page.
    client->title.clear();
    click(10, 10);
    ASSERT_TRUE(titled("touched"));
    // Whatever loading and clicking recorded goes, so the lists compared below hold only what the
    // close brought about.
    client->events.clear();
  };
  client->jsDialogs = true;
  touch();
  // A reference of the test's own, so the same object can be asked whether it is still valid after
  // the refused close, whatever the client's member holds.
  CefRefPtr<CefBrowser> browser = client->browser;
  // Unforced, so the page's answer decides whether the close goes through.
  browser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(pumpUntil([&] { return client->leaving != nullptr; }));
  // Staying calls the close off: the browser lives on, and its page.
  std::exchange(client->leaving, nullptr)->Continue(false, "");
  browser->GetMainFrame()->ExecuteJavaScript("document.title = 'stayed'", "", 0);
  ASSERT_TRUE(titled("stayed"));
  EXPECT_TRUE(browser->IsValid());
  // With no DoClose in the list, the close was called off at the prompt and got no further.
  EXPECT_EQ(client->events, (std::vector<std::string>{"OnBeforeUnloadDialog"}));

  // Forced while the page asks, it ends whatever the answer.
  client->events.clear();
  browser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(pumpUntil([&] { return client->leaving != nullptr; }));
  // The prompt is still open at this point. The second, forced call takes the decision away from
  // the page, so the "stay" given next no longer counts.
  browser->GetHost()->CloseBrowser(true);
  std::exchange(client->leaving, nullptr)->Continue(false, "");
  ASSERT_TRUE(pumpUntil([&] { return !client->browser; }, std::chrono::seconds(20)));
  EXPECT_EQ(client->events,
            (std::vector<std::string>{"OnBeforeUnloadDialog", "DoClose", "OnBeforeClose"}));

  // Without a dialog handler CEF leaves the page without asking.
  client->jsDialogs = false;
  // The loads of the first browser are still counted, and with them the wait below would end as
  // soon as the new browser existed, before its page had loaded.
  client->loads = 0;
  ASSERT_TRUE(standin_test::OpenWindowless(client, "about:blank"));
  ASSERT_TRUE(pumpUntil([&] { return client->browser && client->loads > 0; }));
  touch();
  client->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return !client->browser; }, std::chrono::seconds(20)));
  // No OnBeforeUnloadDialog here. The log line checked next shows that the prompt did come up and
  // was dropped for want of a dialog to show it; its count covers the whole test, so the prompts
  // the handler took above left no such line.
  EXPECT_EQ(client->events, (std::vector<std::string>{"DoClose", "OnBeforeClose"}));
  EXPECT_EQ(ondrel::testing::linesWith(readFile(dir.file("debug.log")),
                                       "Default dialog implementation requires a parent window "
                                       "handle; canceling the JS dialog")
                .size(),
            1u);
}

TEST_F(ToolsTest, ABeforeUnloadDialogHasCefsTextAndSaysWhetherAReloadAsks) {
  client->jsDialogs = true;
  load(
      "data:text/html,<script>onbeforeunload = e => { e.preventDefault(); "
      "e.returnValue = 'unsaved'; }; onclick = () => document.title = 'touched';</script>");
  // Needed by the functions below, as the client's own reference goes away when the last of them
  // closes the browser.
  CefRefPtr<CefBrowser> browser = client->browser;
  // Each asks; staying keeps the page for the next.
  const std::vector<std::pair<std::string, std::function<void()>>> askers = {
      {"the program's reload", [&] { browser->Reload(); }},
      {"the program's load", [&] { browser->GetMainFrame()->LoadURL("data:text/html,next"); }},
      {"the page's reload",
       [&] { browser->GetMainFrame()->ExecuteJavaScript("location.reload()", "", 0); }},
      {"the program's reload ignoring the cache", [&] { browser->ReloadIgnoreCache(); }},
      {"a close", [&] { browser->GetHost()->CloseBrowser(false); }},
  };
  for (const auto& [name, ask] : askers) {
    SCOPED_TRACE(name);
    // Chromium lets a page ask again only after its user did something more.
    browser->GetMainFrame()->ExecuteJavaScript("document.title = 'idle'", "", 0);
    // Puts another title in place of the last round's "touched", or the wait after the click would
    // be over before the click arrived.
    ASSERT_TRUE(titled("idle"));
    click(10, 10);
    ASSERT_TRUE(titled("touched"));
    ask();
    ASSERT_TRUE(pumpUntil([&] { return client->leaving != nullptr; }));
    // Staying, but leaving at the close.
    std::exchange(client->leaving, nullptr)->Continue(name == "a close", "");
  }
  // The close is last in the list because it is the one answered with "leave"; after it there is
  // no page left to ask.
  ASSERT_TRUE(pumpUntil([&] { return !client->browser; }));
  const std::string text = "Is it OK to leave/reload this page?";
  // The flags follow the order of the askers: the program's reload, the page's own and the one
  // that ignores the cache say true, while a load of another address and a close say false.
  EXPECT_EQ(client->leaving_asked,
            (std::vector<std::pair<std::string, bool>>{
                {text, true}, {text, false}, {text, true}, {text, true}, {text, false}}));
}

TEST_F(ToolsTest, AContextMenuShowsCefsItemsAndCarriesOutTheChosenCommand) {
  load(
      "data:text/html,<body style=margin:0><a href='https://a.test/x' "
      "style='position:absolute;left:0;top:0;width:100px;height:20px'>link</a>"
      "<input id=f value=field style='position:absolute;left:0;top:40px'>"
      "<div id=n oncontextmenu='event.preventDefault()' "
      "style='position:absolute;left:0;top:80px;width:50px;height:20px'>no menu</div>");
  client->browser->GetHost()->SetFocus(true);
  std::string link;
  std::vector<int> items;
  int flags = 0;
  // Stands for "choose nothing" and makes the hook cancel. It is no command of the menu, though
  // GetCommandIdAt gives the same number for a separator.
  int chosen = -1;
  client->runContextMenu = [&](CefRefPtr<CefContextMenuParams> params,
                               CefRefPtr<CefMenuModel> model,
                               CefRefPtr<CefRunContextMenuCallback> callback) {
    link = params->GetLinkUrl().ToString();
    flags = params->GetTypeFlags();
    // The hook runs once for each menu, and the list must show the latest one only.
    items.clear();
    for (size_t i = 0; i < model->GetCount(); ++i)
      items.push_back(model->GetCommandIdAt(i));
    if (chosen == -1)
      callback->Cancel();
    else
      callback->Continue(chosen, EVENTFLAG_NONE);
    return true;
  };
  click(10, 10, MBT_RIGHT);
  ASSERT_TRUE(pumpUntil([&] { return client->heard("OnContextMenuDismissed"); }));
  EXPECT_EQ(link, "https://a.test/x");
  EXPECT_EQ(flags, CM_TYPEFLAG_PAGE | CM_TYPEFLAG_LINK);
  // The -1 is the separator between the navigation commands and the page's.
  EXPECT_EQ(items, (std::vector<int>{MENU_ID_BACK, MENU_ID_FORWARD, -1, MENU_ID_PRINT,
                                     MENU_ID_VIEW_SOURCE}));

  // A cancelled menu is dismissed without any command being sent.
  EXPECT_FALSE(client->heard("OnContextMenuCommand -1"));
  client->events.clear();
  chosen = MENU_ID_SELECT_ALL;
  click(10, 50, MBT_RIGHT);
  ASSERT_TRUE(pumpUntil([&] { return client->heard("OnContextMenuDismissed"); }));
  // The second click lands on the text field, so the menu is that of an editable element, and its
  // first item is Undo instead of Back.
  EXPECT_EQ(flags, CM_TYPEFLAG_PAGE | CM_TYPEFLAG_EDITABLE);
  EXPECT_EQ(items.front(), MENU_ID_UNDO);
  // 117 is the number of MENU_ID_SELECT_ALL, the command the hook chose.
  EXPECT_TRUE(client->heard("OnContextMenuCommand 117"));
  client->browser->GetMainFrame()->ExecuteJavaScript(
      "document.title = f.selectionStart + '-' + f.selectionEnd", "", 0);
  // The field holds "field", five characters, so a selection of everything runs from 0 to 5. The
  // command thus took effect and was not merely reported.
  EXPECT_TRUE(titled("0-5"));

  // A page that prevents the menu gets none.
  client->events.clear();
  click(10, 90, MBT_RIGHT);
  // That something did not happen can't be waited for. This script is sent after the click, so
  // once its title arrives the page has dealt with the click, and a menu would have been asked
  // for.
  client->browser->GetMainFrame()->ExecuteJavaScript("document.title = 'after'", "", 0);
  EXPECT_TRUE(titled("after"));
  EXPECT_FALSE(client->heard("RunContextMenu"));
}

TEST_F(ToolsTest, ADownloadIsAskedForTellsItsProgressAndLandsWhereTheHandlerSaid) {
  const std::string content(300 * 1024, 'd');
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    if (path == "/page") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<title>page</title>";
      return response;
    }
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"data.bin\""}};
    response.body = content;
    // Only the second address takes range requests and holds its answer back in pieces of 64 KB;
    // the 300 KB make five of them, the last one short. The first address sends everything at
    // once.
    response.ranges = path == "/paused";
    response.gated_piece = path == "/paused" ? 64 * 1024 : 0;
    return response;
  });
  const std::string saved = dir.file("sub/saved.bin");
  client->onBeforeDownload = [&](CefRefPtr<CefDownloadItem>, const CefString&,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    // False saves to this path without a dialog. The test doesn't create the "sub" folder itself.
    callback->Continue(saved, false);
    return true;
  };
  load(server.url("/page"));
  client->browser->GetMainFrame()->LoadURL(server.url("/whole"));
  ASSERT_TRUE(pumpUntil([&] { return client->heard("complete " + saved); }));
  EXPECT_TRUE(client->heard("OnBeforeDownload data.bin"));
  EXPECT_EQ(readFile(saved), content);

  // Paused and resumed, the rest is asked for from where it stopped. The
  // server lets the rest go only then: before, Chromium could have it all
  // before the pause reached it.
  std::filesystem::remove(saved);
  // Both downloads are saved to the same path, so the old "complete" entry would end the next wait
  // before anything had come.
  client->events.clear();
  CefRefPtr<CefDownloadItemCallback> control;
  client->onDownloadUpdated = [&](CefRefPtr<CefDownloadItem>,
                                  CefRefPtr<CefDownloadItemCallback> callback) {
    control = callback;
  };
  client->browser->GetMainFrame()->LoadURL(server.url("/paused"));
  // Some bytes must have arrived before the pause, or the resumed request would have nothing to
  // continue from and would not ask for a range.
  ASSERT_TRUE(pumpUntil([&] { return control && client->last_received > 0; }));
  control->Pause();
  control->Resume();
  // Far more than the pieces that are left, so nothing holds the resumed answer back.
  server.release(100);
  ASSERT_TRUE(
      pumpUntil([&] { return client->heard("complete " + saved); }, std::chrono::seconds(20)));
  EXPECT_EQ(readFile(saved), content);
  const std::vector<std::string> ranges = server.rangesAsked("/paused");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "");
  // Searching backwards from position 0 can only match at the very beginning, so this asks whether
  // the header starts with "bytes=". The first request had no such header at all.
  EXPECT_EQ(ranges[1].rfind("bytes=", 0), 0u);

  // The rest cut short on its way is an interruption, never a whole file.
  // A server of its own: no piece let go above is left to let this one go.
  HttpTestServer cutting([&](const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"data.bin\""}};
    response.body = content;
    response.ranges = true;
    response.gated_piece = 64 * 1024;
    response.cut_range_after = 1000;
    return response;
  });
  std::filesystem::remove(saved);
  client->events.clear();
  // |last_received| still holds the size of the finished download, so only a new callback shows
  // that this download has begun to report.
  control = nullptr;
  client->browser->GetMainFrame()->LoadURL(cutting.url("/cut"));
  ASSERT_TRUE(pumpUntil([&] { return control && client->last_received > 0; }));
  control->Pause();
  control->Resume();
  ASSERT_TRUE(pumpUntil(
      [&] {
        return client->heard("interrupted " +
                             std::to_string(CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED));
      },
      std::chrono::seconds(20)))
      << ::testing::PrintToString(client->events);
  // The first request and the one for the rest: a cut connection isn't followed by a third
  // attempt.
  EXPECT_EQ(cutting.rangesAsked("/cut").size(), 2u);
  EXPECT_FALSE(client->heard("complete " + saved));
  // An interrupted download leaves nothing under the name the handler chose, so whoever finds a
  // file there has a whole one.
  EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(ToolsTest, AResumedDownloadTheServerSendsWholeAgainRestartsFromNoneAtAPositiveRate) {
  // 160 pieces of 16 KB make a file of 2,621,440 bytes. Each piece is filled with the next letter
  // of the alphabet, so a file put together from the old part and a misplaced new one would not
  // equal the content.
  constexpr int kPieces = 160;
  constexpr size_t kPiece = 16 * 1024;
  std::string content;
  for (int i = 0; i < kPieces; ++i)
    content += std::string(kPiece, static_cast<char>('a' + i % 26));
  HttpTestServer server([&](const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"data.bin\""}};
    response.body = content;
    response.gated_piece = kPiece;  // And no ranges: each answer is the whole file.
    return response;
  });
  const std::string saved = dir.file("saved.bin");
  client->onBeforeDownload = [&](CefRefPtr<CefDownloadItem>, const CefString&,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    callback->Continue(saved, false);
    return true;
  };
  // What one update said, kept in order so that the whole course can be checked after the download
  // has finished.
  struct Told {
    int64_t received, speed;
  };
  std::vector<Told> told;
  CefRefPtr<CefDownloadItemCallback> control;
  // Whatever ends the test, the handler leaves what it writes to before they go.
  struct Forget {
    // A failed ASSERT returns from the test early, and TearDown then still pumps messages with the
    // same client. This object is declared after |told| and |control|, so it is destroyed before
    // them and takes away the hook that writes to them.
    Client& client;
    ~Forget() { client.onDownloadUpdated = nullptr; }
  } forget{*client};
  client->onDownloadUpdated = [&](CefRefPtr<CefDownloadItem> item,
                                  CefRefPtr<CefDownloadItemCallback> callback) {
    control = callback;
    told.push_back({item->GetReceivedBytes(), item->GetCurrentSpeed()});
  };
  client->browser->GetMainFrame()->LoadURL(server.url("/file"));
  // Three quarters of the file, 120 pieces. One piece comes without being released, so 119 are let
  // go, and the wait is for 120 times 16,384, or 1,966,080 bytes.
  constexpr int kBefore = kPieces * 3 / 4;
  server.release(kBefore - 1);
  ASSERT_TRUE(
      pumpUntil([&] { return control && client->last_received >= kBefore * int64_t(kPiece); }));
  // Pausing brings an update of its own. The test waits for it, so that |paused_at| marks a point
  // after the pause was noted and what follows belongs to the resumed download.
  const size_t before_pause = told.size();
  control->Pause();
  ASSERT_TRUE(pumpUntil([&] { return told.size() > before_pause; }));
  const size_t paused_at = told.size();
  control->Resume();
  // The whole file comes again: the restart is told, from none.
  ASSERT_TRUE(pumpUntil([&] {
    // Only updates after the pause are searched, because the first request may have begun with a
    // count of 0 as well.
    return std::any_of(told.begin() + paused_at, told.end(),
                       [](const Told& update) { return update.received == 0; });
  })) << "told after the pause: "
      << told.size() - paused_at << ", the last " << told.back().received;
  server.release(2 * kPieces);  // Enough for the paused answer's rest too.
  ASSERT_TRUE(
      pumpUntil([&] { return client->heard("complete " + saved); }, std::chrono::seconds(20)));
  // The part received before the pause must be gone from the file, not followed by the second
  // answer.
  EXPECT_EQ(readFile(saved), content);
  EXPECT_EQ(server.rangesAsked("/file").size(), 2u);
  // Never backwards after that, never at a negative rate.
  bool restarted = false;
  // The speed is checked in every update, the order only after the first 0 past the pause.
  // |restarted| is set after the comparison, so the fall to 0 is not itself taken for a step back:
  // with 1,966,080, 0, 16,384 only the last is compared, with 0.
  int64_t last = 0;
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_GE(told[i].speed, 0) << "update " << i;
    if (i < paused_at)
      continue;
    if (restarted) {
      EXPECT_GE(told[i].received, last) << "update " << i;
    }
    restarted = restarted || told[i].received == 0;
    last = told[i].received;
  }
}

// A home of the test's own: what Chrome saves goes to its Downloads folder.
class ToolsAtHomeTest : public ToolsTest {
 protected:
  void SetUp() override {
    // Before CEF starts, while this is the process's one thread.
    setenv("HOME", home.path().c_str(), 1);
    // The last argument replaces a value that is already set, so the real user's configuration
    // isn't used.
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    // Comes last because CEF and Chrome work out their folders from the environment as they start.
    ToolsTest::SetUp();
  }
  // Lists the Downloads folder by name. The error code keeps a folder that doesn't exist from
  // throwing and gives an empty list instead; sorting is needed since a directory's entries come
  // in no fixed order.
  std::vector<std::string> saved() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home.file("Downloads"), error))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Made with the fixture object, before SetUp runs, so its path is there to be put into the
  // environment.
  TempDir home;
};

TEST_F(ToolsAtHomeTest, ADownloadNobodyTakesIsChromesToSaveInTheDownloadsFolder) {
  const std::string content(40 * 1024, 'c');
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    if (path == "/page") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<title>page</title>";
      return response;
    }
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"data.bin\""}};
    response.body = content;
    return response;
  });
  load(server.url("/page"));
  struct Case {
    const char* name;
    bool handler;       // CEF gets one.
    bool can_download;  // Its answer.
    // Everything in the folder once this case is over, sorted. The cases build on each other: the
    // first leaves "data.bin", the second adds "data (1).bin" as the name is taken, and the
    // refused one adds nothing, so their order can't be changed.
    std::vector<std::string> saved;
  };
  // CEF 134 asks CanDownload of every download a page starts; what passes
  // and no OnBeforeDownload takes is Chrome's: saved under its name, made
  // unique, with no word to anybody but a handler's updates.
  const Case cases[] = {
      {"none", false, true, {"data.bin"}},
      {"leaves-it", true, true, {"data (1).bin", "data.bin"}},
      {"refuses", true, false, {"data (1).bin", "data.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client->downloads = c.handler;
    client->can_download = c.can_download;
    client->events.clear();
    // The case's name is the address, so the CanDownload entry shows which download was asked
    // about.
    client->browser->GetMainFrame()->LoadURL(server.url(std::string("/") + c.name));
    if (c.handler && !c.can_download) {
      // Refused, nothing begins: a page after it loads, and nothing came.
      ASSERT_TRUE(pumpUntil([&] { return !client->events.empty(); }));
      // The load gives a download that was wrongly let through the time to show up in the list or
      // the folder.
      load(server.url("/page"));
      EXPECT_EQ(client->events,
                std::vector<std::string>{"CanDownload GET " + server.url("/refuses")});
    } else if (c.handler) {
      // The handler that left it to CEF hears Chrome's file.
      ASSERT_TRUE(pumpUntil(
          [&] { return client->heard("complete " + home.file("Downloads/data (1).bin")); }));
      EXPECT_TRUE(client->heard("OnBeforeDownload data.bin"));
    } else {
      // Without a handler no event will ever come, so the folder itself is watched until its names
      // are the expected ones.
      ASSERT_TRUE(pumpUntil([&] { return saved() == c.saved; }))
          << ::testing::PrintToString(saved());
      EXPECT_EQ(client->events, std::vector<std::string>{});
    }
    EXPECT_EQ(saved(), c.saved);
  }
  // Both files are whole, so the second download neither wrote over the first nor was cut short.
  EXPECT_EQ(readFile(home.file("Downloads/data.bin")), content);
  EXPECT_EQ(readFile(home.file("Downloads/data (1).bin")), content);
}

TEST_F(ToolsTest, AnUnansweredDownloadWaitsUntoldAndItsSaveDialogCancelledEndsIt) {
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    if (path == "/page") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<title>page</title>";
      return response;
    }
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"small.bin\""}};
    response.body = "small";
    return response;
  });
  load(server.url("/page"));
  CefRefPtr<CefBeforeDownloadCallback> kept;
  client->onBeforeDownload = [&](CefRefPtr<CefDownloadItem>, const CefString&,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    // Kept without an answer. Returning true still claims the download, so it waits for its path
    // for as long as the test likes.
    kept = callback;
    return true;
  };
  client->browser->GetMainFrame()->LoadURL(server.url("/small"));
  ASSERT_TRUE(pumpUntil([&] { return kept != nullptr; }));
  // Whole meanwhile, it is not told: CEF tells a download whose file is
  // not chosen only as its bytes come.
  load(server.url("/page"));
  // The list ends with the question: neither progress nor completion was told while the other page
  // loaded.
  EXPECT_EQ(client->events, (std::vector<std::string>{"CanDownload GET " + server.url("/small"),
                                                      "OnBeforeDownload small.bin"}));

  // A "Save as" that chooses nothing cancels it at once, before CEF gave a
  // callback of its own to cancel it with.
  std::string asked_at;
  client->onFileDialog = [&](CefDialogHandler::FileDialogMode mode, const std::vector<CefString>&,
                             const std::vector<CefString>&, const std::vector<CefString>&,
                             const CefString& default_path,
                             CefRefPtr<CefFileDialogCallback> callback) {
    EXPECT_EQ(mode, FILE_DIALOG_SAVE);
    asked_at = default_path.ToString();
    callback->Cancel();
    return true;
  };
  // True asks for the dialog, which proposes this same path. The hook cancels it, so the path is
  // only ever a proposal and no file comes of it.
  kept->Continue("/proc/standin-test-cancelled", true);
  ASSERT_TRUE(pumpUntil([&] { return client->heard("canceled"); }));
  EXPECT_EQ(asked_at, "/proc/standin-test-cancelled");
  EXPECT_EQ(client->events.back(), "canceled");
}

// CEF goes on with a download whose browser has gone, untold
// (download_manager_delegate_impl.cc OnBrowserDestroyed), and, with no
// browser to ask, saves it at the path given instead of asking
// (ChooseDownloadPath): a path nothing can be written to ends it.
TEST_F(ToolsTest, ADownloadContinuedAfterItsBrowserClosedIsSavedWhereSaidWithoutADialog) {
  // The body names the address it was asked for, so the saved text shows which request it came
  // from.
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"late.bin\""}};
    response.body = "saved after the close of " + path;
    return response;
  });
  CefRefPtr<CefBeforeDownloadCallback> kept;
  client->onBeforeDownload = [&](CefRefPtr<CefDownloadItem>, const CefString&,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    kept = callback;
    return true;
  };
  bool dialog = false;
  client->onFileDialog = [&](CefDialogHandler::FileDialogMode, const std::vector<CefString>&,
                             const std::vector<CefString>&, const std::vector<CefString>&,
                             const CefString&, CefRefPtr<CefFileDialogCallback> callback) {
    dialog = true;
    callback->Cancel();
    return true;
  };
  client->browser->GetMainFrame()->LoadURL(server.url("/late"));
  ASSERT_TRUE(pumpUntil([&] { return kept != nullptr; }));
  // The download has been claimed but has no path yet, and its callback outlives the browser.
  client->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return !client->browser; }));
  // Drops the entries of the close, so that anything in the list at the end would have come from
  // the download after it.
  client->events.clear();
  const std::string saved = dir.file("late/saved.bin");
  // A dialog is asked for here as well, but the browser to show it is gone; |dialog| staying false
  // shows that the request was passed over and the path taken as it is.
  kept->Continue(saved, true);
  // No update will come for this download, so the finished file is the only thing to wait for.
  ASSERT_TRUE(pumpUntil([&] { return readFile(saved) == "saved after the close of /late"; }));
  EXPECT_FALSE(dialog);
  EXPECT_EQ(client->events, std::vector<std::string>{});
}

// CEF finds the browser of a download as Chromium creates it
// (download_manager_delegate_impl.cc OnDownloadCreated): one whose browser
// has gone by then is rejected, untold, and nothing is saved. The stand-in
// begins a download at Chromium's first word of its progress, which may come
// after the browser's close.
TEST_F(ToolsAtHomeTest, ADownloadWhoseBrowserClosedBeforeItBeganIsRejected) {
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"late.bin\""}};
    response.body = path;
    return response;
  });
  // Taken and never answered when it begins in time: nothing is saved either way.
  std::vector<CefRefPtr<CefBeforeDownloadCallback>> kept;
  client->onBeforeDownload = [&](CefRefPtr<CefDownloadItem>, const CefString&,
                                 CefRefPtr<CefBeforeDownloadCallback> callback) {
    // Holding the callbacks keeps each claimed download waiting for a path through all the rounds.
    kept.push_back(callback);
    return true;
  };
  // Whether the download or the close gets there first can differ from run to run. Several rounds
  // give both orders a chance, and either is accepted below.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // An address of its own for each round keeps a late error from an earlier one from closing the
    // wrong browser.
    const std::string url = server.url("/late" + std::to_string(round));
    // The navigation gives way to the download: the browser closes then.
    client->onLoadError = [&](CefLoadHandler::ErrorCode code, const std::string& failed) {
      if (code == ERR_ABORTED && failed == url)
        client->browser->GetHost()->CloseBrowser(true);
    };
    client->events.clear();
    client->browser->GetMainFrame()->LoadURL(url);
    // The close is started from inside OnLoadError, not here, to bring it as near as possible to
    // the moment the download begins.
    ASSERT_TRUE(pumpUntil([&] { return !client->browser; }));
    // A browser opened after it loads a page: the download had its turn.
    client->onLoadError = nullptr;
    // The same client serves every round, so its |browser| now becomes the new one, and TearDown
    // finds the last of them open.
    ASSERT_TRUE(standin_test::OpenWindowless(client, "about:blank"));
    const int before = client->loads;
    ASSERT_TRUE(pumpUntil([&] { return client->browser && client->loads > before; }));
    // Nothing was asked once it had closed: the download, if it came in
    // time, was asked before the close's own DoClose and OnBeforeClose.
    const std::vector<std::string> closed = {"DoClose", "OnBeforeClose"};
    const std::vector<std::string> asked = {"CanDownload GET " + url, "OnBeforeDownload late.bin",
                                            "DoClose", "OnBeforeClose"};
    // The full lists are compared, so a question that came between or after the two close entries
    // fails the test, as does a CanDownload without its OnBeforeDownload.
    EXPECT_TRUE(client->events == closed || client->events == asked)
        << ::testing::PrintToString(client->events);
  }
  // Covers all the rounds at once: a rejected download has no file, and one that was claimed never
  // got a path.
  EXPECT_EQ(saved(), std::vector<std::string>{});
}

}  // namespace
