/*
 * Runs text searches and PDF prints for callers on any thread and tells the current listener how
 * they went. A find is numbered, then posted to the UI thread, where it either starts a search in
 * CEF or repeats the last final result. A print stays in |printing| until it finishes or the
 * browser closes, and whoever removes it there tells its end.
 */
#include "PageFinding.h"

#include "include/base/cef_callback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {

// CEF's answer to one PDF.
class PageFinding::Printed : public CefPdfPrintCallback {
 public:
  Printed(CefRefPtr<PageFinding> owner, std::string pdfId)
      : owner(std::move(owner)), pdfId(std::move(pdfId)) {}

  // CefPdfPrintCallback methods:
  void OnPdfPrintFinished(const CefString& path, bool ok) override {
    owner->printed(pdfId, ok, path.ToString());
  }

 private:
  // Keeps the PageFinding alive until CEF lets go of the callback, however late the print ends.
  const CefRefPtr<PageFinding> owner;
  const std::string pdfId;

  IMPLEMENT_REFCOUNTING(Printed);
};

bool PageFinding::printToPdf(CefRefPtr<CefBrowser> browser,
                             const std::string& pdfId,
                             const CefString& path,
                             const CefPdfPrintSettings& settings) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Entered before CEF is asked, so that a finish finds its id; only the key counts, the value
    // is never read.
    if (!printing.emplace(pdfId, true).second)
      return false;
  }
  if (!browser) {
    // Outside the block above, since printed takes the same mutex, which cannot be locked twice.
    // The listener hears of the failure before this returns.
    printed(pdfId, false, {});
    return true;
  }
  browser->GetHost()->PrintToPDF(path, settings, new Printed(this, pdfId));
  return true;
}

void PageFinding::printed(const std::string& pdfId, bool ok, const std::string& path) {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (printing.erase(pdfId) == 0)
      return;  // Told already: the browser closed before.
  }
  // Told without the lock, so the listener may print again under the same id from inside this
  // call.
  if (auto listener = events->eventListener())
    listener->onPdfResult(pdfId, ok, path);
}

void PageFinding::failPrinting() {
  std::map<std::string, bool> unfinished;
  {
    std::lock_guard<std::mutex> guard(lock);
    // Emptied in one step: a print that finishes later finds its id gone and tells nothing.
    unfinished.swap(printing);
  }
  if (auto listener = events->eventListener()) {
    for (const auto& [pdfId, pending] : unfinished)
      listener->onPdfResult(pdfId, false, {});
  }
}

int PageFinding::find(CefRefPtr<CefBrowser> browser,
                      const CefString& text,
                      bool forward,
                      bool matchCase,
                      bool findNext) {
  if (text.empty()) {
    stopFinding(browser, true);  // As CEF's Find of an empty text.
    return 0;
  }
  std::lock_guard<std::mutex> guard(findLock);
  // Counted even without a browser, though no result will come for that number.
  const int number = ++findsAsked;
  // Without a browser there is nothing to find, and maybe no CEF to post to.
  if (browser) {
    CefPostTask(TID_UI, base::BindOnce(&PageFinding::startFind, CefRefPtr<PageFinding>(this),
                                       browser, number, text, forward, matchCase, findNext));
  }
  return number;
}

int PageFinding::stopFinding(CefRefPtr<CefBrowser> browser, bool clearSelection) {
  std::lock_guard<std::mutex> guard(findLock);
  if (browser) {
    CefPostTask(TID_UI, base::BindOnce(&PageFinding::stopOnUi, CefRefPtr<PageFinding>(this),
                                       browser, clearSelection));
  }
  // Read under the lock that orders the posts: after finds 1 and 2 this gives 2, and a find 3
  // asked later also starts after the stop.
  return findsAsked;
}

void PageFinding::stopOnUi(CefRefPtr<CefBrowser> browser, bool clearSelection) {
  CEF_REQUIRE_UI_THREAD();
  // Without this, the next find of the same text would be taken for a repeat and never reach CEF.
  searching = false;
  lastResult.reset();
  browser->GetHost()->StopFinding(clearSelection);
}

void PageFinding::startFind(CefRefPtr<CefBrowser> browser,
                            int number,
                            const CefString& text,
                            bool forward,
                            bool matchCase,
                            bool findNext) {
  CEF_REQUIRE_UI_THREAD();
  // Set even when no new search starts: if find 2 repeats find 1 before its result is in, that
  // result is told as 2's.
  findsStarted = number;
  if (!browser)
    return;
  if (searching && !findNext && text == searched && matchCase == searchedMatchCase) {
    // A result still to come answers this find too; one told already is told again.
    if (auto listener = events->eventListener(); listener && lastResult) {
      const Result& r = *lastResult;
      listener->onFindResult(r.identifier, r.count, r.activeMatchOrdinal, r.rect.x, r.rect.y,
                             r.rect.width, r.rect.height, true, number);
    }
    return;
  }
  searched = text;
  searchedMatchCase = matchCase;
  searching = true;
  // The old result belongs to another search; kept, a quick repeat of the new text would be told
  // the old counts.
  lastResult.reset();
  browser->GetHost()->Find(text, forward, matchCase, findNext);
}

void PageFinding::OnFindResult(CefRefPtr<CefBrowser>,
                               int identifier,
                               int count,
                               const CefRect& selectionRect,
                               int activeMatchOrdinal,
                               bool finalUpdate) {
  CEF_REQUIRE_UI_THREAD();
  // Interim counts go to the listener too, but only a final one is kept for repeats.
  if (finalUpdate)
    lastResult = Result{identifier, count, selectionRect, activeMatchOrdinal};
  if (auto listener = events->eventListener())
    listener->onFindResult(identifier, count, activeMatchOrdinal, selectionRect.x, selectionRect.y,
                           selectionRect.width, selectionRect.height, finalUpdate, findsStarted);
}

}  // namespace ondrel
