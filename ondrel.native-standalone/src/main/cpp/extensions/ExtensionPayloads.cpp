/*
 * Turns the text of a command into checked values for the handlers. Payloads made of short fields
 * are split by requireFields, while those that end in free text are cut by leadingFields at the
 * first few separators, so that the text may hold the separator itself. Input that fails a check
 * throws std::invalid_argument, saying what was expected. The extended mouse parsers differ: an
 * unusable optional field gives no value or a default, and without a value the handler runs the
 * core's command instead. Nothing is kept between calls but constants.
 */
#include "ExtensionPayloads.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "FreeText.h"
#include "HttpHeader.h"
#include "PayloadFields.h"

namespace ondrel::payloads {
namespace {

// Chromium's zoom range: 25 % to 500 %, as CEF levels (factors of 1.2).
const double kMinZoomLevel = std::log(0.25) / std::log(1.2);
// About 8.83, and the minimum above about -7.60, since a level is the logarithm of the zoom factor
// to base 1.2. Level 0 is 100 %.
const double kMaxZoomLevel = std::log(5.0) / std::log(1.2);

// "down" becomes a raw key press, which types nothing by itself; the text comes from a "char"
// event. A peer that sends only down and up can drive shortcuts but enters no letters.
cef_key_event_type_t toKeyType(const std::string& field) {
  const std::string text = fieldText(field);
  if (text == "down")
    return KEYEVENT_RAWKEYDOWN;
  if (text == "up")
    return KEYEVENT_KEYUP;
  if (text == "char")
    return KEYEVENT_CHAR;
  throw std::invalid_argument("type must be down, up or char: " + quoted(field));
}

// The button of an optional field, or nothing when it names none.
std::optional<cef_mouse_button_type_t> buttonOf(const std::string& field) {
  const std::string text = fieldText(field);
  if (text == "l")
    return MBT_LEFT;
  if (text == "m")
    return MBT_MIDDLE;
  if (text == "r")
    return MBT_RIGHT;
  return std::nullopt;
}

// The modifiers of an optional field, or nothing when it holds none.
std::optional<uint32_t> modifiersOf(const std::string& field) {
  // namedModifiers reports a bad field by throwing. Here that is an expected case, so it becomes
  // an empty result and the mouse command can carry on without the field.
  try {
    return namedModifiers(field);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// The modifiers for a click whose payload names a button but no readable modifiers. A left button
// is what remains when it is neither middle nor right.
uint32_t buttonFlag(cef_mouse_button_type_t button) {
  return button == MBT_MIDDLE  ? EVENTFLAG_MIDDLE_MOUSE_BUTTON
         : button == MBT_RIGHT ? EVENTFLAG_RIGHT_MOUSE_BUTTON
                               : EVENTFLAG_LEFT_MOUSE_BUTTON;
}

// The payload cut at the first |count| separators: the last piece keeps
// the rest, separators included (a free text).
std::vector<std::string> leadingFields(const std::string& payload, char separator, size_t count) {
  // With count 1, "7|a|b" gives "7" and "a|b". The result has at least one piece, even for an
  // empty payload, and at most count + 1. Callers may therefore read the first piece freely, but
  // must check the size before they touch a later one.
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < count) {
    const size_t end = payload.find(separator, start);
    if (end == std::string::npos)
      break;
    fields.push_back(payload.substr(start, end - start));
    start = end + 1;
  }
  // Pushed even when empty, so "7|" gives two pieces and "7" gives one. That is how callers tell
  // an empty last field from a missing one.
  fields.push_back(payload.substr(start));
  return fields;
}

}  // namespace

Key key(const std::string& payload) {
  const auto f = requireFields(payload, ',', 4, "type,modifiers,windowsKeyCode,character");
  const cef_key_event_type_t type = toKeyType(f[0]);
  const uint32_t modifiers = namedModifiers(f[1]);
  // The ranges make the later use lossless: the key code stays within one byte, and the character
  // is a single UTF-16 code unit that fits char16_t. A character beyond 0xFFFF needs two events,
  // one for each surrogate.
  const int code = namedInt(f[2], "windowsKeyCode", 0, 255);
  const int character = namedInt(f[3], "character", 0, 0xFFFF);
  return {type, modifiers, code, static_cast<char16_t>(character)};
}

// Cuts at the first bar only, so a url may hold further bars. The loadId may not be empty, since
// it is all the peer has to recognise the load by.
ToldLoad toldLoad(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected loadId|url, with a loadId: " + quoted(payload));
  // It comes back in an event line, where a carriage return would end it.
  if (f[0].find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("loadId must hold no line break: " + quoted(f[0]));
  return {f[0], unescapeFreeText(fieldText(f[1]))};
}

// "3|a||b" gives the evalId "3" and the expression "a||b", because only the first bar separates.
Evaluation evaluation(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected evalId|expression, with an evalId: " + quoted(payload));
  // It comes back in an event line, where a carriage return would end it.
  if (f[0].find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("evalId must hold no line break: " + quoted(f[0]));
  return {f[0], unescapeFreeText(f[1])};
}

// Serves the cookie commands with one parser: |fields| is the number of fields after the opId,
// from 0 to 2. The last of them keeps any further bars, whereas a url followed by another field
// has to do without a bare one.
CookieJob cookieJob(const std::string& payload, int fields) {
  const auto f = leadingFields(payload, '|', fields);
  // Asks for exactly the expected number of pieces. leadingFields never returns more, so this
  // catches fields that are missing; an empty url or value still counts as present.
  if (f.size() != static_cast<size_t>(fields) + 1 || f[0].empty())
    throw std::invalid_argument(std::string(fields == 0   ? "expected opId"
                                            : fields == 1 ? "expected opId|url"
                                                          : "expected opId|url|value") +
                                ", with an opId: " + quoted(payload));
  CookieJob job{fields == 0 ? fieldText(f[0]) : f[0], {}, {}};
  // It comes back first in an event line, where a line break would end it
  // and a "|" move the fields after it.
  if (job.opId.find_first_of("\r\n|") != std::string::npos)
    throw std::invalid_argument("opId must hold no line break and no \"|\": " + quoted(job.opId));
  // Whichever field comes last goes through fieldText before it is unescaped, and with one field
  // that is the url.
  if (fields >= 1)
    job.url = unescapeFreeText(fields == 1 ? fieldText(f[1]) : f[1]);
  if (fields == 2)
    job.last = unescapeFreeText(fieldText(f[2]));
  return job;
}

// Cuts at the first two commas, so the input may hold commas: "5,t,a,b" gives the input "a,b".
// Without a third field the input is an empty string.
DialogReply dialogReply(const std::string& payload) {
  const auto f = leadingFields(payload, ',', 2);
  if (f.size() < 2)
    throw std::invalid_argument("expected dialogId,accept[,userInput]: " + quoted(payload));
  const int dialogId = namedInt(f[0], "dialogId", 1, INT32_MAX);
  const bool accept = namedFlag(f[1], "accept");
  std::string input = f.size() > 2 ? unescapeFreeText(fieldText(f[2])) : std::string();
  return {dialogId, accept, std::move(input)};
}

Exposure exposure(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected name|origins, with a name: " + quoted(payload));
  Exposure exposure{f[0], {}};
  const std::string origins = fieldText(f[1]);
  size_t start = 0;
  // The test is <= so that the piece after the last comma is taken even when it is empty. "a,b"
  // gives two origins, "a," gives "a" and an empty one, and an empty list gives a single empty
  // origin. The loop ends because start moves to one past the size after the last piece.
  while (start <= origins.size()) {
    const size_t end = std::min(origins.find(',', start), origins.size());
    exposure.origins.push_back(origins.substr(start, end - start));
    start = end + 1;
  }
  return exposure;
}

// The folder is free text after the first bar and is only unescaped here. Whether it can be served
// is decided by the client, whose reason serveFolder passes on.
ServedFolder servedFolder(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected origin|folder: " + quoted(payload));
  return {f[0], unescapeFreeText(fieldText(f[1]))};
}

namespace {

// Whole digits only, within what a request's or call's number can be.
int64_t numberFrom1(const std::string& digits, const char* name) {
  int64_t number = 0;
  // Eighteen digits always fit in an int64_t, whose largest value has nineteen, so std::stoll
  // cannot overflow. A sign, a space or an empty string leaves the number at 0 and falls into the
  // same error as "0" itself. Leading zeros pass: "007" is 7.
  if (!digits.empty() && digits.size() <= 18 &&
      digits.find_first_not_of("0123456789") == std::string::npos) {
    number = std::stoll(digits);
  }
  if (number < 1)
    throw std::invalid_argument(std::string(name) + " must be a number from 1: " + quoted(digits));
  return number;
}

// "Name: value" lines; a line that is none refuses them all, naming what is
// wrong with it.
std::vector<std::pair<std::string, std::string>> headerLines(const std::string& text) {
  // A list of pairs and not a map, so a name may come twice and the order of the lines is kept, as
  // headers such as Set-Cookie need.
  std::vector<std::pair<std::string, std::string>> headers;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    // Blank lines are skipped, so a trailing line break or an empty header text is no error.
    if (line.empty())
      continue;
    const size_t colon = line.find(':');
    // Finds where the value starts, past the spaces that follow the colon. "A:  b" gives "b", and
    // "A:" finds nothing, which becomes an empty value below. Without a colon the line's size is
    // used, a position substr still accepts, so the pair can be built before the line is refused.
    const size_t value =
        colon == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1);
    std::pair<std::string, std::string> header{
        line.substr(0, colon), value == std::string::npos ? "" : line.substr(value)};
    if (colon == std::string::npos)
      throw std::invalid_argument("a header must be a line Name: value: " + quoted(line));
    // Also refuses an empty name and a space before the colon, as neither is part of a token.
    if (!isToken(header.first)) {
      throw std::invalid_argument(
          "a header's name must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~): " +
          quoted(line));
    }
    // Lines are split at "\n" alone, so a carriage return is still in the value at this point and
    // is refused here as a control character.
    if (!isFieldValue(header.second)) {
      throw std::invalid_argument("a header's value must hold no control character but tab: " +
                                  quoted(line));
    }
    headers.push_back(std::move(header));
  }
  return headers;
}

// Decodes padded base64 strictly: a line break, a space or a missing "=" refuses the whole text.
std::string decodeBase64(const std::string& text) {
  // Maps a byte to its six bits, with -1 for bytes outside the alphabet. It is filled once, on the
  // first call, and only read afterwards.
  static const auto table = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
      t[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    return t;
  }();
  std::string body = text;
  while (!body.empty() && body.back() == '=')
    body.pop_back();
  // Full groups of four with at most two "=" leave a remainder of 0, 2 or 3 characters. A
  // remainder of 1, which could not make up a byte, is thus ruled out before the loop.
  if (text.size() % 4 != 0 || text.size() - body.size() > 2)
    throw std::invalid_argument("the body must be base64: " + quoted(text));
  std::string out;
  out.reserve(body.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int count = 0;
  for (char c : body) {
    // The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
    const int8_t value = table[static_cast<uint8_t>(c)];
    if (value < 0)
      throw std::invalid_argument("the body must be base64: " + quoted(text));
    bits = bits << 6 | static_cast<uint32_t>(value);
    // Four characters make 24 bits, written out as three bytes from the top. Casting to char keeps
    // the low eight bits of each shifted value.
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  // What is left of a padded group. "TQ==" leaves two characters, 12 bits (19 * 64 + 16 = 1232),
  // and dropping the low four gives 77, "M". "TWE=" leaves three, 18 bits, which give "Ma" once
  // the low two are dropped.
  if (count == 2) {
    out += static_cast<char>(bits >> 4);
  } else if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return out;
}

}  // namespace

// The part before the first bar is split at commas by itself, so commas in the headers cannot
// disturb it. The kind then decides what else must be there: "5,network" stands alone, while
// "5,respond,200|A: b" needs a status and a header part, even if that part is empty.
RequestReply requestReply(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  const auto head = requireFields(f[0], ',', 2, "requestId,kind");
  RequestReply reply{numberFrom1(head[0], "requestId"), {}};
  const std::string kind = fieldText(head[1]);
  if (kind == "network" || kind == "block") {
    // Extra fields are refused rather than ignored, so headers sent along with "network" or
    // "block" are not silently lost.
    if (head.size() != 2 || f.size() != 1)
      throw std::invalid_argument("expected requestId," + kind + ": " + quoted(payload));
    reply.answer.kind =
        kind == "network" ? RequestAnswer::Kind::kNetwork : RequestAnswer::Kind::kBlock;
    return reply;
  }
  if (kind != "respond" || head.size() != 3 || f.size() != 2)
    throw std::invalid_argument(
        "expected requestId,network or requestId,block or requestId,respond,status|headers: " +
        quoted(payload));
  reply.answer.kind = RequestAnswer::Kind::kRespond;
  // Starts at 200, so interim 1xx statuses are refused.
  reply.answer.status = namedInt(head[2], "status", 200, 599);
  reply.answer.headers = headerLines(unescapeFreeText(fieldText(f[1])));
  return reply;
}

// The piece after the bar may be empty, which decodes to no bytes.
RequestBody requestBody(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() != 2)
    throw std::invalid_argument("expected requestId|base64: " + quoted(payload));
  return {numberFrom1(f[0], "requestId"), decodeBase64(fieldText(f[1]))};
}

RequestEnd requestEnd(const std::string& payload) {
  const auto f = requireFields(payload, ',', 2, "requestId,ok");
  if (f.size() != 2)
    throw std::invalid_argument("expected requestId,ok: " + quoted(payload));
  return {numberFrom1(f[0], "requestId"), namedFlag(f[1], "ok")};
}

AuthReply authReply(const std::string& payload) {
  // Split by hand so that error messages can quote the head alone and leave the credentials out.
  // The first two bars separate: "3,t|u|p|q" gives the password "p|q", while a bar in the username
  // has to be escaped.
  const size_t bar = payload.find('|');
  const std::string head = payload.substr(0, bar);
  const auto f = requireFields(head, ',', 2, "authId,ok");
  if (f.size() != 2)
    throw std::invalid_argument("expected authId,t|username|password or authId,f: " + quoted(head));
  AuthReply reply{numberFrom1(f[0], "authId"), namedFlag(f[1], "ok"), {}, {}};
  if (!reply.ok) {
    if (bar != std::string::npos)
      throw std::invalid_argument("a cancelled answer carries no credentials");
    return reply;
  }
  // Checks for a missing bar first, because npos + 1 wraps round to 0 and the search would start
  // again at the front of the payload.
  const size_t second = bar == std::string::npos ? bar : payload.find('|', bar + 1);
  if (second == std::string::npos)
    throw std::invalid_argument("expected authId,t|username|password: the credentials are missing");
  try {
    reply.username = unescapeFreeText(payload.substr(bar + 1, second - bar - 1));
    reply.password = unescapeFreeText(fieldText(payload.substr(second + 1)));
  } catch (const std::invalid_argument&) {
    // Its text would quote the password.
    throw std::invalid_argument("the username or password holds a bad escape");
  }
  return reply;
}

// One parser for certificates and permissions. idName appears in the error messages only and does
// not change what is accepted.
Decision decision(const std::string& payload, const char* idName) {
  const std::string form = std::string(idName) + ",allow";
  const auto f = requireFields(payload, ',', 2, form.c_str());
  if (f.size() != 2)
    throw std::invalid_argument("expected " + form + ": " + quoted(payload));
  return {numberFrom1(f[0], idName), namedFlag(f[1], "allow")};
}

// The value may be empty and may hold bars, since only the first one separates, but the bar itself
// must be there.
CallReply callReply(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2)
    throw std::invalid_argument("expected callId,ok|value: " + quoted(payload));
  const auto head = requireFields(f[0], ',', 2, "callId,ok");
  if (head.size() != 2)
    throw std::invalid_argument("expected callId,ok|value: " + quoted(payload));
  return {numberFrom1(head[0], "callId"), namedFlag(head[1], "ok"), unescapeFreeText(f[1])};
}

// Both parts are unescaped after the cut, so an escape in the type cannot move the boundary
// between type and detail.
PageMessage pageMessage(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected type|detail, with a type: " + quoted(payload));
  return {unescapeFreeText(f[0]), unescapeFreeText(f[1])};
}

EditCommand editCommand(const std::string& payload) {
  const std::string name = fieldText(payload);
  if (const auto command = editCommandNamed(name))
    return *command;
  throw std::invalid_argument(
      "command must be undo, redo, cut, copy, paste, paste-and-match-style, delete or "
      "select-all: " +
      quoted(name));
}

// The flags come before the text, so that the text can be the last field and hold commas and bars:
// "t,f,f|a,b|c" searches for "a,b|c".
Find find(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() != 2)
    throw std::invalid_argument("expected forward,matchCase,findNext|text: " + quoted(payload));
  const auto flags = requireFields(f[0], ',', 3, "forward,matchCase,findNext");
  if (flags.size() != 3)
    throw std::invalid_argument("expected forward,matchCase,findNext|text: " + quoted(payload));
  return {namedFlag(flags[0], "forward"), namedFlag(flags[1], "matchCase"),
          namedFlag(flags[2], "findNext"), unescapeFreeText(fieldText(f[1]))};
}

namespace {

// An absolute path a file can have: no NUL, no line break.
std::string absolutePath(const std::string& path, const char* name) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
    throw std::invalid_argument(std::string(name) + " must be an absolute path: " + quoted(path));
  return path;
}

}  // namespace

