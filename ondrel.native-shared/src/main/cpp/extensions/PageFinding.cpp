#include "PageFinding.h"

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
    if (!printing.emplace(pdfId, true).second)
      return false;
  }
  if (!browser) {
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
  if (auto listener = events->eventListener())
    listener->onPdfResult(pdfId, ok, path);
}

void PageFinding::failPrinting() {
  std::map<std::string, bool> unfinished;
  {
    std::lock_guard<std::mutex> guard(lock);
    unfinished.swap(printing);
  }
  if (auto listener = events->eventListener()) {
    for (const auto& [pdfId, pending] : unfinished)
      listener->onPdfResult(pdfId, false, {});
  }
}

void PageFinding::OnFindResult(CefRefPtr<CefBrowser>,
                               int identifier,
                               int count,
                               const CefRect& selectionRect,
                               int activeMatchOrdinal,
                               bool finalUpdate) {
  CEF_REQUIRE_UI_THREAD();
  if (auto listener = events->eventListener())
    listener->onFindResult(identifier, count, activeMatchOrdinal, selectionRect.x, selectionRect.y,
                           selectionRect.width, selectionRect.height, finalUpdate);
}

}  // namespace ondrel
