// What a browser offers beside its page, through the host over pipes:
// downloads, file inputs, context menus, editing, finding and PDFs.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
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

// A file system of |bytes| at |folder| (made), for as long as this lives:
// unmounted when it goes, also after a failure. Mounting needs root.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& folder, size_t bytes) : folder(folder) {
    std::filesystem::create_directories(folder);
    const std::string options = "size=" + std::to_string(bytes);
    mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                      options.c_str()) == 0;
    if (!mounted)
      why = std::strerror(errno);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  // Room is made: the file system holds |bytes| from now on.
  bool grow(size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV | MS_NOEXEC,
                   options.c_str()) == 0;
  }
  ~SmallFileSystem() {
    // Detached at once, even while a writer still holds a file open there.
    if (mounted)
      ::umount2(folder.c_str(), MNT_DETACH);
  }

  const std::string folder;
  bool mounted = false;
  std::string why;  // When not.
};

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

TEST_F(HostToolsTest, ADownloadToAFullDiskStopsAtOnceForWantOfSpaceAndLeavesNothing) {
  // More than the disk holds comes at once, and the rest only on a release
  // that never comes: nothing but a prompt failure ends the download.
  constexpr size_t kDisk = 2 << 20;
  const std::string content(4 * kDisk, 'z');
  HttpTestServer server([&](const std::string& path) {
    HttpTestServer::Response response;
    if (path == "/") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<title>start</title>";
      return response;
    }
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"big.bin\""}};
    response.body = content;
    response.gated_piece = kDisk + kDisk / 2;
    return response;
  });
  SmallFileSystem disk(files.file("disk"), kDisk);
  struct Case {
    std::string name;
    std::string target;
  };
  std::vector<Case> cases;
  if (disk.mounted)
    cases.push_back({"a file system of 2 MiB", disk.folder + "/big.bin"});
  else
    std::cerr << "no file system of 2 MiB (" << disk.why << "): /dev/full alone is full\n";
  // A device that takes no byte, ever: it is never removed, either.
  cases.push_back({"/dev/full", "/dev/full"});

  // The last few updates, for a failure's message.
  const auto latest = [&] {
    const auto told = eventsOf(peer, "browser_onDownloadUpdated_d");
    return ::testing::PrintToString(
        std::vector<std::string>(told.end() - std::min<size_t>(told.size(), 4), told.end()));
  };
  create("d", server.url("/"));
  peer.command("browser_subscribe_d", "nav,download");
  titled("d", "start");
  std::string first;  // The download on the file system.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    peer.command("browser_load-url_d", server.url("/big-" + std::to_string(&c - &cases[0])));
    const auto start = event("browser_onDownloadStart_d");
    ASSERT_TRUE(start);
    const std::string id = fieldsOf(start->payload, 5)[0];
    if (first.empty())
      first = id;
    EXPECT_FALSE(peer.command("browser_download-reply_d", id + ",save|" + c.target).error);
    const auto interrupted = peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onDownloadUpdated_d" &&
                 r.payload.rfind(id + "|interrupted|", 0) == 0;
        },
        30s);
    ASSERT_TRUE(interrupted) << latest();
    const auto f = fieldsOf(interrupted->payload, 8);
    EXPECT_EQ(f[6], "3") << "CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE";
    EXPECT_EQ(f[2], "0") << "what was kept";
    // Nothing was told complete, nor after the interruption.
    EXPECT_EQ(eventsOf(peer, "browser_onDownloadUpdated_d").back(),
              "browser_onDownloadUpdated_d " + interrupted->payload);
    for (const auto& told : eventsOf(peer, "browser_onDownloadUpdated_d")) {
      EXPECT_EQ(told.find(" " + id + "|complete|"), std::string::npos) << told;
    }
  }
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  if (!disk.mounted)
    return;
  EXPECT_TRUE(std::filesystem::is_empty(disk.folder));

  // Resumed with no room made, it starts over and fails again the same way:
  // again nothing kept, whatever came in before the disk was full.
  EXPECT_FALSE(peer.command("browser_download-control_d", first + ",resume").error);
  const auto again = peer.waitFor(
      [&](const Request& r) {
        return r.name == "browser_onDownloadUpdated_d" &&
               r.payload.rfind(first + "|interrupted|", 0) == 0;
      },
      30s);
  ASSERT_TRUE(again) << latest();
  const auto f = fieldsOf(again->payload, 8);
  EXPECT_EQ((std::vector<std::string>{f[2], f[5], f[6]}), (std::vector<std::string>{"0", "0", "3"}))
      << "what was kept, its percent and CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE: "
      << again->payload;
  EXPECT_TRUE(std::filesystem::is_empty(disk.folder));

  // Room made, a resume writes it again, whole, from what was kept: nothing.
  ASSERT_TRUE(disk.grow(8 * kDisk));
  EXPECT_FALSE(peer.command("browser_download-control_d", first + ",resume").error);
  server.release(100);
  const auto complete = peer.waitFor(
      [&](const Request& r) {
        return r.name == "browser_onDownloadUpdated_d" &&
               r.payload.rfind(first + "|complete|", 0) == 0;
      },
      30s);
  ASSERT_TRUE(complete) << latest();
  EXPECT_EQ(fieldsOf(complete->payload, 8)[2], std::to_string(content.size()));
  EXPECT_TRUE(readFile(disk.folder + "/big.bin") == content);
  EXPECT_EQ(server.rangesAsked("/big-0"), (std::vector<std::string>{"", "", ""}));
}

