// BrowserImpl's tools beside the page, as CEF offers them: editing
// commands, finding, printing to PDF, file dialogs, context menus and
// downloads, told to the client's handlers as CEF tells them.
#include <atomic>
#include <filesystem>
#include <fstream>

#include "browser_impl.h"
#include "context_menu.h"
#include "file_dialog_callback.h"
#include "include/cef_dialog_handler.h"
#include "include/cef_find_handler.h"
#include "log.h"
#include "probe_record.h"
#include "runtime.h"

namespace standin {
namespace {

// The extensions a MIME type of a file input stands for, as Chromium's MIME
// registry gives them, and the description of the wildcard types
// (FileSelectHelper); empty for a type the stand-in does not know.
struct MimeFiles {
  const char* type;
  const char* extensions;
  const char* description;
};

constexpr MimeFiles kMimeFiles[] = {
    {"image/*", ".png;.jpg;.jpeg;.gif;.webp;.bmp;.svg;.ico;.avif", "Image Files"},
    {"audio/*", ".mp3;.ogg;.oga;.wav;.flac;.m4a;.opus;.weba", "Audio Files"},
    {"video/*", ".mp4;.webm;.ogv;.mov;.m4v;.mpeg", "Video Files"},
    {"text/*", ".txt;.text;.csv;.html;.htm;.css;.js;.xml", ""},
    {"text/plain", ".txt;.text", ""},
    {"text/html", ".html;.htm", ""},
    {"text/csv", ".csv", ""},
    {"application/pdf", ".pdf", ""},
    {"application/json", ".json", ""},
    {"application/zip", ".zip", ""},
    {"image/png", ".png", ""},
    {"image/jpeg", ".jpg;.jpeg", ""},
    {"image/gif", ".gif", ""},
    {"image/webp", ".webp", ""},
    {"image/svg+xml", ".svg", ""},
};

// Answered once; a callback let go unanswered cancels (CefRunContextMenuCallbackImpl).
class ContextMenuCallback : public CefRunContextMenuCallback {
 public:
  explicit ContextMenuCallback(std::function<void(int command_id, cef_event_flags_t flags)> answer)
      : answer_(std::move(answer)) {}
  ~ContextMenuCallback() override { Give(-1, EVENTFLAG_NONE); }

  // The handler declined to show the menu: nothing is carried out.
  void Disconnect() { answered_ = true; }

  // CefRunContextMenuCallback methods:
  void Continue(int command_id, cef_event_flags_t event_flags) override {
    Give(command_id, event_flags);
  }
  void Cancel() override { Give(-1, EVENTFLAG_NONE); }

 private:
  void Give(int command_id, cef_event_flags_t flags) {
    if (answered_.exchange(true))
      return;
    Runtime::Get().PostUi([answer = answer_, command_id, flags] { answer(command_id, flags); });
  }

