// ChromiumPage's tools beside the page: editing with the desktop's
// clipboard, finding, printing to PDF, file inputs, context menus and the
// start of downloads.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "base64.h"
#include "chromium_page.h"
#include "hidden_names.h"

#include "download_responses.h"
#include "log.h"
#include "page_scripts.h"
#include "runtime.h"

namespace standin {
namespace {

enum class ClipboardUse { kNone, kCopy, kPaste };

// Blink's key bindings on Linux (editing_behavior.cc) that reach the clipboard.
ClipboardUse ClipboardUseOf(int windows_key_code, uint32_t modifiers) {
  const uint32_t held = modifiers & (EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN |
                                     EVENTFLAG_ALT_DOWN | EVENTFLAG_COMMAND_DOWN);
  constexpr int kInsert = 0x2D, kDelete = 0x2E, kC = 0x43, kV = 0x56, kX = 0x58;
  if (held == EVENTFLAG_CONTROL_DOWN &&
      (windows_key_code == kC || windows_key_code == kX || windows_key_code == kInsert))
    return ClipboardUse::kCopy;
  if (held == EVENTFLAG_SHIFT_DOWN && windows_key_code == kDelete)
    return ClipboardUse::kCopy;
  if ((held == EVENTFLAG_CONTROL_DOWN || held == (EVENTFLAG_CONTROL_DOWN | EVENTFLAG_SHIFT_DOWN)) &&
      windows_key_code == kV)
    return ClipboardUse::kPaste;
  if (held == EVENTFLAG_SHIFT_DOWN && windows_key_code == kInsert)
    return ClipboardUse::kPaste;
  return ClipboardUse::kNone;
}

std::string JsonText(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> AcceptList(const std::string& accept) {
  std::vector<std::string> types;
  size_t start = 0;
  while (start <= accept.size()) {
    const size_t comma = std::min(accept.find(',', start), accept.size());
    std::string type = accept.substr(start, comma - start);
    type.erase(0, type.find_first_not_of(" \t"));
    type.erase(type.find_last_not_of(" \t") + 1);
    for (char& c : type)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // As Blink takes them: a MIME type or an extension with its dot.
    if (!type.empty() && (type[0] == '.' || type.find('/') != std::string::npos))
      types.push_back(type);
    start = comma + 1;
  }
  return types;
}

}  // namespace

bool ChromiumPage::UsesClipboard(cef_key_event_type_t type,
                                 int windows_key_code,
                                 uint32_t modifiers,
                                 bool before) {
  if (type != KEYEVENT_RAWKEYDOWN && type != KEYEVENT_KEYDOWN)
    return false;
  const ClipboardUse use = ClipboardUseOf(windows_key_code, modifiers);
  return before ? use == ClipboardUse::kPaste : use == ClipboardUse::kCopy;
}

void ChromiumPage::SyncClipboard(bool before_paste) {
  const int told_before = copies_told_;
  // Its own kind: it waits for the input before it, and input after it waits for it.
  ordered_.Send(
      OrderedSender::Kind::kClipboard, true,
      [this, before_paste, told_before](OrderedSender::Answered answered) {
        if (before_paste) {
          Runtime::Get().Clipboard().BeforePaste(std::move(answered));
          return;
        }
        // The page's copy event tells the copy once its task has
        // run; a copy it did not see (a frame of another process,
        // a handler that stopped the event) is read here, and told
        // only when it changed what Chromium holds.
        Send("Runtime.evaluate",
             {{"expression", "new Promise(done => setTimeout(done))"}, {"awaitPromise", true}},
             Guarded([told_before, answered = std::move(answered)](ChromiumPage& page, const Json&,
                                                                   const std::string&) {
               if (page.copies_told_ > told_before)
                 answered();
               else
                 Runtime::Get().Clipboard().Copied(false, answered);
             }));
      });
}

void ChromiumPage::Edit(const std::string& command) {
  if (session_.empty())
    return;
  const bool pastes = command == "paste" || command == "pasteAndMatchStyle";
  if (pastes)
    SyncClipboard(true);
  // A key binding's command, as CEF's frame commands run them: the page
  // sees a key down with no key.
  SendInOrder(OrderedSender::Kind::kInput, true, "Input.dispatchKeyEvent",
              {{"type", "rawKeyDown"}, {"commands", Json::array({command})}});
  if (command == "copy" || command == "cut")
    SyncClipboard(false);
}

void ChromiumPage::Find(const std::string& text,
                        bool forward,
                        bool match_case,
                        bool find_next,
                        std::function<void(const FindResult&)> found) {
  const std::string call = Hidden("typeof __standinFind === 'function' ? __standinFind(") +
                           JsonText(text) + ", " + (forward ? "true" : "false") + ", " +
                           (match_case ? "true" : "false") + ", " + (find_next ? "true" : "false") +
                           ") : {count: 0}";
  SendInOrder(OrderedSender::Kind::kScript, true, "Runtime.evaluate",
              {{"expression", call}, {"returnByValue", true}},
              Guarded([found = std::move(found)](ChromiumPage& page, const Json& result,
                                                 const std::string& error) {
                FindResult told;
                const Json value = result.value("result", Json::object()).value("value", Json());
                if (error.empty() && value.is_object()) {
                  // CSS pixels of the page, which zoom makes larger in the view.
                  const auto view = [&](const char* name) {
                    return static_cast<int>(std::lround(value.value(name, 0.0) * page.zoom_));
                  };
                  told.count = value.value("count", 0);
                  told.active = value.value("active", 0);
                  told.rect = CefRect(view("x"), view("y"), view("width"), view("height"));
                }
                found(told);
              }));
}

void ChromiumPage::StopFinding(bool clear_selection) {
  SendInOrder(
      OrderedSender::Kind::kScript, true, "Runtime.evaluate",
      {{"expression", Hidden("typeof __standinStopFind === 'function' && __standinStopFind(") +
                          (clear_selection ? "false" : "true") + ")"}});
}

void ChromiumPage::PrintToPdf(Json options,
                              std::function<void(std::string pdf, std::string error)> done) {
  if (session_.empty()) {
    done({}, "the page has no target");
    return;
  }
  options["transferMode"] = "ReturnAsStream";
  auto pdf = std::make_shared<std::string>();
  auto read = std::make_shared<std::function<void(const std::string&)>>();
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  // The stream is read in pieces; each piece asks for the next.
  *read = [weak, pdf, read, done](const std::string& stream) {
    auto page = weak.lock();
    if (!page || !page->client_) {
      done({}, "the page has gone");
      *read = nullptr;
      return;
    }
    page->Send("IO.read", {{"handle", stream}, {"size", 1 << 20}},
               [weak, pdf, read, done, stream](const Json& result, const std::string& error) {
                 if (!error.empty()) {
                   done({}, error);
                   *read = nullptr;
                   return;
                 }
                 const std::string data = result.value("data", std::string());
                 if (result.value("base64Encoded", false)) {
                   const std::vector<uint8_t> bytes = DecodeBase64(data);
                   pdf->append(bytes.begin(), bytes.end());
                 } else {
                   pdf->append(data);
                 }
                 if (!result.value("eof", false)) {
                   (*read)(stream);
                   return;
                 }
                 if (auto alive = weak.lock())
                   alive->Send("IO.close", {{"handle", stream}});
                 done(std::move(*pdf), {});
                 *read = nullptr;
               });
  };
  SendInOrder(OrderedSender::Kind::kScript, false, "Page.printToPDF", std::move(options),
              [read, done](const Json& result, const std::string& error) {
                const std::string stream = result.value("stream", std::string());
                if (!error.empty() || stream.empty()) {
                  done({}, error.empty() ? "no stream" : error);
                  *read = nullptr;
                  return;
                }
                (*read)(stream);
              });
}

void ChromiumPage::OnFileChooserOpened(const Json& params) {
  const int node = params.value("backendNodeId", 0);
  if (node == 0)
    return;  // Not a file input: the page's pickers are refused by script.
  const bool multiple = params.value("mode", std::string()) == "selectMultiple";
  // A chooser whose document went meanwhile goes with it, unasked (its
  // listener goes with its frame: file_dialog_manager.cc): its input is read
  // back over two round trips, in which the next document may commit.
  const uint64_t document = documents_;
  Send("DOM.resolveNode", {{"backendNodeId", node}},
       Guarded(
           [node, multiple, document](ChromiumPage& page, const Json& result, const std::string&) {
             const std::string object =
                 result.value("object", Json::object()).value("objectId", std::string());
             auto tell = [node, multiple, document](ChromiumPage& page, const std::string& accept,
                                                    bool folder) {
               if (page.documents_ != document)
                 return;
               FileChooser chooser;
               chooser.backend_node_id = node;
               chooser.mode = folder     ? FILE_DIALOG_OPEN_FOLDER
                              : multiple ? FILE_DIALOG_OPEN_MULTIPLE
                                         : FILE_DIALOG_OPEN;
               chooser.accept = AcceptList(accept);
               page.client_->OnPageFileChooser(chooser);
             };
             if (object.empty()) {
               tell(page, "", false);
               return;
             }
             page.Send("Runtime.callFunctionOn",
                       {{"objectId", object},
                        {"functionDeclaration",
                         "function() { return {accept: String(this.accept || ''), "
                         "folder: !!this.webkitdirectory}; }"},
                        {"returnByValue", true}},
                       page.Guarded([tell, object](ChromiumPage& page, const Json& result,
                                                   const std::string&) {
                         const Json value =
                             result.value("result", Json::object()).value("value", Json::object());
                         page.Send("Runtime.releaseObject", {{"objectId", object}});
                         tell(page, value.is_object() ? value.value("accept", std::string()) : "",
                              value.is_object() && value.value("folder", false));
                       }));
           }));
}

void ChromiumPage::OnPickerAsked(int context_id, const std::string& payload) {
  const Json asked = Json::parse(payload, nullptr, false);
  if (!asked.is_object() || !asked.contains("id") || !asked["id"].is_number_integer())
    return;
  const std::string kind = asked.value("kind", std::string());
  FileChooser chooser;
  chooser.picker_id = asked["id"].get<int64_t>();
  chooser.context_id = context_id;
  chooser.folder_picker = kind == "folder";
  chooser.mode = kind == "save"                   ? FILE_DIALOG_SAVE
                 : kind == "folder"               ? FILE_DIALOG_OPEN_FOLDER
                 : asked.value("multiple", false) ? FILE_DIALOG_OPEN_MULTIPLE
                                                  : FILE_DIALOG_OPEN;
  if (kind == "save")
    chooser.suggested_name = asked.value("suggestedName", std::string());
  // Each type's extensions as FileSystemChooser lists them; the ones Chromium
  // would add for its MIME types the stand-in does not know.
  const Json types = asked.value("types", Json::array());
  for (const Json& type : types.is_array() ? types : Json::array()) {
    if (!type.is_object())
      continue;
    std::vector<std::string> extensions;
    const Json accept = type.value("accept", Json::array());
    for (const Json& entry : accept.is_array() ? accept : Json::array()) {
      if (!entry.is_array() || entry.size() != 2 || !entry[1].is_array())
        continue;
      for (const Json& extension : entry[1]) {
        if (extension.is_string() && extension.get<std::string>().size() > 1)
          extensions.push_back(extension.get<std::string>().substr(1));
      }
    }
    if (extensions.empty())
      continue;
    chooser.picker_extensions.push_back(std::move(extensions));
    chooser.picker_descriptions.push_back(type.value("description", std::string()));
  }
  client_->OnPageFileChooser(chooser);
}

void ChromiumPage::AnswerPicker(int context_id, int64_t picker_id) {
  Send("Runtime.evaluate", {{"expression", Hidden(std::string("typeof ") + kPickerAnswer +
                                                  " === 'function' && " + kPickerAnswer + "(") +
                                               std::to_string(picker_id) + ")"},
                            {"contextId", context_id}});
}

void ChromiumPage::AnswerFileChooser(int backend_node_id, const std::vector<std::string>& files) {
  // The page sees exactly these; none keeps what it had, as a cancel does.
  Send("DOM.setFileInputFiles", {{"files", files}, {"backendNodeId", backend_node_id}},
       [](const Json&, const std::string& error) {
         if (!error.empty())
           SLOG_WARNING << "the files chosen could not be given to the page: " << error;
       });
  if (!files.empty())
    return;
  Send("DOM.resolveNode", {{"backendNodeId", backend_node_id}},
       Guarded([](ChromiumPage& page, const Json& result, const std::string&) {
         const std::string object =
             result.value("object", Json::object()).value("objectId", std::string());
         if (object.empty())
           return;
         page.Send("Runtime.callFunctionOn",
                   {{"objectId", object},
                    {"functionDeclaration",
                     "function() { this.dispatchEvent(new Event('cancel', {bubbles: true})); }"}});
         page.Send("Runtime.releaseObject", {{"objectId", object}});
       }));
}

void ChromiumPage::OnContextMenu(const std::string& payload) {
  const Json menu = Json::parse(payload, nullptr, false);
  if (!menu.is_object())
    return;
  ContextMenuInfo info;
  // CSS pixels of the page, which zoom makes larger in the view.
  info.x = static_cast<int>(std::lround(menu.value("x", 0.0) * zoom_));
  info.y = static_cast<int>(std::lround(menu.value("y", 0.0) * zoom_));
  info.frame_url = menu.value("frameUrl", std::string());
  info.link_url = menu.value("link", std::string());
  info.unfiltered_link_url = menu.value("unfilteredLink", std::string());
  info.source_url = menu.value("src", std::string());
  info.media_type = menu.value("mediaType", 0);
  info.media_flags = menu.value("mediaFlags", 0);
  info.has_image_contents = menu.value("hasImage", false);
  info.title_text = menu.value("title", std::string());
  info.selection_text = menu.value("selection", std::string());
  info.editable = menu.value("editable", false);
  info.edit_flags = menu.value("edit", 0);
  info.frame_charset = menu.value("charset", std::string());
  info.spellcheck = menu.value("spellcheck", false);
  client_->OnPageContextMenu(info);
}

ChromiumPage::DocumentSeen& ChromiumPage::SeenDocument(const std::string& url) {
  for (auto& [seen_url, seen] : documents_seen_) {
    if (seen_url == url)
      return seen;
  }
  constexpr size_t kKept = 16;
  if (documents_seen_.size() >= kKept)
    documents_seen_.pop_front();
  documents_seen_.emplace_back(url, DocumentSeen{});
  return documents_seen_.back().second;
}

void ChromiumPage::AnsweredDocument(const std::string& url, const RequestOutcome& outcome) {
  if (outcome.kind != RequestOutcome::Kind::kAnswer &&
      outcome.kind != RequestOutcome::Kind::kStream)
    return;
  // CEF's download item has its type from the handler's response
  // (StreamReaderURLLoader's head, download_item_impl.cc GetMimeType).
  DocumentSeen& seen = SeenDocument(url);
  seen.mime_type.clear();
  seen.content_disposition.clear();
  for (const auto& [name, value] : outcome.headers) {
    std::string lower = name;
    for (char& c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The last that names a type counts, as in Chromium.
    if (lower == "content-type" && !MimeTypeOf(value).empty())
      seen.mime_type = MimeTypeOf(value);
    else if (lower == "content-disposition")
      seen.content_disposition = value;
  }
}

void ChromiumPage::OnBlobAddress(const std::string& payload) {
  const Json blob = Json::parse(payload, nullptr, false);
  if (!blob.is_array() || blob.size() != 2 || !blob[0].is_string() || !blob[1].is_string())
    return;
  // Addresses a page let go of still download: the latest are kept.
  constexpr size_t kKept = 256;
  if (blob_types_.size() >= kKept)
    blob_types_.pop_front();
  blob_types_.emplace_back(blob[0].get<std::string>(), MimeTypeOf(blob[1].get<std::string>()));
}

void ChromiumPage::OnDownloadWillBegin(const Json& params) {
  DownloadStart start;
  start.guid = params.value("guid", std::string());
  start.url = params.value("url", std::string());
  start.suggested_name = params.value("suggestedFilename", std::string());
  for (const auto& [url, seen] : documents_seen_) {
    if (url == start.url) {
      if (!seen.method.empty())
        start.method = seen.method;
      start.mime_type = seen.mime_type;
      start.content_disposition = seen.content_disposition;
    }
  }
  const bool blob = start.url.rfind("blob:", 0) == 0;
  start.type_pending = blob;
  client_->OnPageDownload(start);
  if (!blob)
    return;
  // The blob's address was told before the click that downloads it, and the
  // page's answer to anything asked now comes after that: then its type is in.
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  engine_.Send("Runtime.evaluate", {{"expression", "0"}}, session_,
               [weak, guid = start.guid, url = start.url](const Json&, const std::string&) {
                 std::string type;
                 if (auto page = weak.lock()) {
                   for (const auto& [address, blob_type] : page->blob_types_) {
                     if (address == url)
                       type = blob_type;
                   }
                 }
                 Runtime::Get().Downloads().Typed(guid, type);
               });
}

}  // namespace standin
