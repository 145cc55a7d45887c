// Finding text in the page and printing it to PDF: the results go to the
// listener that asked, through CEF's find handler and PDF callback. CEF
// calls them on its UI thread; the embedder asks from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFINDING_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFINDING_H_

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "PageEventHandlers.h"
#include "include/cef_browser.h"
#include "include/cef_find_handler.h"

namespace ondrel {

class PageFinding : public CefFindHandler {
 public:
  explicit PageFinding(CefRefPtr<PageEventHandlers> events) : events(std::move(events)) {}

  // Finds |text| in |browser|'s page: the number of this find, from 1, that
  // the listener's onFindResult tells it answers. An empty text stops
  // finding, and is no find: 0.
  int find(CefRefPtr<CefBrowser> browser,
           const CefString& text,
           bool forward,
           bool matchCase,
           bool findNext);
  // Stops finding: the number of the last find it stops, 0 for none. A
  // result of that find or one before may still come, told before the stop
  // reached CEF; none comes after.
  int stopFinding(CefRefPtr<CefBrowser> browser, bool clearSelection);

  // Prints |browser|'s page to |path|; the listener's onPdfResult tells
  // |pdfId|'s end. A null |browser| fails it at once: it does not exist yet.
  // False, and nothing printed, while another PDF of that id is printing.
  bool printToPdf(CefRefPtr<CefBrowser> browser,
                  const std::string& pdfId,
                  const CefString& path,
                  const CefPdfPrintSettings& settings);
  // What is still printing fails: the browser is closing.
  void failPrinting();

  // CefFindHandler methods:
  void OnFindResult(CefRefPtr<CefBrowser> browser,
                    int identifier,
                    int count,
                    const CefRect& selectionRect,
                    int activeMatchOrdinal,
                    bool finalUpdate) override;

 private:
  class Printed;
  // On the UI thread, where CEF starts finding: CEF tells only the latest
  // find's results, so each result it tells answers the find started last.
  void startFind(CefRefPtr<CefBrowser> browser,
                 int number,
                 const CefString& text,
                 bool forward,
                 bool matchCase,
                 bool findNext);
  // On the UI thread: CEF's StopFinding, after which a find is new again.
  void stopOnUi(CefRefPtr<CefBrowser> browser, bool clearSelection);
  // Tells |pdfId|'s end once.
  void printed(const std::string& pdfId, bool ok, const std::string& path);

  const CefRefPtr<PageEventHandlers> events;
  std::mutex lock;
  std::map<std::string, bool> printing;  // Guarded by |lock|: the PDFs not told yet.
  // Numbered and posted under |findLock|, finds start in their numbers' order.
  std::mutex findLock;
  int findsAsked = 0;  // Guarded by |findLock|.
  // The UI thread's from here on.
  int findsStarted = 0;
  // What CEF searches for: a find of the same text and case, not for the
  // next match, finds nothing new and tells nothing (Chromium's find
  // helper), so its result is the last one again.
  CefString searched;
  bool searchedMatchCase = false;
  bool searching = false;  // Since the last find that CEF started, no stop.
  struct Result {
    int identifier;
    int count;
    CefRect rect;
    int activeMatchOrdinal;
  };
  std::optional<Result> lastResult;  // The final result of the search, once told.

  IMPLEMENT_REFCOUNTING(PageFinding);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFINDING_H_