// The settings come last because they are free text that may hold bars. A bare bar in the path
// would end the path early, so it has to be escaped.
PdfJob pdfJob(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 2);
  if (f.size() != 3 || f[0].empty())
    throw std::invalid_argument("expected pdfId|path|settings, with a pdfId: " + quoted(payload));
  // It comes back in an event line, where a line break would end it and a
  // "|" move the fields after it.
  if (f[0].find_first_of("\r\n|") != std::string::npos)
    throw std::invalid_argument("pdfId must hold no line break: " + quoted(f[0]));
  return {f[0], absolutePath(unescapeFreeText(f[1]), "path"), unescapeFreeText(fieldText(f[2]))};
}

// "save" needs an absolute path, "ask" takes one or an empty string, and "cancel" allows no path
// part at all, not even an empty one.
DownloadReply downloadReply(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  const auto head = requireFields(f[0], ',', 2, "downloadId,answer");
  if (head.size() != 2)
    throw std::invalid_argument(
        "expected downloadId,save|path or downloadId,ask|path or "
        "downloadId,cancel: " +
        quoted(payload));
  // The upper limit of INT32_MAX makes the cast to unsigned lossless.
  const auto id = static_cast<uint32_t>(namedInt(head[0], "downloadId", 1, INT32_MAX));
  const std::string answer = fieldText(head[1]);
  if (answer == "cancel") {
    if (f.size() != 1)
      throw std::invalid_argument("expected downloadId,cancel: " + quoted(payload));
    return {id, DownloadAnswer::kCancel, {}};
  }
  if ((answer != "save" && answer != "ask") || f.size() != 2)
    throw std::invalid_argument(
        "expected downloadId,save|path or downloadId,ask|path or "
        "downloadId,cancel: " +
        quoted(payload));
  const std::string path = unescapeFreeText(fieldText(f[1]));
  if (answer == "ask")
    return {id, DownloadAnswer::kAsk, path.empty() ? path : absolutePath(path, "path")};
  return {id, DownloadAnswer::kSave, absolutePath(path, "path")};
}

