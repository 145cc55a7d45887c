// What a browser offers beside its page, through the host over pipes:
// downloads, file inputs, context menus, editing, finding and PDFs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostChromiumFixture.h"
#include "HttpTestServer.h"

namespace {

using namespace ondrel::testing;

// The fields of an event's payload split at "|", the last |count| - 1 of them whole.
std::vector<std::string> fieldsOf(const std::string& payload, size_t count) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() + 1 < count) {
    const size_t bar = payload.find('|', start);
    if (bar == std::string::npos)
      break;
    fields.push_back(payload.substr(start, bar - start));
    start = bar + 1;
  }
  fields.push_back(payload.substr(start));
  return fields;
}

class HostToolsTest : public HostChromiumTest {
 protected:
  // Waits for the page's title to read |title|.
  void titled(const std::string& id, const std::string& title) {
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_" + id && r.payload == title; },
        30s))
        << "no title " << title << " in " << [&] {
             std::string titles;
             for (const Request& r : peer.requests) {
               if (r.name == "browser_onTitle_" + id)
                 titles += "[" + r.payload + "]";
             }
             return titles;
           }();
  }
  // A browser on about:blank with |subscriptions|, once CEF has made it.
  void blank(const std::string& id, const std::string& subscriptions) {
    create(id, "about:blank");
    ASSERT_TRUE(peer.waitForPaint(id));  // Commands before the browser exists are dropped.
    peer.command("browser_subscribe_" + id, subscriptions);
  }
  // A browser showing |html| with |subscriptions| and titles, once the
  // page's scripts have run.
  void open(const std::string& id, const std::string& html, const std::string& subscriptions) {
    blank(id, subscriptions.empty() ? "nav" : "nav," + subscriptions);
    peer.command("browser_load-url_" + id,
                 "data:text/html," + html + "<script>document.title = 'ready'</script>");
    titled(id, "ready");
  }
  std::optional<Request> event(const std::string& name, std::chrono::milliseconds timeout = 30s) {
    return peer.waitFor([&](const Request& r) { return r.name == name; }, timeout);
  }
  void rightClick(const std::string& id, int x, int y) {
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    peer.command("browser_evt-mouseclick_" + id, at + ",f,1,r");
    peer.command("browser_evt-mouseclick_" + id, at + ",t,1,r");
  }
  void click(const std::string& id, int x, int y) {
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    peer.command("browser_evt-mouseclick_" + id, at + ",f,1");
    peer.command("browser_evt-mouseclick_" + id, at + ",t,1");
  }

  TempDir files;
};

TEST_F(HostToolsTest, ADownloadIsToldAnsweredAndLandsWholeOrIsCancelledWithoutTheGroup) {
  const std::string content(200 * 1024, 'x');
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    if (path == "/" || path == "/again") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body = path == "/" ? "<title>start</title>" : "<title>again</title>";
      return response;
    }
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"report.bin\""}};
    response.body = content;
    return response;
  });
  create("d", server.url("/"));
  peer.command("browser_subscribe_d", "nav");
  titled("d", "start");

  peer.command("browser_subscribe_d", "nav,download");
  peer.command("browser_load-url_d", server.url("/asked"));
  const auto start = event("browser_onDownloadStart_d");
  ASSERT_TRUE(start);
  const auto f = fieldsOf(start->payload, 5);
  ASSERT_EQ(f.size(), 5u);
  EXPECT_EQ(f[3], "report.bin");
  EXPECT_EQ(f[4], server.url("/asked"));
  const std::string saved = files.file("saved.bin");
  EXPECT_FALSE(peer.command("browser_download-reply_d", f[0] + ",save|" + saved).error);
  const auto complete = peer.waitFor(
      [&](const Request& r) {
        return r.name == "browser_onDownloadUpdated_d" &&
               r.payload.rfind(f[0] + "|complete|", 0) == 0;
      },
      30s);
  ASSERT_TRUE(complete);
  EXPECT_EQ(fieldsOf(complete->payload, 8)[7], saved);
  EXPECT_EQ(readFile(saved), content);
  // Answered once: a second answer finds nothing waiting.
  EXPECT_EQ(peer.command("browser_download-reply_d", f[0] + ",cancel").payload,
            "no download " + f[0] + " waiting");

  // Without the group nothing is asked and nothing written: the download is cancelled.
  peer.command("browser_subscribe_d", "nav");
  peer.command("browser_load-url_d", server.url("/unasked"));
  ASSERT_TRUE(peer.answerUntil([&] { return !server.rangesAsked("/unasked").empty(); }, 30s));
  peer.command("browser_load-url_d", server.url("/again"));
  titled("d", "again");
  EXPECT_EQ(std::count_if(peer.requests.begin(), peer.requests.end(),
                          [](const Request& r) { return r.name == "browser_onDownloadStart_d"; }),
            1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
}

