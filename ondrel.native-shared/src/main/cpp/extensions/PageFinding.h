// Finding text in the page and printing it to PDF: the results go to the
// listener that asked, through CEF's find handler and PDF callback. CEF
// calls them on its UI thread; the embedder asks from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFINDING_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFINDING_H_

#include <map>
#include <mutex>
#include <string>

#include "PageEventHandlers.h"
#include "include/cef_browser.h"
#include "include/cef_find_handler.h"

namespace ondrel {

class PageFinding : public CefFindHandler {
 public:
  explicit PageFinding(CefRefPtr<PageEventHandlers> events) : events(std::move(events)) {}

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
  // Tells |pdfId|'s end once.
  void printed(const std::string& pdfId, bool ok, const std::string& path);

  const CefRefPtr<PageEventHandlers> events;
  std::mutex lock;
  std::map<std::string, bool> printing;  // Guarded by |lock|: the PDFs not told yet.

  IMPLEMENT_REFCOUNTING(PageFinding);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFINDING_H_