DownloadAct downloadAct(const std::string& payload) {
  const auto f = requireFields(payload, ',', 2, "downloadId,action");
  if (f.size() != 2)
    throw std::invalid_argument("expected downloadId,action: " + quoted(payload));
  const auto id = static_cast<uint32_t>(namedInt(f[0], "downloadId", 1, INT32_MAX));
  const std::string action = fieldText(f[1]);
  if (action == "cancel")
    return {id, DownloadControl::kCancel};
  if (action == "pause")
    return {id, DownloadControl::kPause};
  if (action == "resume")
    return {id, DownloadControl::kResume};
  throw std::invalid_argument("action must be cancel, pause or resume: " + quoted(action));
}

// The paths are separated by line breaks and are split after unescaping, so an escaped line break
// separates as well.
FileDialogReply fileDialogReply(const std::string& payload) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() != 2)
    throw std::invalid_argument("expected dialogId|paths: " + quoted(payload));
  FileDialogReply reply{numberFrom1(f[0], "dialogId"), {}};
  const std::string paths = unescapeFreeText(fieldText(f[1]));
  size_t start = 0;
  // With < instead of <=, an empty text gives no paths and a trailing line break is harmless. An
  // empty line between two paths is still refused, by absolutePath.
  while (start < paths.size()) {
    const size_t end = std::min(paths.find('\n', start), paths.size());
    reply.paths.push_back(absolutePath(paths.substr(start, end - start), "a file"));
    start = end + 1;
  }
  return reply;
}