// CEF lets a download whose browser has gone run on, untold, until it shuts
// down: one still waiting for the program's answer is ended as the browser
// closes. Its bytes, held back after the first piece, are what Chromium has
// of it meanwhile: kept in the profile until then.
TEST_F(HostToolsTest, ADownloadUnansweredWhenItsBrowserClosesEndsThenAndLeavesNothing) {
  const std::string content(256 * 1024, 'w');
  HttpTestServer server([&](const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"waiting.bin\""}};
    response.body = content;
    response.gated_piece = 64 * 1024;  // The rest is never let go.
    return response;
  });
  blank("d", "download");
  const auto started = linesWith(dir.debugLog(), "Chromium started through");
  ASSERT_EQ(started.size(), 1u);
  const std::string profile = started[0].substr(started[0].find("profile ") + 8);
  const std::filesystem::path held = profile.substr(0, profile.size() - 1) + "/standin-downloads";
  const auto holds = [&] {
    std::error_code error;
    return std::filesystem::directory_iterator(held, error) !=
           std::filesystem::directory_iterator();
  };
  peer.command("browser_load-url_d", server.url("/waiting"));
  ASSERT_TRUE(event("browser_onDownloadStart_d"));
  ASSERT_TRUE(peer.answerUntil(holds, 30s));
  ASSERT_FALSE(peer.command("browserclose", "d").error);
  ASSERT_TRUE(peer.answerUntil([&] { return !holds(); }, 30s)) << held;
}

TEST_F(HostToolsTest, ADownloadsTypeIsItsResponsesHoweverItBegins) {
  HttpTestServer server([](const std::string& path) {
    HttpTestServer::Response response;
    if (path == "/") {
      response.headers = {{"Content-Type", "text/html"}};
      response.body = "<title>links</title>";
    } else if (path == "/report") {
      response.headers = {{"Content-Type", "text/csv; charset=utf-8"},
                          {"Content-Disposition", "attachment; filename=\"report.csv\""}};
      response.body = "a,b\n";
    } else if (path == "/table.csv") {
      response.headers = {{"Content-Type", "Text/CSV"}};
      response.body = "c,d\n";
    } else {
      response.headers = {{"Content-Type", "application/octet-stream"}};
      response.body = "\x01\x02";
    }
    return response;
  });
  // Each link made and clicked by script; a blob's address goes at once.
  const auto link = [](const std::string& href) {
    return "{const a = document.createElement('a'); a.href = " + href +
           "; a.download = ''; document.body.append(a); a.click(); a.remove();}";
  };
  const struct {
    const char* name;
    std::string script;
    std::string type;
  } cases[] = {
      {"a navigation to an attachment", "location = '/report'", "text/csv"},
      {"<a download> of octets", link("'/data.bin'"), "application/octet-stream"},
      {"<a download> of a table", link("'/table.csv'"), "text/csv"},
      {"<a download> of a data: URL", link("'data:text/csv;charset=utf-8,e,f'"), "text/csv"},
      {"<a download> of a blob",
       "{const u = URL.createObjectURL(new Blob(['g'], {type: 'application/x-thing'}));" +
           link("u") + " URL.revokeObjectURL(u);}",
       "application/x-thing"},
  };
  create("t", server.url("/"));
  peer.command("browser_subscribe_t", "nav,download");
  titled("t", "links");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer.command("browser_exec-js_t", c.script);
    const auto start = event("browser_onDownloadStart_t");
    ASSERT_TRUE(start);
    const auto f = fieldsOf(start->payload, 5);
    EXPECT_EQ(f[2], c.type) << start->payload;
    peer.command("browser_download-reply_t", f[0] + ",cancel");
  }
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