TEST_F(HostToolsTest, ADownloadAskedOfTheUserGoesThroughTheSaveDialog) {
  HttpTestServer server([](const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Disposition", "attachment; filename=\"notes.txt\""}};
    response.body = "saved through the dialog";
    return response;
  });
  blank("d", "download,file-dialog");
  peer.command("browser_load-url_d", server.url("/notes"));
  const auto start = event("browser_onDownloadStart_d");
  ASSERT_TRUE(start);
  const std::string id = start->payload.substr(0, start->payload.find('|'));
  peer.command("browser_download-reply_d", id + ",ask|" + files.file("suggested/notes.txt"));
  const auto dialog = event("browser_onFileDialog_d");
  ASSERT_TRUE(dialog);
  const auto f = fieldsOf(dialog->payload, 5);
  EXPECT_EQ(f[1], "save");
  EXPECT_EQ(f[3], files.file("suggested/notes.txt"));
  EXPECT_EQ(f[4], ".txt\t.txt\t\\n");
  const std::string chosen = files.file("chosen.txt");
  EXPECT_FALSE(peer.command("browser_file-dialog-reply_d", f[0] + "|" + chosen + "\\n").error);
  ASSERT_TRUE(peer.waitFor(
      [&](const Request& r) {
        return r.name == "browser_onDownloadUpdated_d" &&
               r.payload.rfind(id + "|complete|", 0) == 0;
      },
      30s));
  EXPECT_EQ(readFile(chosen), "saved through the dialog");
}

TEST_F(HostToolsTest, AFileInputAsksWithItsModeAndTypesAndThePageSeesTheAnswer) {
  writeFile(files.file("a.txt"), "one");
  writeFile(files.file("b.txt"), "two");
  open("f",
       "<body style=margin:0>"
       "<input id=one type=file accept='.txt,image/*' style='position:absolute;top:0'>"
       "<input id=many type=file multiple style='position:absolute;top:40px'>"
       "<script>for (const i of document.querySelectorAll('input')) {"
       "i.onchange = () => document.title = i.id + ':' + [...i.files].map(f => f.name);"
       "i.oncancel = () => document.title = i.id + ':cancelled'; }</script>",
       "file-dialog");

  click("f", 10, 10);
  auto dialog = event("browser_onFileDialog_f");
  ASSERT_TRUE(dialog);
  auto f = fieldsOf(dialog->payload, 5);
  EXPECT_EQ(f[1], "open");
  EXPECT_EQ(f[4].substr(0, 12), ".txt\t.txt\t\\n");
  EXPECT_NE(f[4].find("image/*\t"), std::string::npos);
  // One file for an input of one; the dialog waits on for an answer that fits.
  const Response two = peer.command("browser_file-dialog-reply_f",
                                    f[0] + "|" + files.file("a.txt") + "\\n" + files.file("b.txt"));
  EXPECT_EQ(two.payload, "file dialog " + f[0] + " takes one file");
  peer.command("browser_file-dialog-reply_f", f[0] + "|" + files.file("a.txt"));
  titled("f", "one:a.txt");

  click("f", 10, 50);
  dialog = event("browser_onFileDialog_f");
  ASSERT_TRUE(dialog);
  f = fieldsOf(dialog->payload, 5);
  EXPECT_EQ(f[1], "open-multiple");
  peer.command("browser_file-dialog-reply_f",
               f[0] + "|" + files.file("a.txt") + "\\n" + files.file("b.txt") + "\\n");
  titled("f", "many:a.txt,b.txt");

  click("f", 10, 10);
  dialog = event("browser_onFileDialog_f");
  ASSERT_TRUE(dialog);
  peer.command("browser_file-dialog-reply_f", fieldsOf(dialog->payload, 5)[0] + "|");
  titled("f", "one:cancelled");

  // Without the group CEF has no dialog handler and opens its own chooser,
  // which nobody answers here: the input waits, told nothing.
  peer.command("browser_subscribe_f", "nav");
  peer.command("browser_exec-js_f", "document.title = 'waiting'");
  titled("f", "waiting");
  click("f", 10, 10);
  ASSERT_TRUE(peer.answerUntil(
      [&] { return !linesWith(dir.debugLog(), "CEF's own file dialog would open here").empty(); },
      30s));
  peer.command("browser_exec-js_f", "document.title = 'after'");
  titled("f", "after");
  std::vector<std::string> titles;
  for (const Request& r : peer.requests) {
    if (r.name == "browser_onTitle_f")
      titles.push_back(r.payload);
  }
  EXPECT_EQ(std::vector<std::string>(titles.end() - 2, titles.end()),
            (std::vector<std::string>{"waiting", "after"}));
  EXPECT_EQ(std::count_if(peer.requests.begin(), peer.requests.end(),
                          [](const Request& r) { return r.name == "browser_onFileDialog_f"; }),
            3);
}