// Takes either "menuId,cancel" or a command with optional event flags.
ContextMenuReply contextMenuReply(const std::string& payload) {
  const auto f = requireFields(payload, ',', 2, "menuId,commandId");
  const int64_t menuId = numberFrom1(f[0], "menuId");
  if (fieldText(f[1]) == "cancel") {
    if (f.size() != 2)
      throw std::invalid_argument("expected menuId,cancel: " + quoted(payload));
    // -1 stands for cancel. It cannot clash with a choice, because namedInt below accepts a
    // commandId only from 0 up.
    return {menuId, -1, 0};
  }
  if (f.size() > 3)
    throw std::invalid_argument("expected menuId,commandId[,eventFlags]: " + quoted(payload));
  const int commandId = namedInt(f[1], "commandId", 0, INT32_MAX);
  const uint32_t flags = f.size() == 3 ? namedModifiers(f[2]) : 0;
  return {menuId, commandId, flags};
}

int frameRate(const std::string& payload) {
  return namedInt(payload, "frames per second", 1, 240);
}

// A level out of range is pulled to the nearest limit instead of being refused, unlike a frame
// rate: 20 becomes about 8.83.
double zoomLevel(const std::string& payload) {
  return std::clamp(namedDecimal(payload, "zoom level"), kMinZoomLevel, kMaxZoomLevel);
}

