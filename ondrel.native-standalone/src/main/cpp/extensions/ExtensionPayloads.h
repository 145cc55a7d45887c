// The payloads of the extension commands, read into what the browser is
// given: every field checked before anything reaches a browser. Each
// function throws std::invalid_argument naming the field and quoting what
// was sent. No CEF call is made here.
#ifndef ONDREL_NATIVE_STANDALONE_EXTENSIONS_EXTENSIONPAYLOADS_H_
#define ONDREL_NATIVE_STANDALONE_EXTENSIONS_EXTENSIONPAYLOADS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "AskedRequests.h"
#include "DownloadCommands.h"
#include "EditCommands.h"
#include "include/internal/cef_types.h"

namespace ondrel::payloads {

struct Key {
  cef_key_event_type_t type;
  uint32_t modifiers;
  int windowsKeyCode;
  char16_t character;
};
// type,modifiers,windowsKeyCode,character
Key key(const std::string& payload);

struct ToldLoad {
  std::string loadId;
  std::string url;
};
// loadId|url, the URL a free text
ToldLoad toldLoad(const std::string& payload);

struct Evaluation {
  std::string evalId;
  std::string expression;
};
// evalId|expression
Evaluation evaluation(const std::string& payload);

// A question to the runtime's cookie store: opId, then up to two fields,
// the URL a free text with "|" as \p, the last a free text.
struct CookieJob {
  std::string opId;
  std::string url;
  std::string last;
};
// opId[|url[|last]]: |fields| of them after the opId.
CookieJob cookieJob(const std::string& payload, int fields);

struct DialogReply {
  int dialogId;
  bool accept;
  std::string userInput;
};
// dialogId,accept[,userInput]
DialogReply dialogReply(const std::string& payload);

struct Exposure {
  std::string name;
  std::vector<std::string> origins;
};
// name|origin[,origin...]: what the names hold is the browser's to judge.
Exposure exposure(const std::string& payload);

struct ServedFolder {
  std::string origin;
  std::string folder;
};
// origin|folder: the folder's path is free text, possibly empty.
ServedFolder servedFolder(const std::string& payload);

struct RequestReply {
  int64_t requestId;
  RequestAnswer answer;
};
// requestId,network | requestId,block | requestId,respond,status|headers:
// headers "Name: value" lines, a free text.
RequestReply requestReply(const std::string& payload);

struct RequestBody {
  int64_t requestId;
  std::string bytes;
};
// requestId|base64
RequestBody requestBody(const std::string& payload);

struct RequestEnd {
  int64_t requestId;
  bool ok;
};
// requestId,ok
RequestEnd requestEnd(const std::string& payload);

struct AuthReply {
  int64_t authId;
  bool ok;
  std::string username;
  std::string password;
};
// authId,t|username|password or authId,f. No error quotes the password.
AuthReply authReply(const std::string& payload);

// A decision about something waiting: a bad certificate, a permission.
struct Decision {
  int64_t id;
  bool allow;
};
// id,allow, the id named |idName| in errors.
Decision decision(const std::string& payload, const char* idName);

struct CallReply {
  int64_t callId;
  bool ok;
  std::string value;
};
// callId,ok|value
CallReply callReply(const std::string& payload);

struct PageMessage {
  std::string type;
  std::string detailJson;
};
// type|detail
PageMessage pageMessage(const std::string& payload);

// undo, redo, cut, copy, paste, paste-and-match-style, delete or select-all.
EditCommand editCommand(const std::string& payload);

struct Find {
  bool forward;
  bool matchCase;
  bool findNext;
  std::string text;  // Empty: stop finding.
};
// forward,matchCase,findNext|text
Find find(const std::string& payload);

struct PdfJob {
  std::string pdfId;
  std::string path;
  std::string settingsJson;  // Read by readPdfSettings.
};
// pdfId|path|settings: path absolute, a free text with "|" as \p.
PdfJob pdfJob(const std::string& payload);

struct DownloadReply {
  uint32_t downloadId;
  DownloadAnswer answer;
  std::string path;  // For kSave absolute; for kAsk absolute or empty.
};
// downloadId,save|path or downloadId,ask|path or downloadId,cancel
DownloadReply downloadReply(const std::string& payload);

struct DownloadAct {
  uint32_t downloadId;
  DownloadControl control;
};
// downloadId,cancel|pause|resume
DownloadAct downloadAct(const std::string& payload);

struct FileDialogReply {
  int64_t dialogId;
  std::vector<std::string> paths;  // Absolute; none cancels.
};
// dialogId|paths: one per line, each ended by a line feed.
FileDialogReply fileDialogReply(const std::string& payload);

struct ContextMenuReply {
  int64_t menuId;
  int commandId;  // -1: closed with none.
  uint32_t eventFlags;
};
// menuId,commandId[,eventFlags] or menuId,cancel
ContextMenuReply contextMenuReply(const std::string& payload);

// 1 to 240.
int frameRate(const std::string& payload);
// A zoom level, clamped to Chromium's range.
double zoomLevel(const std::string& payload);

// The core's mouse commands with their optional fields; nothing when none
// parses (the core's command then runs as it is). The core's own fields are
// read as the core reads them.
struct MouseClick {
  int x, y;
  bool up;
  int clickCount;
  cef_mouse_button_type_t button;
  uint32_t modifiers;
};
std::optional<MouseClick> extendedClick(const std::string& payload);
struct MouseMove {
  int x, y;
  bool leave;
  uint32_t modifiers;
};
std::optional<MouseMove> extendedMove(const std::string& payload);
struct MouseWheel {
  int x, y, deltaX, deltaY;
  uint32_t modifiers;
};
std::optional<MouseWheel> extendedWheel(const std::string& payload);

}  // namespace ondrel::payloads

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONS_EXTENSIONPAYLOADS_H_