  const std::function<void(int, cef_event_flags_t)> answer_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(ContextMenuCallback);
};

// Blink's editing command for a context menu's command, or null.
const char* EditCommandOf(int command_id) {
  switch (command_id) {
    case MENU_ID_UNDO:
      return "undo";
    case MENU_ID_REDO:
      return "redo";
    case MENU_ID_CUT:
      return "cut";
    case MENU_ID_COPY:
      return "copy";
    case MENU_ID_PASTE:
      return "paste";
    case MENU_ID_PASTE_MATCH_STYLE:
      return "pasteAndMatchStyle";
    case MENU_ID_DELETE:
      return "delete";
    case MENU_ID_SELECT_ALL:
      return "selectAll";
    default:
      return nullptr;
  }
}

// CEF's settings as Page.printToPDF takes them (print_util.cc's PrintToPDF).
Json PdfOptionsOf(const CefPdfPrintSettings& settings) {
  Json options = {{"landscape", settings.landscape != 0},
                  {"printBackground", settings.print_background != 0},
                  {"preferCSSPageSize", settings.prefer_css_page_size != 0},
                  {"generateTaggedPDF", settings.generate_tagged_pdf != 0},
                  {"generateDocumentOutline", settings.generate_document_outline != 0}};
  if (settings.scale > 0)
    options["scale"] = settings.scale;
  if (settings.paper_width > 0 && settings.paper_height > 0) {
    options["paperWidth"] = settings.paper_width;
    options["paperHeight"] = settings.paper_height;
  }
  if (settings.margin_type == PDF_PRINT_MARGIN_NONE) {
    for (const char* side : {"marginTop", "marginRight", "marginBottom", "marginLeft"})
      options[side] = 0.0;
  } else if (settings.margin_type == PDF_PRINT_MARGIN_CUSTOM) {
    const std::pair<const char*, double> sides[] = {{"marginTop", settings.margin_top},
                                                    {"marginRight", settings.margin_right},
                                                    {"marginBottom", settings.margin_bottom},
                                                    {"marginLeft", settings.margin_left}};
    for (const auto& [side, inches] : sides) {
      if (inches >= 0)
        options[side] = inches;
    }
  }
  const std::string ranges = CefString(&settings.page_ranges).ToString();
  if (!ranges.empty())
    options["pageRanges"] = ranges;
  if (settings.display_header_footer) {
    options["displayHeaderFooter"] = true;
    const std::string header = CefString(&settings.header_template).ToString();
    const std::string footer = CefString(&settings.footer_template).ToString();
    if (!header.empty())
      options["headerTemplate"] = header;
    if (!footer.empty())
      options["footerTemplate"] = footer;
  }
  return options;
}

}  // namespace

void BrowserImpl::Edit(const std::string& command) {
  Queue("Edit command=" + command, [this, command] {
    if (showing_chromium_)
      chromium_->Edit(command);
  });
}

void BrowserImpl::Find(const CefString& searchText, bool forward, bool matchCase, bool findNext) {
  const std::string text = searchText.ToString();
  // At once on the UI thread, as in CEF: a result of an earlier find that
  // comes after this call is stale, and not told.
  RunOrQueue(
      "Find text=" + text + " forward=" + std::to_string(forward) +
          " matchCase=" + std::to_string(matchCase) + " findNext=" + std::to_string(findNext),
      [this, text, forward, matchCase, findNext] {
        if (text.empty()) {
          // An empty search stops the one before (CefBrowserHost::Find).
          find_stopped_ = true;
          find_text_.clear();
          if (showing_chromium_)
            chromium_->StopFinding(true);
          return;
        }
        // As Chromium's find helper: the same search again, not for the next
        // match, would find what it found, and is not made.
        if (!findNext && !find_stopped_ && text == find_text_ && matchCase == find_match_case_)
          return;
        // Request ids are the process's, as Chromium's.
        static int last_request_id = 0;
        const int identifier = ++last_request_id;
        find_id_ = identifier;
        find_text_ = text;
        find_match_case_ = matchCase;
        find_stopped_ = false;
        if (!showing_chromium_)
          return;
        CefRefPtr<BrowserImpl> self(this);
        chromium_->Find(
            text, forward, matchCase, findNext, [self, identifier](const FindResult& found) {
              // As Chromium's find helper: only the latest find, not stopped, is told.
              if (identifier != self->find_id_ || self->find_stopped_)
                return;
              CefRefPtr<CefClient> client = self->GetClient();
              CefRefPtr<CefFindHandler> handler = client ? client->GetFindHandler() : nullptr;
              if (handler && self->valid_)
                handler->OnFindResult(self, identifier, found.count, found.rect, found.active,
                                      true);
            });
      });
}

void BrowserImpl::StopFinding(bool clearSelection) {
  RunOrQueue("StopFinding clearSelection=" + std::to_string(clearSelection),
             [this, clearSelection] {
               find_stopped_ = true;
               find_text_.clear();
               if (showing_chromium_)
                 chromium_->StopFinding(clearSelection);
             });
}

void BrowserImpl::PrintToPDF(const CefString& path,
                             const CefPdfPrintSettings& settings,
                             CefRefPtr<CefPdfPrintCallback> callback) {
  const std::string file = path.ToString();
  Json options = PdfOptionsOf(settings);
  Queue("PrintToPDF path=" + file, [this, file, options, callback] {
    if (!showing_chromium_) {
      SLOG_ERROR << "PrintToPDF was not handled.";
      if (callback)
        callback->OnPdfPrintFinished(CefString(), false);
      return;
    }
    chromium_->PrintToPdf(options, [file, callback](std::string pdf, std::string error) {
      if (!error.empty() || pdf.empty()) {
        SLOG_ERROR << "PrintToPDF failed with error: " << (error.empty() ? "empty" : error);
        if (callback)
          callback->OnPdfPrintFinished(CefString(), false);
        return;
      }
      // Written off the UI thread; the callback hears of it there (SavePdfFile).
      Runtime::Get().PostIo([file, callback, pdf = std::move(pdf)] {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        out.close();
        const bool ok = static_cast<bool>(out);
        if (callback)
          Runtime::Get().PostUi([file, callback, ok] { callback->OnPdfPrintFinished(file, ok); });
      });
    });
  });
}

void BrowserImpl::OnPageFilePicker(const FileChooser& chooser) {
  // As CEF's RunSelectFile hands a ui::SelectFileDialog on
  // (file_dialog_manager.cc SelectFileToFileChooserParams): a folder picker's
  // SELECT_FOLDER is a type CEF does not map, so the handler gets an open
  // dialog with nothing else; the filters are the types with one extension,
  // and the extensions and descriptions are taken by the same index from all
  // the types, as CEF takes them.
  std::vector<CefString> filters;
  std::vector<CefString> extensions;
  std::vector<CefString> descriptions;
  cef_file_dialog_mode_t mode = chooser.folder_picker ? FILE_DIALOG_OPEN : chooser.mode;
  if (!chooser.folder_picker) {
    for (const std::vector<std::string>& type : chooser.picker_extensions) {
      if (type.size() == 1)
        filters.push_back("." + type[0]);
    }
    for (size_t i = 0; i < filters.size(); ++i) {
      std::string joined;
      for (const std::string& extension : chooser.picker_extensions[i])
        joined += (joined.empty() ? "." : ";.") + extension;
      extensions.push_back(joined);
      descriptions.push_back(chooser.picker_descriptions[i]);
    }
  }
  std::weak_ptr<ChromiumPage> page = chromium_;
  const int context = chooser.context_id;
  const int64_t id = chooser.picker_id;
  const int browser = id_;
  CefRefPtr<FileDialogCallback> callback =
      new FileDialogCallback([page, context, id, browser](std::vector<std::string> files) {
        if (!files.empty())
          SLOG_WARNING << "browser " << browser
                       << ": headless Chromium gives a page no handle for a file its picker "
                          "was given; the page sees the picker cancelled";
        if (auto alive = page.lock())
          alive->AnswerPicker(context, id);
      });
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefDialogHandler> handler = client ? client->GetDialogHandler() : nullptr;
  if (!handler ||
      !handler->OnFileDialog(this, mode, CefString(),
                             chooser.folder_picker ? std::string() : chooser.suggested_name,
                             filters, extensions, descriptions, callback.get()))
    RunNativeFileDialog(callback, true);
}

void BrowserImpl::OnPageFileChooser(const FileChooser& chooser) {
  if (chooser.picker_id != 0) {
    OnPageFilePicker(chooser);
    return;
  }
  // Blink opens one chooser at a time and queues the others behind it
  // (ChromeClientImpl::OpenFileChooser): behind CEF's own dialog, which
  // nobody answers here, they wait as long.
  if (native_file_dialog_ && native_file_dialog_->from_page)
    return;
  // As CEF asks the handler first: before the MIME types are known, a type's
  // extension is the type itself, none for a wildcard, and no description.
  std::vector<CefString> filters;
  std::vector<CefString> extensions;
  for (const std::string& type : chooser.accept) {
    filters.push_back(type);
    extensions.push_back(type.ends_with("/*") ? std::string() : type);
  }
  std::vector<CefString> descriptions(filters.size());
  std::weak_ptr<ChromiumPage> page = chromium_;
  const int node = chromium_ ? chooser.backend_node_id : 0;
  const cef_file_dialog_mode_t mode = chooser.mode;
  const FileDialogCallback::Answer answer = [page, node, mode](std::vector<std::string> files) {
    // A page's input takes one file, or one folder, unless it takes many.
    if (mode != FILE_DIALOG_OPEN_MULTIPLE && files.size() > 1)
      files.resize(1);
    if (auto alive = page.lock())
      alive->AnswerFileChooser(node, files);
  };
  CefRefPtr<FileDialogCallback> callback = new FileDialogCallback(answer);
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefDialogHandler> handler = client ? client->GetDialogHandler() : nullptr;
  if (handler && handler->OnFileDialog(this, mode, CefString(), CefString(), filters, extensions,
                                       descriptions, callback.get()))
    return;
  // Not handled: CEF asks again with the types' extensions, as its own
  // dialog would show them (a MIME type with none known is left out), with
  // a callback of its own.
  callback->Disconnect();
  callback = new FileDialogCallback(answer);
  filters.clear();
  extensions.clear();
  descriptions.clear();
  for (const std::string& type : chooser.accept) {
    if (type[0] == '.') {
      filters.push_back(type);
      extensions.push_back(type);
      descriptions.push_back(CefString());
      continue;
    }
    for (const MimeFiles& known : kMimeFiles) {
      if (type == known.type) {
        filters.push_back(type);
        extensions.push_back(known.extensions);
        descriptions.push_back(known.description);
      }
    }
  }
  if (!handler || !handler->OnFileDialog(this, mode, CefString(), CefString(), filters, extensions,
                                         descriptions, callback.get()))
    RunNativeFileDialog(callback, true);
}

void BrowserImpl::RunNativeFileDialog(CefRefPtr<FileDialogCallback> callback, bool from_page) {
  if (native_file_dialog_) {
    SLOG_ERROR << "Multiple simultaneous dialogs are not supported; canceling the file dialog";
    callback->Cancel();
    return;
  }
  SLOG_WARNING << "browser " << id_
               << ": CEF's own file dialog would open here; the stand-in shows none, so it "
                  "stays unanswered, as CEF's does while nobody chooses";
  native_file_dialog_ = NativeFileDialog{std::move(callback), from_page};
}

void BrowserImpl::OnPageDownload(DownloadStart start) {
  Runtime::Get().Downloads().Began(this, std::move(start));
}

void BrowserImpl::OnPageContextMenu(const ContextMenuInfo& info) {
  // One menu at a time (CefMenuManager::CreateContextMenu).
  if (menu_ && menu_->open)
    return;
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefContextMenuHandler> handler = client ? client->GetContextMenuHandler() : nullptr;
  if (!handler) {
    SLOG_ERROR << "Default context menu implementation is not available; canceling the menu";
    return;
  }
  CefRefPtr<MenuModel> model = MenuModel::Default(info, can_go_back_, can_go_forward_);
  CefRefPtr<ContextMenuParams> params = new ContextMenuParams(info, GetURL());
  CefRefPtr<CefFrame> frame = GetFocusedFrame();
  handler->OnBeforeContextMenu(this, frame, params.get(), model.get());
  if (model->GetCount() == 0) {
    params->Detach();
    handler->OnContextMenuDismissed(this, frame);
    return;
  }
  auto menu = std::make_shared<OpenMenu>();
  menu->info = info;
  menu->handler = handler;
  menu_ = menu;
  CefRefPtr<BrowserImpl> self(this);
  CefRefPtr<ContextMenuCallback> callback =
      new ContextMenuCallback([self, menu](int command_id, cef_event_flags_t flags) {
        if (!menu->open || !self->valid_)
          return;
        menu->open = false;
        CefRefPtr<CefFrame> frame = self->GetFocusedFrame();
        if (command_id != -1) {
          // The handler may carry the command out itself; else CEF does.
          CefRefPtr<ContextMenuParams> params = new ContextMenuParams(menu->info, self->GetURL());
          const bool handled =
              menu->handler->OnContextMenuCommand(self, frame, params.get(), command_id, flags);
          params->Detach();
          if (!handled)
            self->RunMenuCommand(command_id);
        }
        menu->handler->OnContextMenuDismissed(self, frame);
      });
  const bool shown =
      handler->RunContextMenu(this, frame, params.get(), model.get(), callback.get());
  params->Detach();
  if (!shown) {
    callback->Disconnect();
    menu->open = false;
    SLOG_ERROR << "Default context menu implementation is not available; canceling the menu";
  }
}

void BrowserImpl::RunMenuCommand(int command_id) {
  probe::RecordCall(id_, "MenuCommand command=" + std::to_string(command_id));
  if (const char* edit = EditCommandOf(command_id)) {
    if (showing_chromium_)
      chromium_->Edit(edit);
    return;
  }
  switch (command_id) {
    case MENU_ID_BACK:
      GoTo(-1);
      return;
    case MENU_ID_FORWARD:
      GoTo(1);
      return;
    case MENU_ID_RELOAD:
    case MENU_ID_RELOAD_NOCACHE:
      ReloadPage(command_id == MENU_ID_RELOAD_NOCACHE);
      return;
    case MENU_ID_STOPLOAD:
      if (showing_chromium_)
        chromium_->StopLoad();
      return;
    case MENU_ID_PRINT:
    case MENU_ID_VIEW_SOURCE:
      SLOG_WARNING << "the stand-in neither prints nor shows a page's source";
      return;
    default:
      return;  // CEF carries out no other command of its own.
  }
}

}  // namespace standin