// The button decides whether this is an extended click at all. "10,20,f,1" has none and gives
// nothing, while "10,20,f,1,r" is a right click.
std::optional<MouseClick> extendedClick(const std::string& payload) {
  const auto f = requireFields(payload, ',', 4, "x,y,up,clickCount");
  const auto button = f.size() > 4 ? buttonOf(f[4]) : std::nullopt;
  // Returns before the core fields are parsed, so for a plain click the core alone judges them.
  if (!button)
    return std::nullopt;
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const bool up = toFlag(f[2]);
  const int clickCount = toInt(f[3]);
  const auto modifiers = f.size() > 5 ? modifiersOf(f[5]) : std::nullopt;
  // Unreadable modifiers do not undo the click: the button's own flag takes their place. With
  // modifiers given, that flag is not added, so the peer has to name it itself.
  return MouseClick{x, y, up, clickCount, *button, modifiers.value_or(buttonFlag(*button))};
}

// There is no button to go by here, so a readable modifiers field is what makes a move extended.
// extendedWheel works the same way with its fifth field.
std::optional<MouseMove> extendedMove(const std::string& payload) {
  const auto f = requireFields(payload, ',', 3, "x,y,leave");
  const auto modifiers = f.size() > 3 ? modifiersOf(f[3]) : std::nullopt;
  if (!modifiers)
    return std::nullopt;
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  return MouseMove{x, y, toFlag(f[2]), *modifiers};
}

std::optional<MouseWheel> extendedWheel(const std::string& payload) {
  // Fewer than four fields is an error even here; only what follows them is optional.
  const auto f = requireFields(payload, ',', 4, "x,y,deltaX,deltaY");
  const auto modifiers = f.size() > 4 ? modifiersOf(f[4]) : std::nullopt;
  if (!modifiers)
    return std::nullopt;
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const int deltaX = toInt(f[2]);
  const int deltaY = toInt(f[3]);
  return MouseWheel{x, y, deltaX, deltaY, *modifiers};
}

}  // namespace ondrel::payloads