TEST_F(HostToolsTest, AContextMenuTellsWhatWasClickedAndRunsTheCommandChosen) {
  open("m",
       "<body style=margin:0><a href='https://a.test/page' "
       "style='position:absolute;left:0;top:0;width:100px;height:20px'>link</a>"
       "<input id=f value=field style='position:absolute;left:0;top:40px'>",
       "context-menu");
  peer.command("browser_focus_m", "t");

  rightClick("m", 10, 10);
  auto menu = event("browser_onContextMenu_m");
  ASSERT_TRUE(menu);
  auto f = fieldsOf(menu->payload, 10);
  ASSERT_EQ(f.size(), 10u);
  EXPECT_EQ(f[1], "10,10");
  EXPECT_EQ(f[2].substr(0, f[2].find(',')), "5");  // Page and link.
  EXPECT_EQ(f[3], "https://a.test/page");
  // Back to about:blank.
  EXPECT_EQ(f[9],
            "100,command,t,f,&Back\\n101,command,f,f,&Forward\\n-1,separator,t,f,\\n"
            "131,command,t,f,&Print...\\n132,command,t,f,View page &source\\n");
  EXPECT_FALSE(peer.command("browser_context-menu-reply_m", f[0] + ",cancel").error);
  EXPECT_TRUE(peer.command("browser_context-menu-reply_m", f[0] + ",cancel").error);

  rightClick("m", 10, 50);
  menu = event("browser_onContextMenu_m");
  ASSERT_TRUE(menu);
  f = fieldsOf(menu->payload, 10);
  EXPECT_EQ(f[2].substr(0, f[2].find(',')), "33");              // Page and editable.
  peer.command("browser_context-menu-reply_m", f[0] + ",117");  // Select all.
  peer.command("browser_exec-js_m", "document.title = f.selectionStart + '-' + f.selectionEnd");
  titled("m", "0-5");

  // Switched off, the group's menu still open closes, and CEF's next one is
  // told once the group is back.
  rightClick("m", 10, 10);
  menu = event("browser_onContextMenu_m");
  ASSERT_TRUE(menu);
  const std::string open = fieldsOf(menu->payload, 10)[0];
  peer.command("browser_subscribe_m", "nav");
  EXPECT_TRUE(peer.command("browser_context-menu-reply_m", open + ",cancel").error);
  peer.command("browser_subscribe_m", "nav,context-menu");
  rightClick("m", 10, 10);
  EXPECT_TRUE(event("browser_onContextMenu_m"));
}

TEST_F(HostToolsTest, EditingFindingAndPrintingWork) {
  open("e", "<p>one fox</p><p>two fox</p><input id=a value=copied><textarea id=b></textarea>", "");
  // The browser's focus reaches the page on a way of its own: the field is
  // focused once the page has it.
  peer.command("browser_focus_e", "t");
  peer.command("browser_exec-js_e",
               "const go = () => { a.focus(); document.title = 'focused'; };"
               "document.hasFocus() ? go() : addEventListener('focus', go, {once: true})");
  titled("e", "focused");
  peer.command("browser_edit_e", "select-all");
  peer.command("browser_edit_e", "copy");
  peer.command("browser_exec-js_e", "b.focus()");
  peer.command("browser_edit_e", "paste");
  peer.command("browser_exec-js_e", "document.title = 'pasted ' + b.value");
  titled("e", "pasted copied");

  // Each find is answered with its number, which its result tells.
  EXPECT_EQ(peer.command("browser_find_e", "t,f,f|fox").payload, "1");
  auto found = event("browser_onFindResult_e");
  ASSERT_TRUE(found);
  auto fields = fieldsOf(found->payload, 6);
  EXPECT_EQ(fields[1], "2");
  EXPECT_EQ(fields[2], "1");
  EXPECT_EQ(fields[5], "1");
  EXPECT_EQ(peer.command("browser_find_e", "t,f,t|fox").payload, "2");
  found = event("browser_onFindResult_e");
  ASSERT_TRUE(found);
  fields = fieldsOf(found->payload, 6);
  EXPECT_EQ(fields[2], "2");
  EXPECT_EQ(fields[4], "t");
  EXPECT_EQ(fields[5], "2");
  // A stop tells the last find it stops; an empty text stops and is no find.
  EXPECT_EQ(peer.command("browser_stop-finding_e", "f").payload, "2");
  EXPECT_EQ(peer.command("browser_find_e", "t,f,f|").payload, "");

  const std::string pdf = files.file("page.pdf");
  peer.command("browser_print-pdf_e", "p1|" + pdf + "|{\"landscape\":true,\"margins\":\"none\"}");
  const auto printed = event("browser_onPdfResult_e");
  ASSERT_TRUE(printed);
  EXPECT_EQ(printed->payload, "p1|t|" + pdf);
  EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
}

}  // namespace
